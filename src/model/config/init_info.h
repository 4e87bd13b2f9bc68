#pragma once

#include "model/config/channel_map.h"
#include "model/config/filter_catalogue.h"
#include "model/config/line_model.h"
#include "model/config/network_tuning.h"
#include "model/config/serial_settings.h"
#include "model/config/tape_settings.h"
#include "model/limits.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LineWriter;
class SettingsExchange;

struct WindowVisibility {
    bool m_bShowNoiseMonitorWnd = true;
    bool m_bShowGeometryToolBar = true;
    bool m_bShowTriggerWnd = true;
    bool m_bShowSpectraWnd = false;
    std::array<bool, 3> m_bShowGatherWnd{true, true, true};
    bool m_bShowLogWnd = true;
    bool m_bShowShotWnd = true;
    bool m_bShowNoiseWnd = true;
    bool m_bShowPilotWnd = false;
};

// Chooses the wording of messages.
enum class InstrumentFamily { Brenlo, TR7100, TovriskKW, PalivantPQ };

// Where a board sits on its line, both counted from 1.
struct UnitPosition {
    int unit;
    int position;

    bool operator==(const UnitPosition&) const = default;
};

// The system configuration: everything about the installation that is not a survey parameter. It is kept in the
// settings. It has no lock: the GUI thread fills it before the workers start, and is its only writer.
//
// An operation that reads or stores tells the operator of its own failure.
class CInitInfo {
public:
    enum class ReadResult { Done, ReadAgain, Failed };

    static constexpr int kNoAuxChannel = 9000;
    static constexpr int kModelTovriskKW = 7;
    static constexpr int kModelTR7100 = 11;
    static constexpr int kDefaultDataElements = 10;

    CInitInfo();

    // Reads everything, the filter catalogue included, stores the defaults of what is missing and creates the working
    // folders. Asks for another read after the operator has reconfigured the tape drives.
    ReadResult ReadIniFile(TapeDriveHost& host);
    [[nodiscard]] bool GetWindowInfo();
    bool StoreWindowInfo();
    [[nodiscard]] bool ReadQuarvelLayoutFromIniFile();
    bool WriteQuarvelLayoutToIniFile();
    bool WriteNetworkParameterToIniFile();
    bool StoreAcq();
    [[nodiscard]] static bool DeleteProductKey();

    // Each runs a dialog on a copy of the values, and takes and stores them when it returns true.
    bool ConfigureInputSerial(const std::function<bool(SerialInputSettings&)>& dialog);
    bool ConfigureOutputSerial(const std::function<bool(SerialOutputSettings&)>& dialog);
    bool ConfigureTestBoxSerial(const std::function<bool(int& port)>& dialog);

    // Counts. Lines and boards count from 0 here; an index out of range gives 0.
    int GetNumLines() const;
    int GetNumBoardsOnLine(int line) const;
    int GetNumChannelsOnLine(int line) const;
    int GetNumBrenlosOnLine(int line) const;
    int GetTotalBoards() const;   // boards with channels
    int GetTotalQuarvels() const; // repeaters included
    int GetTotalChannels() const;
    int GetMaxBoardsPerLine() const;
    int GetBoardChannelCount(int systemBoard) const;

    std::optional<UnitPosition> BoardToBrenloNumber(int lineIndex, int boardIndex) const;
    // These three count from 1, in their arguments and their results.
    std::optional<int> BrenloToBoardNumber(int line, int unit) const;
    std::optional<int> GetSystemBoardNumber(int line, int board) const;
    std::optional<int> GetDataBoardIndex(int line, int board) const;

    InstrumentFamily GetInstrumentFamily() const;

    // Gives every board with channels the next eight board channel numbers, whether all eight are available or not.
    void NumberChannels();
    // False, with the map unchanged, after a message about the channel order text.
    [[nodiscard]] bool ApplyChannelMapping();
    [[nodiscard]] bool ParseChannelMapping();
    // Both count from 1, and give their argument back while mapping is off.
    int GetBoardChannelAtPosition(int position) const;
    int GetPositionOfBoardChannel(int boardChannel) const;

