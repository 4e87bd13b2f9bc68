#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class Archive;
template <class Base>
struct ArchiveClass;

// A named point with two identifiers and coordinates.
class CPointInfo {
public:
    const std::string& GetName() const { return m_strName; }
    // Compares identifiers, coordinates, name and tag.
    bool IsEqual(const CPointInfo& other) const;
    std::unique_ptr<CPointInfo> Clone() const { return std::make_unique<CPointInfo>(*this); }
    void Serialize(Archive& ar);
    static std::span<const ArchiveClass<CPointInfo>> ArchiveClasses();

    std::int32_t m_nId1 = INT32_MAX;
    std::int32_t m_nId2 = INT32_MAX;
    double m_dPosX = 0.0;
    double m_dPosY = 0.0;
    double m_dPosZ = 0.0;
    std::string m_strName;
    std::int32_t m_nTag = 0; // not archived
    std::int32_t m_nValue1 = -1;
    std::int32_t m_nValue2 = -1;
    std::int32_t m_nValue3 = -1;
    std::string m_strText1;
    std::string m_strText2;
    std::string m_strText3;
};

// A piece of the acquisition hardware, which may be linked into a tree. The links own nothing and are not archived.
class CSeismicObject : public CPointInfo {
public:
    void Serialize(Archive& ar);

    CSeismicObject* GetParent() const { return m_pParent; }
    CSeismicObject* GetNextSibling() const { return m_pNextSibling; }
    CSeismicObject* GetPrevSibling() const { return m_pPrevSibling; }
    CSeismicObject* GetFirstChild() const { return m_pFirstChild; }
    CSeismicObject* GetLastChild() const { return m_pLastChild; }
    // Generation 1 is the parent.
    CSeismicObject* GetAncestor(int generation) const;
    // The neighbour on the same level, crossing that many generations: 1 reaches the children of the parent's siblings.
    CSeismicObject* GetNextAcrossParents(int generations = 1) const;
    CSeismicObject* GetPrevAcrossParents(int generations = 1) const;

    CSeismicObject* m_pParent = nullptr;
    CSeismicObject* m_pPrevSibling = nullptr;
    CSeismicObject* m_pNextSibling = nullptr;
    CSeismicObject* m_pFirstChild = nullptr;
    CSeismicObject* m_pLastChild = nullptr;
    std::int32_t m_nUserValue1 = 0;
    std::int32_t m_nUserValue2 = 0;
};
