#include "geometry/setup/spread_table.h"

#include "geometry/positions.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

namespace {

// The gain codes of a record: 0, 12, 24 and 36 dB.
int GainCodeOfDb(int db)
{
    switch (db) {
    case 0: return 0;
    case 12: return 1;
    case 24: return 2;
    default: return 3;
    }
}

ChannelMode ModeOfFlags(std::uint16_t flags)
{
    if (flags & ChannelFlag::kPilot)
        return ChannelMode::Pilot;
    if (flags & ChannelFlag::kAux)
        return ChannelMode::Aux;
    if (flags & ChannelFlag::kWacker)
        return ChannelMode::Wacker;
    return ChannelMode::Data;
}

bool IsStorable(double hundredths)
{
    return std::abs(hundredths) <= kMaxPosition * 100;
}

} // namespace

bool SpreadTable::Column::IsSpecial() const
{
    return use == ChannelMode::Aux || use == ChannelMode::Pilot || use == ChannelMode::Wacker;
}

SpreadTable::SpreadTable(CParams& params, int channels, CSeisData* fileRecord) : m_params(params), m_record(fileRecord)
{
    if (m_record)
        LoadRecord();
    else
        LoadParams(channels);
    // The table shows positions ascending from left to right; Store() puts every column back on its own channel.
    if (Size() > 1 && m_columns.back().position < m_columns.front().position) {
        std::ranges::reverse(m_columns);
        m_reversed = true;
    }
}

void SpreadTable::LoadRecord()
{
    const CSeisData& record = *m_record;
    m_shot = record.m_fSourceLocation;
    for (int i = 0; i < record.m_nChannels; ++i) {
        const auto at = [i](const auto& table, auto none) { return i < std::ssize(table) ? table[i] : none; };
        m_columns.push_back({.index = i,
                             .number = record.GetChannelNumber(i),
                             .position = ToHundredths(at(record.m_ReceiverLocations, 0.0f)),
                             .gain = GainCodeOfDb(at(record.m_PreampGainsDb, std::uint16_t{0})),
                             .use = ModeOfFlags(at(record.m_ChannelFlags, std::uint16_t{0})),
                             .frozen = false});
    }
}

void SpreadTable::LoadParams(int channels)
{
    m_shot = m_params.m_fShotLocation;
    m_gainStyle = m_params.GetGainStyle();
    if (m_params.m_iRollType == kRollTypeWithGaps) {
        const double interval = GeophoneInterval();
        m_highGap = static_cast<int>(std::lround(m_params.m_fHighGap * 100 * interval));
        m_lowGap = static_cast<int>(std::lround(m_params.m_fLowGap * 100 * interval));
    }
    channels = std::clamp(channels, 0, kMaxChannels);
    // With aux channels the last four are those; the eight before them are not shown.
    constexpr int kAuxChannels = 4;
    constexpr int kHiddenBeforeAux = 8;
    const bool withAux = m_params.m_FirstAuxChanl != kNoAuxChannel && channels > kAuxChannels + kHiddenBeforeAux;
    for (int i = 0; i < channels; ++i)
        if (!withAux || i < channels - kAuxChannels - kHiddenBeforeAux || i >= channels - kAuxChannels)
            m_columns.push_back(ColumnOf(i));
}

SpreadTable::Column SpreadTable::ColumnOf(int channel) const
{
    const int stored = m_params.m_iPhoneLocation.at(channel);
    return {.index = channel,
            .number = channel + 1,
            .position = stored + GapAt(stored, m_shot),
            .gain = m_params.m_iGainNdx.at(channel),
            .use = m_params.m_iChanlMode.at(channel),
            .frozen = m_params.m_iFreeze.at(channel)};
}

// What a phone at this stored position is moved by, away from the shot.
int SpreadTable::GapAt(int position, float shot) const
{
    return shot <= position / 100.0 ? m_highGap : -m_lowGap;
}

void SpreadTable::Store() const
{
    if (m_record) {
        m_record->m_fSourceLocation = m_shot;
        auto& locations = m_record->m_ReceiverLocations;
        for (const Column& column : m_columns)
            if (column.index < std::ssize(locations))
                locations[column.index] = static_cast<float>(column.position / 100.0);
        return;
    }
    m_params.m_fShotLocation = m_shot;
    for (const Column& column : m_columns) {
        const int gap = m_shot > column.position / 100.0 ? -m_lowGap : m_highGap;
        m_params.m_iPhoneLocation.at(column.index) = column.position - gap;
        m_params.m_iGainNdx.at(column.index) = column.gain;
        m_params.m_iChanlMode.at(column.index) = column.use;
        m_params.m_iFreeze.at(column.index) = column.frozen;
    }
    m_params.m_SpreadCenter = ToHundredths(m_shot);
}

float SpreadTable::GeophoneInterval() const
{
    return m_record ? m_record->m_fBaseInterval : m_params.m_GeophonesLocation.m_fGeophoneInterval;
}