    // False when a file was missing or the pass-through entries had to be used.
    [[nodiscard]] bool ReadFilterCatalogue();
    int GetNumFilters() const { return static_cast<int>(m_Filters.size()); }
    // An index out of range gives an empty text, false or 0.
    std::string GetFilterFileName(int filter) const;
    std::string GetFilterDisplayName(int filter) const;
    bool IsFilterValidForSampleRate(int sampleRate, int filter) const;
    float GetFilterCoefficient(int filter, int sampleRate, int coefficient) const;

    // A slot outside 0-3 reads as zeros and cannot be set.
    TapeDriveSlot GetTapeDriveSlot(int slot) const;
    int GetTapeDriveSize(int slot) const { return GetTapeDriveSlot(slot).m_nDriveSize; }
    void SetTapeDriveSlot(int slot, const TapeDriveSlot& drive, int size);
    static std::string GetTapeDriveSlotText(const TapeDriveSlot& drive);
    // The size configured for a drive of this make.
    int FindTapeDriveSize(const TapeDriveSlot& drive) const;
    [[nodiscard]] bool VerifyTapeDrives(TapeDriveHost& host);
    bool ConfigureTapeDrives(TapeDriveHost& host);
    bool StoreDriveInfo();

    // One call for each line, which ends in `end`.
    void DumpRegistryConfiguration(const LineWriter& write, std::string_view end) const;

    SerialInputSettings m_SerialIn;
    SerialOutputSettings m_SerialOut;
    int m_nSerialTBPort = 0; // the test box; 0 is COM1
    WindowVisibility m_Windows;
    TapeSettings m_Tape;

    std::array<CBrenloSegment, kMaxLines> m_Lines;
    int m_nNumQuarvelLines = 1;
    int m_nNumBrenlos = 0;
    int m_nNumQuarvels = 0;
    int m_nNumSlaves = 0;
    int m_nNumChannels = 0;
    int m_nUserSetMaxQuarvelsPerLines = 1000000;
    int m_nUserSetMaxlines = 1000000;
    bool m_bEnableRouter = false;
    bool m_bGeometryChanged = false;
    bool m_bEnableChannelMapping = false;
    bool m_bEnableAdvancedChannelMap = false;
    std::string m_strChannelOrder;

    NetworkTuningParams m_Tuning;
    CaptureSettings m_Capture;
    int m_nPcapUseCustomParams = 0;
    bool m_bUseNetLinkDetection = false;
    bool m_bUseLinkSpeedDetection = false;

    bool m_bAuxEnable = false; // the last four channels are auxiliary
    int m_nDataElements = kDefaultDataElements;
    bool m_bRestartWindows = false; // a changed layout needs a restart of the computer

    // Not stored: the start-up sets these.
    bool m_bConsoleUnit = false;
    int m_nModel = 0;
    bool m_bWireless = false;
    bool m_bTapeDisabled = false;
    bool m_bNoBoards = false; // none was found: commands succeed unsent, and the stored layout is left alone
    bool m_bCommandAcknowledge = false;
    int m_nLinesPerSendGroup = 10;
    int m_nTransferTimeFactor = 8;
    int m_nFirstAuxChanl = kNoAuxChannel;
    int m_nBaseLen = 16384;   // samples per channel in the data buffers
    int m_nMaxAcqLen = 16384; // the longest record that the boards can take
    std::vector<CFilterInfo> m_Filters = PassThroughFilters();

private:
    int LineCount(int line, int CBrenloSegment::*count, int max) const;
    bool HasBoard(int line, int board) const;
    void CreateWorkingFolders();
    void ExchangeTapeDrives(const SettingsExchange& root);
    [[nodiscard]] bool ConfirmTapeDrives(TapeDriveHost& host);
    void ApplyBasicMapping();

    ChannelMap m_channelMap;
    bool m_notSavedFolderChosen = false;
};
