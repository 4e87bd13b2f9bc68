#pragma once

#include "core/operator/messages.h"
#include "model/config/init_info.h"

// A configuration, the boxes that it shows, and a tape bus with an operator.
class ConfigFixture : public testing::Test, public TapeDriveHost {
protected:
    ConfigFixture()
    {
        SetFramelessBox([this](const std::string& text, BoxStyle) {
            boxes.push_back(text);
            return BoxAnswer::Ok;
        });
    }
    ~ConfigFixture() override { SetFramelessBox({}); }

    std::vector<TapeDriveSlot> FindTapeDrives() override { return drives; }
    bool EditTapeDrives(TapeSettings& settings) override { return tapeDialog(settings); }
    void SetTapeCapacities(const std::array<int, kMaxTapeDrives>& megabytes) override { capacities = megabytes; }

    // As discovery would: each unit is a list of its boards' channel counts, 0 for a repeater.
    void AddLine(const std::vector<std::vector<int>>& units)
    {
        config.m_nNumQuarvelLines = ++m_lines;
        CBrenloSegment& line = config.m_Lines[m_lines - 1];
        for (const auto& boards : units) {
            CBrenlo& unit = line.m_Units[line.m_nNumBrenlos++];
            unit.m_nFirstBoard = line.m_nNumQuarvels;
            unit.m_nNumBoards = static_cast<int>(boards.size());
            for (const int channels : boards) {
                line.m_Boards[line.m_nNumQuarvels++].m_nChannels = channels;
                config.m_nNumQuarvels += 1;
                config.m_nNumSlaves += channels > 0;
                config.m_nNumChannels += channels;
            }
        }
        config.NumberChannels();
    }

    CInitInfo config;
    std::vector<std::string> boxes;
    std::vector<TapeDriveSlot> drives;
    std::function<bool(TapeSettings&)> tapeDialog = [](TapeSettings&) { return true; };
    std::array<int, kMaxTapeDrives> capacities{};

private:
    int m_lines = 0;
};
