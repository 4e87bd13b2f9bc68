// Lines, units and boards, held by position: board b of line n is m_Lines[n].m_Boards[b], both counted from 0.
//
// The settings give the stored layout and the line discovery completes it; afterwards it is only read, except for
// the members marked as the network driver's, which the driver guards.
#pragma once

#include "model/config/board_info.h"
#include "model/config/seismic_object.h"
#include "model/limits.h"

#include <array>
#include <string>
#include <vector>

// The packets that a board has sent for the current shot.
struct ShotPacketCounts {
    int data = 0;
    int aborted = 0;
    int resuming = 0;
    int triggered = 0;
    int header = 0;
    int status = 0;
    int triggerEnable = 0;
};

// One acquisition board.
class CQuarvel : public CSeismicObject {
public:
    void ClearShotWords() { m_ShotWords = {}; }

    bool m_bRepeater = false; // only relays network traffic, when the router is enabled
    int m_nChannels = 0;
    std::array<bool, kChannelsPerBoard> m_bChannelAvailable{true, true, true, true, true, true, true, true};
    // The board channel numbers in the system, from 1; see CInitInfo::NumberChannels.
    std::array<int, kChannelsPerBoard> m_nChannelNumber{1, 2, 3, 4, 5, 6, 7, 8};
    int m_nLineIndex = 0;
    int m_nBoardIndex = 0;

    // The network driver's.
    bool m_bTransmitBusy = false;
    bool m_bAnswered = true;
    ShotPacketCounts m_ShotWords;
    int m_nPacketsSent = 0;
    int m_nAnswers = 0;
    BoardInfo m_BoardInfo;
};

// One Brenlo unit: a box of up to four consecutive boards of its line.
class CBrenlo : public CSeismicObject {
public:
    int m_nFirstBoard = 0; // index on the line
    int m_nNumBoards = 0;
    int m_nNumSlaves = 0; // boards with channels
    int m_nNumChannels = 0;
    int m_nFirstChannel = 0; // channels on the line before this unit
    int m_nLineIndex = 0;
    int m_nUnitIndex = 0;
    bool m_bRepeater = true;
};

// One line of units on one network card. Its tables always hold kMaxBoards records; the counts say how many are in use.
class CBrenloSegment : public CSeismicObject {
public:
    int m_nNumQuarvels = 0; // boards, repeaters included
    int m_nNumSlaves = 0;   // boards with channels
    int m_nNumChannels = 0;
    int m_nNumBrenlos = 0;
    int m_nFirstChannel = 0; // channels on the lines before this one
    std::string m_strEtherDeviceName;
    MacAddress m_EtherAddress{};
    bool m_bLinesReversed = false;   // the basic mapping takes the units last to first
    bool m_bBrenlosReversed = false; // and, within a unit, the boards and channels
    std::vector<CQuarvel> m_Boards = std::vector<CQuarvel>(kMaxBoards);
    std::vector<CBrenlo> m_Units = std::vector<CBrenlo>(kMaxBoards);
};
