#pragma once

// The external test systems: one or more test boxes on one serial port, chained so that the first passes the traffic
// on to the next when told to. Every exchange is repeated until the box's answers agree, and every failure is told to
// the operator and the survey log before its code is returned. Only the auto-test thread uses it.

#include "devices/serial/serial_ports.h"
#include "diagnostics/instrument/test_analysis_driver.h"
#include "model/limits.h"

#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// How the chain tells of what it does.
struct BoxReports {
    // A failure: the operator's message box and the survey log's line.
    std::function<void(std::string_view box, std::string_view log)> fail;
    std::function<void(std::string_view text)> status;
    std::function<void(std::string_view line)> log;
    // A Yes/No question to the operator.
    std::function<bool(std::string_view question)> ask;
};

class TestBoxChain {
public:
    // Results of an exchange besides 0 for success, and a status word for a rejected command.
    static constexpr int kNotResponding = 0x10000;
    static constexpr int kCommunicationError = 0x20000;
    static constexpr int kTooLong = 0x30000;
    static constexpr int kIncomplete = 0x50000;
    static constexpr int kInvalid = -1;

    static constexpr int kMostBoxes = 8;
    static constexpr int kMostChannels = kMaxChannels;

    // The channels of the DRIVE step, counted from 0.
    using ChannelFlags = std::bitset<kMostChannels>;

    TestBoxChain(int portIndex, BoxReports reports);
    ~TestBoxChain();

    // Finds the boxes at the highest rate at which one answers, gives them their ids, and puts them in test mode with
    // every drive off. `systemChannels` are those of the spread; `untested`, by channel from 0, those left out of the
    // run, to which the channels that no box reaches are added. False after a failure, or when the operator declines a
    // spread larger than the boxes.
    bool Init(int systemChannels, std::vector<bool>& untested);

    // The oscillators of every box; false after a failure. The read-backs go into the SIGNAL_TYPE line for the
    // analysis.
    bool SetSine(const std::string& frequency, const std::string& amplitude, std::string& out);
    bool SetPulse(const std::string& width, const std::string& delay, const std::string& amplitude, std::string& out);
    // Every box's oscillator off, for a noise record. A box that keeps its own on is only reported.
    void SwitchOscillatorsOff();
    // Drives the listed channels, in differential (mode 0) or common mode (1).
    bool SetDrive(int mode, const ChannelFlags& driven);
    // The word of CDRV for box k: two bits for each of its groups, the odd and the even lines.
    unsigned DriveWord(int box, const ChannelFlags& driven) const;
    // The boards' termination relays for a drive that ends in TERM: a bit for each channel of the first box, as far as
    // the word reaches, that is tested but not driven.
    std::uint32_t TerminationWord(const ChannelFlags& driven) const;
    // The word of the last drive setting for box k, with every group but the spread's `spreadGroup` (counted from 0)
    // left undriven: 0 when another box drives that group.
    unsigned GroupDriveWord(int box, int spreadGroup) const;
    // The last drive setting's word for box k.
    unsigned DrivenWord(int box) const { return DriveWord(box, m_driven); }
    // Each box drives what `word` gives for it, checked by reading it back; false after a failure.
    bool SetDriveWords(const std::function<unsigned(int box)>& word);
    // The first box's oscillator feeds the drive lines of every box, or each box its own again.
    bool SetSharedSignal(bool on);

    // Every box, from first to last, settles: its status bits under `mask` stay the same over two polls and are at
    // most `threshold`. False when one does not within `patience`, or sees its oscillator outside its limits.
    bool Stabilize(unsigned mask, unsigned threshold, bool signalOn, Clock::duration patience,
                   const std::function<bool()>& aborted);
    // The status word of box k, which the chain reaches now.
    int ReadStatus(int box, unsigned& status);
    // Every box's status word now, first to last; false after a failure.
    bool ReadStatuses(std::vector<unsigned>& statuses);
    // The trigger, through the first box; false when it did not trigger.
    bool Trigger();

    // Back to production mode, pass-through on and ids unassigned. Reports but never stops. Safe to call when no box
    // was found, and more than once.
    void SetProductionMode();
    // The boxes are in test mode, and SetProductionMode has work to do.
    bool InUse() const { return m_inUse; }

    const TestSystemLayout& Layout() const { return m_layout; }
    int BoxCount() const { return static_cast<int>(m_boxes.size()); }

    // The exchanges, for the steps above.
    int QueryReply(std::string_view command, std::string& reply);
    int QueryHex(std::string_view command, unsigned& value);
    int QueryFloat(std::string_view command, double& value);
    int SendCommand(std::string_view command);
    int SetParameter(std::string_view command, std::string_view query, std::string& reply);
    bool SetPassThrough(int box);
    bool ClearPassThrough(int box);
    bool ClearAllPassThrough();

private:
    struct Box {
        std::string versionText;
        double version = 0;
        unsigned configuration = 0;
        int extraAttempts = 0;
        int groups = 0; // present
    };

    bool Open(int baudIndex);
    void Close();
    bool Write(std::string_view bytes);
    void Discard();
    // What has come by the end of `patience`: a whole line, or as much of one as came.
    struct Read {
        std::string text;
        bool complete = false;
    };
    Read ReadReply(Clock::duration patience);
    // Discovery's query: the reply once two agree (one for a status query), or nothing.
    std::optional<std::string> Query(std::string_view command);
    bool Find();
    bool Search();
    // Reaches every box in turn, from the first, and runs `each` for it; false when it or a pass-through failed.
    bool ForEachBox(const std::function<bool(int box)>& each);
    // Every box's oscillator for a sine, or its pulse generator, with the settings (command and query) that follow.
    bool SetOscillator(bool pulse, const std::vector<std::pair<std::string, std::string>>& settings,
                       std::vector<std::string>& readBacks, double& impedance);
    int FirstBoxChannels() const;
    bool AtLeast(int box, double version) const { return m_boxes[box].version + 0.005 >= version; }
    void Fail(const std::string& box, const std::string& log) const;
    void Status(const std::string& text) const;
    void Log(const std::string& line) const;

    const int m_portIndex;
    const BoxReports m_reports;
    std::unique_ptr<SerialConnection> m_line;
    bool m_inUse = false;
    std::vector<Box> m_boxes;
    int m_addressed = 0;
    TestSystemLayout m_layout;
    bool m_rackMount = false;
    int m_groupsPerBox = 5;
    // For each box, the spread's 12-channel group that each of its groups drives, or -1.
    std::vector<std::vector<int>> m_groupMap;
    ChannelFlags m_driven; // by the last drive setting
};
