#pragma once

#include "model/params/groups/channel_params.h"
#include "model/record/record_types.h"

#include <string>
#include <vector>

class CParams;
class CSeisData;

// The working copy of a spread that the geometry dialog edits: a column for each channel, in ascending order of
// position. Positions and intervals are in hundredths of the display unit. Nothing reaches the parameters or the record
// before Store().
class SpreadTable {
public:
    struct Column {
        int index;    // of the channel in the parameters, or of the trace in the record
        int number;   // the channel's
        int position; // with the gap at the shot
        int gain;
        ChannelMode use;
        bool frozen;

        // Such channels keep their own gain, and a ripple passes over them.
        bool IsSpecial() const;
    };

    // Of the record if there is one, else of the parameters' first `channels` channels.
    SpreadTable(CParams& params, int channels, CSeisData* fileRecord);
    void Store() const;

    bool IsFileMode() const { return m_record != nullptr; }
    bool IsReversed() const { return m_reversed; }
    int Size() const { return static_cast<int>(m_columns.size()); }
    const Column& operator[](int column) const { return m_columns.at(column); }
    float Shot() const { return m_shot; }
    int Interval(int column) const { return (*this)[column + 1].position - (*this)[column].position; }
    float GeophoneInterval() const;
    GainStyle GetGainStyle() const { return m_gainStyle; }
    std::string GainText(int column) const;
    // The gain of a data channel follows the gain style, unless that is individual.
    bool IsGainSetByStyle(int column) const;
    bool IsInsideTaper(int column) const;

    // These three give false, and change nothing, when a position would leave the range that can be stored.
    bool MoveShot(float shot);
    // The phones between the interval and the nearer end of the spread follow.
    bool SetInterval(int column, double interval);
    // The whole spread follows.
    bool SetPosition(int column, double position);

    // With `ripple` the later channels follow, special ones aside.
    void SetGain(int column, bool high, bool ripple);
    void SetUse(int column, ChannelMode use, bool ripple);
    void SetFrozen(int column, bool frozen) { m_columns.at(column).frozen = frozen; }

private:
    void LoadRecord();
    void LoadParams(int channels);
    Column ColumnOf(int channel) const;
    int GapAt(int position, float shot) const;
    int GainOfStyle(const Column& column) const;
    void ApplyTaperGains();
    bool FitsAfter(const std::vector<Column>& columns) const;

    CParams& m_params;
    CSeisData* m_record;
    std::vector<Column> m_columns;
    float m_shot = 0;
    int m_highGap = 0;
    int m_lowGap = 0;
    GainStyle m_gainStyle = GainStyle::Individual;
    bool m_reversed = false;
};
