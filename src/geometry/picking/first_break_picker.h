#pragma once

// The automatic first-break picker. It walks the traces from the source outwards, expects each break a little after
// its neighbour's, and takes the first sample where the trace leaves its noise and swings back through it. Two passes:
// the second, with lower thresholds, starts from the first's picks.

#include "geometry/picking/pick_record.h"
#include "geometry/refraction/offset_order.h"

#include <functional>
#include <optional>
#include <vector>

class FirstBreakPicker {
public:
    // Asks the operator for the pick of a trace that cannot be picked automatically, in ms; nothing on Cancel.
    using ManualPick = std::function<std::optional<float>(int trace, float suggestedMs)>;

    // Nothing when the record has no offset order (no receiver off the source).
    static std::optional<FirstBreakPicker> Create(const PickRecord& record);

    const OffsetOrder& Order() const { return m_order; }
    // The first sample that the picking windows need; a shorter record cannot be picked.
    int ShortestRecord() const;

    // Seconds: the window in which breaks are looked for.
    void SetLimits(float top, float bottom)
    {
        m_top = top;
        m_bottom = bottom;
    }

    // Picks every trace, in ms, into `picks` by channel number - 1. False when the operator cancelled a manual pick.
    bool AutoPick(std::vector<float>& picks, const ManualPick& manual);

    // By trace: the search found no break before the bottom limit, and left its pick on it.
    const std::vector<bool>& LeftOnBottomLimit() const { return m_leftOnBottom; }

    // For tests: one trace's normalization, and whether it was found dead.
    bool IsDead(int trace) const { return m_dead.at(static_cast<std::size_t>(trace)); }

private:
    struct Bands;

    FirstBreakPicker(const PickRecord& record, OffsetOrder order);
    void Normalize(int trace);
    bool PickTrace(int trace, int pickedInSweep, int previous, int& sample, int pass, float pass1PickMs);
    int Neighbour(int trace) const;
    double Distance(float a, float b) const;
    bool RunPass(int pass, std::vector<float>& picks, const ManualPick& manual);

    const PickRecord& m_record;
    OffsetOrder m_order;
    float m_top = 0;
    float m_bottom = 0;
    std::vector<std::vector<float>> m_normalized;
    std::vector<float> m_peak;
    std::vector<bool> m_dead;
    std::vector<bool> m_leftOnBottom;
};

// How many of the picks, by channel number - 1 in ms, that the search left on the bottom limit (seconds) lie there
// still; `leftOnLimit` is by trace, and empty when no search made the picks. On the limit is what a search that found
// no break inside its window gives: a pick clamped to the limit, or made at the crossing of its own sample, one before.
int PicksOnBottomLimit(const PickRecord& record, const std::vector<float>& picks, float bottom,
                       const std::vector<bool>& leftOnLimit);
