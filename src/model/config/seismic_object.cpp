#include "model/config/seismic_object.h"

#include "platform/archive.h"

namespace {

constexpr int kPointVersionWithTexts = 2;

using Link = CSeismicObject* CSeismicObject::*;

CSeismicObject* Neighbour(const CSeismicObject& object, int generations, Link sibling, Link nearestChild)
{
    if (object.*sibling || generations == 0)
        return object.*sibling;
    const CSeismicObject* parent = object.m_pParent;
    while (parent) {
        parent = Neighbour(*parent, generations - 1, sibling, nearestChild);
        if (parent && parent->*nearestChild)
            return parent->*nearestChild;
    }
    return nullptr;
}

} // namespace

bool CPointInfo::IsEqual(const CPointInfo& other) const
{
    return m_nId1 == other.m_nId1 && m_nId2 == other.m_nId2 && m_dPosX == other.m_dPosX && m_dPosY == other.m_dPosY &&
           m_dPosZ == other.m_dPosZ && m_strName == other.m_strName && m_nTag == other.m_nTag;
}

void CPointInfo::Serialize(Archive& ar)
{
    const int version = ar.Version(1, kPointVersionWithTexts);
    ar.Fields(m_nId1, m_nId2, m_dPosX, m_dPosY, m_dPosZ, m_strName, m_nValue1, m_nValue2, m_nValue3);
    if (version >= kPointVersionWithTexts)
        ar.Fields(m_strText1, m_strText2, m_strText3);
}

ArchiveClassTable<CPointInfo> CPointInfo::ArchiveClasses()
{
    static constexpr std::array kClasses{
        ArchiveClass<CPointInfo>::Of<CPointInfo>("CPointInfo", kPointVersionWithTexts)};
    return kClasses;
}

void CSeismicObject::Serialize(Archive& ar)
{
    ar.Version(1);
    CPointInfo::Serialize(ar);
    ar.Fields(m_nUserValue1, m_nUserValue2);
}

CSeismicObject* CSeismicObject::GetAncestor(int generation) const
{
    return generation > 1 && m_pParent ? m_pParent->GetAncestor(generation - 1) : m_pParent;
}

CSeismicObject* CSeismicObject::GetNextAcrossParents(int generations) const
{
    return Neighbour(*this, generations, &CSeismicObject::m_pNextSibling, &CSeismicObject::m_pFirstChild);
}

CSeismicObject* CSeismicObject::GetPrevAcrossParents(int generations) const
{
    return Neighbour(*this, generations, &CSeismicObject::m_pPrevSibling, &CSeismicObject::m_pLastChild);
}
