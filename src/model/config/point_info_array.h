#pragma once

#include "core/operator/object_array.h"
#include "model/config/seismic_object.h"

class CPointInfoArray : public CMyObjectArray<CPointInfo> {
public:
    CPointInfo* FindByIds(int id1, int id2) const
    {
        return FindFirst([=](const CPointInfo& point) { return point.m_nId1 == id1 && point.m_nId2 == id2; });
    }
    CPointInfo* FindById1(int id1) const
    {
        return FindFirst([=](const CPointInfo& point) { return point.m_nId1 == id1; });
    }
    CPointInfo* FindById2(int id2) const
    {
        return FindFirst([=](const CPointInfo& point) { return point.m_nId2 == id2; });
    }

    // Moves every point with these identifiers; false when there is none.
    bool SetCoordinates(int id1, int id2, double x, double y, double z)
    {
        for (const auto& point : *this) {
            if (point && point->m_nId1 == id1 && point->m_nId2 == id2) {
                point->m_dPosX = x;
                point->m_dPosY = y;
                point->m_dPosZ = z;
            }
        }
        return FindByIds(id1, id2) != nullptr;
    }

private:
    template <class Predicate>
    CPointInfo* FindFirst(Predicate matches) const
    {
        const auto found = std::find_if(begin(), end(), [&](const auto& point) { return point && matches(*point); });
        return found == end() ? nullptr : found->get();
    }
};