std::string SpreadTable::GainText(int column) const
{
    const Column& c = (*this)[column];
    if (m_record) {
        static constexpr const char* kFixed[] = {"0dB", "12dB", "24dB", "36dB"};
        return kFixed[std::clamp(c.gain, 0, 3)];
    }
    if (c.gain == kHighGainNdx)
        return fmt::sprintf("HIGH %d", m_params.GetHighGainDb(c.index));
    if (c.gain == kLowGainNdx)
        return fmt::sprintf("LOW %d", m_params.GetLowGainDb(c.index));
    return "LOW";
}

bool SpreadTable::IsGainSetByStyle(int column) const
{
    return !m_record && m_gainStyle != GainStyle::Individual && !(*this)[column].IsSpecial();
}

bool SpreadTable::IsInsideTaper(int column) const
{
    const double radius = m_params.m_iGainRadiusInGeophone * GeophoneInterval();
    return std::abs((*this)[column].position / 100.0 - m_shot) <= radius;
}

int SpreadTable::GainOfStyle(const Column& column) const
{
    switch (m_gainStyle) {
    case GainStyle::AllLow: return kLowGainNdx;
    case GainStyle::AllHigh: return kHighGainNdx;
    case GainStyle::Taper:
    case GainStyle::Roll:
        return std::abs(column.position / 100.0 - m_shot) > m_params.m_iGainRadiusInGeophone * GeophoneInterval()
                   ? kHighGainNdx
                   : kLowGainNdx;
    case GainStyle::Individual: break;
    }
    return column.gain;
}

void SpreadTable::ApplyTaperGains()
{
    if (m_record || (m_gainStyle != GainStyle::Taper && m_gainStyle != GainStyle::Roll))
        return;
    for (Column& column : m_columns)
        if (!column.IsSpecial())
            column.gain = GainOfStyle(column);
}

bool SpreadTable::FitsAfter(const std::vector<Column>& columns) const
{
    return std::ranges::all_of(columns, [](const Column& column) { return IsStorable(column.position); });
}

bool SpreadTable::MoveShot(float shot)
{
    if (!IsStorablePosition(shot))
        return false;
    std::vector<Column> moved = m_columns;
    for (Column& column : moved) {
        // Undo the gap towards the old shot, then make the one towards the new.
        const bool beforeOld = column.position / 100.0 < m_shot;
        const int stored = column.position + (beforeOld ? m_lowGap : -m_highGap);
        column.position = stored + GapAt(stored, shot);
    }
    if (!FitsAfter(moved))
        return false;
    m_columns = std::move(moved);
    m_shot = shot;
    ApplyTaperGains();
    return true;
}

bool SpreadTable::SetInterval(int column, double interval)
{
    if (column < 0 || column >= Size() - 1 || !IsStorable(interval * 100))
        return false;
    const int step = static_cast<int>(std::lround(interval * 100));
    std::vector<Column> moved = m_columns;
    const int size = Size();
    if (column < size / 2)
        for (int k = column; k >= 0; --k) {
            const int distance = k == column ? step : m_columns[k + 1].position - m_columns[k].position;
            if (!IsStorable(static_cast<double>(moved[k + 1].position) - distance))
                return false;
            moved[k].position = moved[k + 1].position - distance;
        }
    else
        for (int k = column; k < size - 1; ++k) {
            const int distance = k == column ? step : m_columns[k + 1].position - m_columns[k].position;
            if (!IsStorable(static_cast<double>(moved[k].position) + distance))
                return false;
            moved[k + 1].position = moved[k].position + distance;
        }
    m_columns = std::move(moved);
    ApplyTaperGains();
    return true;
}

bool SpreadTable::SetPosition(int column, double position)
{
    if (column < 0 || column >= Size() || !IsStorable(position * 100))
        return false;
    const double shift = std::round(position * 100) - m_columns[column].position;
    for (const Column& c : m_columns)
        if (!IsStorable(c.position + shift))
            return false;
    for (Column& c : m_columns)
        c.position += static_cast<int>(shift);
    ApplyTaperGains();
    return true;
}

void SpreadTable::SetGain(int column, bool high, bool ripple)
{
    const int gain = high ? kHighGainNdx : kLowGainNdx;
    Column& chosen = m_columns.at(column);
    chosen.gain = gain;
    if (chosen.IsSpecial() || !ripple)
        return;
    for (int k = column + 1; k < Size(); ++k)
        if (!m_columns[k].IsSpecial())
            m_columns[k].gain = gain;
}

void SpreadTable::SetUse(int column, ChannelMode use, bool ripple)
{
    const auto take = [this, use](Column& c) {
        if (c.use == ChannelMode::Aux && use != ChannelMode::Aux)
            c.gain = GainOfStyle(c);
        c.use = use;
    };
    take(m_columns.at(column));
    if (!ripple || use == ChannelMode::Aux)
        return;
    for (int k = column + 1; k < Size(); ++k)
        if (!m_columns[k].IsSpecial())
            take(m_columns[k]);
}
