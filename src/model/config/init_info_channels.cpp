// The numbering and mapping of the configuration's channels, and the filters that they can record through.
#include "core/operator/messages.h"
#include "model/config/init_info.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr const char* kFilterFolder = "FILTERS";
constexpr std::size_t kSlopeCharacters = 3; // the " 24" of "LOW_CUT_FILTER 10 24"

// The indexes from `first` up to but without `last`, in either direction.
std::vector<int> Indexes(int first, int last, bool reversed)
{
    std::vector<int> indexes(std::max(last - first, 0));
    std::iota(indexes.begin(), indexes.end(), first);
    if (reversed)
        std::ranges::reverse(indexes);
    return indexes;
}

void AppendUnitChannels(const CBrenloSegment& line, const CBrenlo& unit, std::vector<int>& order)
{
    const int end = std::min(unit.m_nFirstBoard + unit.m_nNumBoards, kMaxBoards);
    for (const int index : Indexes(unit.m_nFirstBoard, end, line.m_bBrenlosReversed)) {
        const CQuarvel& board = line.m_Boards[index];
        for (const int channel : Indexes(0, kChannelsPerBoard, line.m_bBrenlosReversed)) {
            if (board.m_nChannels > 0 && board.m_bChannelAvailable[channel])
                order.push_back(board.m_nChannelNumber[channel]);
        }
    }
}

bool IsIndex(int index, int count)
{
    return index >= 0 && index < count;
}

} // namespace

void CInitInfo::NumberChannels()
{
    int next = 1;
    for (int line = 0; line < GetNumLines(); ++line) {
        for (CQuarvel& board : std::span(m_Lines[line].m_Boards).first(GetNumBoardsOnLine(line))) {
            if (board.m_nChannels <= 0)
                continue;
            std::iota(board.m_nChannelNumber.begin(), board.m_nChannelNumber.end(), next);
            next += kChannelsPerBoard;
        }
    }
}

bool CInitInfo::ApplyChannelMapping()
{
    if (!m_bEnableChannelMapping)
        return true;
    if (m_bEnableAdvancedChannelMap)
        return ParseChannelMapping();
    ApplyBasicMapping();
    return true;
}

void CInitInfo::ApplyBasicMapping()
{
    std::vector<int> order;
    for (int index = 0; index < GetNumLines(); ++index) {
        const CBrenloSegment& line = m_Lines[index];
        for (const int unit : Indexes(0, GetNumBrenlosOnLine(index), line.m_bLinesReversed))
            AppendUnitChannels(line, line.m_Units[unit], order);
    }
    m_channelMap = ChannelMap(order);
}

bool CInitInfo::ParseChannelMapping()
{
    const auto parsed = ChannelMap::Parse(m_strChannelOrder, GetTotalChannels());
    if (const auto* refusal = std::get_if<std::string>(&parsed)) {
        ShowMessageBox(*refusal);
        return false;
    }
    m_channelMap = std::get<ChannelMap>(parsed);
    return true;
}

int CInitInfo::GetBoardChannelAtPosition(int position) const
{
    return m_bEnableChannelMapping ? m_channelMap.GetBoardChannelAtPosition(position) : position;
}

int CInitInfo::GetPositionOfBoardChannel(int boardChannel) const
{
    return m_bEnableChannelMapping ? m_channelMap.GetPositionOfBoardChannel(boardChannel) : boardChannel;
}

bool CInitInfo::ReadFilterCatalogue()
{
    FilterFiles files = ReadFilterFiles(kFilterFolder);
    // Without an entry the boards would be sent zeros for coefficients, and record nothing.
    const bool loaded = !files.filters.empty();
    m_Filters = loaded ? std::move(files.filters) : PassThroughFilters();
    return loaded && !files.fileMissing;
}

std::string CInitInfo::GetFilterFileName(int filter) const
{
    return IsIndex(filter, GetNumFilters()) ? m_Filters[filter].m_strName : std::string();
}

std::string CInitInfo::GetFilterDisplayName(int filter) const
{
    std::string name = GetFilterFileName(filter);
    if (!name.starts_with("FILTER") && !name.starts_with("NOTCH"))
        name.resize(name.size() - std::min(name.size(), kSlopeCharacters));
    return name;
}

bool CInitInfo::IsFilterValidForSampleRate(int sampleRate, int filter) const
{
    return IsIndex(filter, GetNumFilters()) && IsIndex(sampleRate, kNumSampleRates) &&
           m_Filters[filter].m_bValid[sampleRate];
}

float CInitInfo::GetFilterCoefficient(int filter, int sampleRate, int coefficient) const
{
    const bool exists = IsIndex(filter, GetNumFilters()) && IsIndex(sampleRate, kNumSampleRates) &&
                        IsIndex(coefficient, kNumFilterCoefficients);
    return exists ? m_Filters[filter].m_fCoefficients[sampleRate][coefficient] : 0.0f;
}
