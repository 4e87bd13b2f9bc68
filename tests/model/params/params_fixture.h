#pragma once

#include "core/logging/line_writer.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "support/frame/fake_frame.h"

#include <gmock/gmock.h>

// One line of units with one board each, and a set that fits it.
class ParamsTest : public testing::Test {
protected:
    ParamsTest() { SetUpBoards(3); }

    void SetUpBoards(int boards)
    {
        CBrenloSegment& line = system.m_Lines[0];
        line.m_nNumQuarvels = line.m_nNumSlaves = line.m_nNumBrenlos = boards;
        system.m_nNumQuarvels = system.m_nNumSlaves = system.m_nNumBrenlos = boards;
        line.m_nNumChannels = system.m_nNumChannels = boards * kChannelsPerBoard;
        for (int i = 0; i < boards; ++i) {
            line.m_Boards[i].m_nChannels = kChannelsPerBoard;
            line.m_Units[i].m_nNumBoards = 1;
        }
        params.Initialize(1024, system.m_nNumChannels, system);
    }

    // A letter for each channel: Data, Aux, Pilot, inactive, invalid, Wacker.
    static constexpr std::string_view kModeLetters = "DAP.xW";

    void SetModes(std::string_view letters)
    {
        for (std::size_t i = 0; i < letters.size(); ++i)
            params.m_iChanlMode[i] = static_cast<ChannelMode>(kModeLetters.find(letters[i]));
    }

    std::string Modes() const
    {
        std::string letters;
        for (int i = 0; i < params.m_nChannels; ++i)
            letters += kModeLetters.at(static_cast<std::size_t>(params.m_iChanlMode[i]));
        return letters;
    }

    static std::string MemberList(const CParams& set)
    {
        std::string text;
        set.DumpParameterValues(LineWriter::Into(text), "\n");
        return text;
    }

    FakeFrame frame;
    CInitInfo system;
    CParams params;
};
