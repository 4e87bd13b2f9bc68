#include "diagnostics/instrument_tests/boxes/test_box_chain.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kAttempts = 8;
constexpr auto kShortWait = 56ms;
// How long a reply may still take to come in after the wait that follows its command.
constexpr auto kReplyPatience = 60ms;
constexpr int kLastProbedRate = 1;  // 300 baud; 110 is never tried
constexpr int kFirstProbedRate = 6; // 9600

bool StartsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

// Up to the carriage return or line end.
std::string Shown(std::string_view text)
{
    return std::string(text.substr(0, text.find_first_of("\r\n")));
}

// A command with its carriage return turned into a line break, as the rejection message shows it.
std::string AsLine(std::string_view command)
{
    std::string line(command);
    std::replace(line.begin(), line.end(), '\r', '\n');
    return line;
}

unsigned HexOf(const std::string& text)
{
    return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 16));
}

} // namespace

TestBoxChain::TestBoxChain(int portIndex, BoxReports reports) : m_portIndex(portIndex), m_reports(std::move(reports)) {}

TestBoxChain::~TestBoxChain()
{
    Close();
}

void TestBoxChain::Fail(const std::string& box, const std::string& log) const
{
    if (m_reports.fail)
        m_reports.fail(box, log);
}

void TestBoxChain::Status(const std::string& text) const
{
    if (m_reports.status)
        m_reports.status(text);
}

void TestBoxChain::Log(const std::string& line) const
{
    if (m_reports.log)
        m_reports.log(line);
}

bool TestBoxChain::Open(int baudIndex)
{
    Close();
    m_line = std::make_unique<SerialConnection>('\n');
    const SerialPortSettings settings{
        .m_bEnable = true, .m_nPort = m_portIndex, .m_nBaudRateNdx = baudIndex, .m_nParity = 0, .m_nStopBit = 2};
    if (m_line->port.Setup(settings) != CSerial::kSetUp || !m_line->port.Open()) {
        m_line.reset();
        return false;
    }
    return true;
}

void TestBoxChain::Close()
{
    if (m_line)
        m_line->port.Close();
    m_line.reset();
}

bool TestBoxChain::Write(std::string_view bytes)
{
    return m_line && m_line->port.Write(bytes);
}

void TestBoxChain::Discard()
{
    if (m_line)
        m_line->client.Flush();
}

TestBoxChain::Read TestBoxChain::ReadReply(Clock::duration patience)
{
    Read read;
    const auto deadline = Clock::Now() + patience;
    while (m_line) {
        if (const auto byte = m_line->client.ReadByte()) {
            read.text += *byte;
            if (*byte == '\n') {
                read.complete = true;
                break;
            }
            continue;
        }
        if (Clock::Now() >= deadline)
            break;
        Clock::Sleep(2ms);
    }
    return read;
}

std::optional<std::string> TestBoxChain::Query(std::string_view command)
{
    const bool status = StartsWith(command, "ST");
    std::optional<std::string> previous;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        Write(command);
        Clock::Sleep(kShortWait);
        const Read read = ReadReply(kReplyPatience);
        Write("\r");
        Discard();
        if (read.complete) {
            if (status || (previous && *previous == read.text)) {
                if (!m_boxes.empty() && m_addressed < BoxCount())
                    m_boxes[m_addressed].extraAttempts += std::max(0, attempt - 2);
                return read.text;
            }
            previous = read.text;
        }
        Clock::Sleep(kShortWait);
    }
    return std::nullopt;
}

int TestBoxChain::QueryReply(std::string_view command, std::string& reply)
{
    const bool status = StartsWith(command, "ST");
    const auto wait =
        StartsWith(command, "HC") || StartsWith(command, "CD") || StartsWith(command, "PD") ? 112ms : kShortWait;
    std::optional<std::string> previous;
    Read read;
    bool failed = false;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        Discard();
        failed = !Write(command);
        Clock::Sleep(wait);
        read = ReadReply(kReplyPatience);
        if (read.complete) {
            if (status || (previous && *previous == read.text)) {
                Write("\r");
                Discard();
                if (m_addressed < BoxCount())
                    m_boxes[m_addressed].extraAttempts += std::max(0, attempt - (status ? 1 : 2));
                reply = read.text;
                return 0;
            }
            if (attempt < kAttempts)
                previous = read.text;
        } else {
            Write("\r");
            Discard();
        }
    }
    const std::string shown = Shown(command);
    if (failed || !m_line) {
        Fail("TEST ABORTED: COMMUNICATION ERROR TO TEST SYSTEM", "*** COMMUNICATION ERROR TO TEST SYSTEM\n");
        return kCommunicationError;
    }
    if (read.text.empty()) {
        Fail(fmt::sprintf("TEST ABORTED: TEST SYSTEM NOT RESPONDING (%s)", shown),
             fmt::sprintf("*** TEST SYSTEM NOT RESPONDING (%s)\n", shown));
        return kNotResponding;
    }
    if (read.complete) {
        const std::string before = Shown(previous.value_or(""));
        const std::string last = Shown(read.text);
        Fail(fmt::sprintf("TEST ABORTED: INCONSISTENT RESPONSES FROM TEST SYSTEM (%s:%s:%s)", shown, before, last),
             fmt::sprintf("*** INCONSISTENT RESPONSES FROM TEST SYSTEM (%s:%s:%s)\n", shown, before, last));
        return kInvalid;
    }
    Fail(fmt::sprintf("TEST ABORTED: INCOMPLETE MESSAGE FROM TEST SYSTEM (%s:%s)", shown, read.text),
         fmt::sprintf("*** INCOMPLETE MESSAGE FROM TEST SYSTEM (%s:%s)\n", shown, read.text));
    return kIncomplete;
}

int TestBoxChain::QueryHex(std::string_view command, unsigned& value)
{
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        std::string reply;
        if (const int error = QueryReply(command, reply); error != 0) {
            Fail(fmt::sprintf("TEST ABORTED: UNABLE TO COMMUNICATE WITH TEST SYSTEM   %X", error),
                 fmt::sprintf("*** UNABLE TO COMMUNICATE WITH TEST SYSTEM   %X\n", error));
            return error;
        }
        if (reply.size() > 16) {
            Fail("TEST ABORTED: RESPONSE FROM TEST SYSTEM IS TOO LONG", "*** RESPONSE FROM TEST SYSTEM IS TOO LONG\n");
            return kTooLong;
        }
        unsigned number = 0;
        bool valid = true;
        for (const char c : reply) {
            if (c == '\r' || c == '\n')
                continue;
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (digit < 0) {
                valid = false;
                break;
            }
            number = number * 16 + static_cast<unsigned>(digit);
        }
        if (valid) {
            value = number;
            return 0;
        }
    }
    Fail("TEST ABORTED: INVALID RESPONSE FROM TEST SYSTEM", "*** INVALID RESPONSE FROM TEST SYSTEM\n");
    return kInvalid;
}

int TestBoxChain::QueryFloat(std::string_view command, double& value)
{
    std::string reply;
    if (const int error = QueryReply(command, reply); error != 0) {
        const std::string shown = Shown(command);
        Fail(fmt::sprintf("TEST ABORTED: UNABLE TO COMMUNICATE WITH TEST SYSTEM   %X (%s)", error, shown),
             fmt::sprintf("*** UNABLE TO COMMUNICATE WITH TEST SYSTEM   %X (%s)\n", error, shown));
        return error;
    }
    value = std::strtod(reply.c_str(), nullptr);
    return 0;
}

int TestBoxChain::SendCommand(std::string_view command)
{
    const bool trigger = StartsWith(command, "*T");
    const auto wait = StartsWith(command, "PR") ? 224ms : StartsWith(command, "CD") ? 168ms : 112ms;
    unsigned status = 0;
    for (int pass = 1; pass <= kAttempts; ++pass) {
        Write(command);
        Discard();
        Clock::Sleep(wait);
        if (const int error = QueryHex("STAT?\r", status); error != 0)
            return error;
        if (trigger ? (status & 0x10) != 0 : (status & (0x40 | 0x10000)) == 0)
            return 0;
    }
    if (trigger) {
        Fail("TEST ABORTED: TEST SYSTEM NOT TRIGGER. RETRY TIME OUT", "*** TEST SYSTEM NOT TRIGGER. RETRY TIME OUT\n");
        return kInvalid;
    }
    if ((status & (0x80 | 0x10000)) != 0) {
        const std::string line = AsLine(command);
        Fail(fmt::sprintf("TEST ABORTED: TEST SYSTEM REJECTS %s.  STATUS: %X", line, status),
             fmt::sprintf("*** TEST SYSTEM REJECTS %s.  STATUS: %X\n", line, status));
        return static_cast<int>(status);
    }
    return kInvalid;
}

int TestBoxChain::SetParameter(std::string_view command, std::string_view query, std::string& reply)
{
    std::optional<std::string> previous;
    for (int pass = 1; pass <= kAttempts; ++pass) {
        if (const int error = SendCommand(command); error != 0)
            return error;
        std::string readBack;
        if (const int error = QueryReply(query, readBack); error != 0)
            return error;
        if (previous && *previous == readBack) {
            reply = Shown(readBack);
            return 0;
        }
        previous = readBack;
    }
    const std::string shown = Shown(command);
    Fail(fmt::sprintf("TEST ABORTED: TEST SYSTEM REJECTS %s.  PARAMETER SETTING FAILED", shown),
         fmt::sprintf("*** TEST SYSTEM REJECTS %s.  PARAMETER SETTING FAILED\n", shown));
    return kInvalid;
}

bool TestBoxChain::SetPassThrough(int box)
{
    const int number = box + 1;
    if (box == BoxCount() - 1) {
        if (Write("PASS 1\r"))
            return true;
        Fail(fmt::sprintf("TEST ABORTED: COMMUNICATION ERROR WHILE SETTING TEST SYSTEM %d PASS THROUGH MODE", number),
             fmt::sprintf("*** COMMUNICATION ERROR WHILE SETTING TEST SYSTEM %d PASS THROUGH MODE\n", number));
        return false;
    }
    if (!AtLeast(box, 1.3)) {
        Write("PASS 1\r");
        m_addressed = box + 1;
        return true;
    }
    // The box behind answers with its own id, or FF before it has one; this box's own id means the pass did not take.
    unsigned answered = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        Write("PASS 1\r");
        Clock::Sleep(kShortWait);
        const auto id = Query(fmt::sprintf("IDEN? %X\r", box + 2));
        answered = id ? HexOf(*id) : 0;
        if (answered >= static_cast<unsigned>(number) || answered == 0xFF)
            break;
    }
    if (answered > static_cast<unsigned>(number)) {
        m_addressed = box + 1;
        return true;
    }
    Fail(fmt::sprintf("TEST ABORTED: UNABLE TO SET TEST SYSTEM %d TO PASS THROUGH MODE", number),
         fmt::sprintf("*** UNABLE TO SET TEST SYSTEM %d TO PASS THROUGH MODE\n", number));
    return false;
}

bool TestBoxChain::ClearPassThrough(int box)
{
    const int number = box + 1;
    unsigned answered = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        Write("PASS 0\r");
        Clock::Sleep(kShortWait);
        if (!AtLeast(box, 1.3)) {
            m_addressed = box;
            return true;
        }
        const auto id = Query(fmt::sprintf("IDEN? %X\r", number));
        answered = id ? HexOf(*id) : 0;
        if (id && (answered <= static_cast<unsigned>(number) || answered == 0xFF))
            break;
    }
    if (answered == static_cast<unsigned>(number)) {
        m_addressed = box;
        return true;
    }
    Fail(fmt::sprintf("TEST ABORTED: UNABLE TO SET TEST SYSTEM %d TO NOT PASS THROUGH MODE   %d", number, answered),
         fmt::sprintf("*** UNABLE TO SET TEST SYSTEM %d TO NOT PASS THROUGH MODE   %d\n", number, answered));
    return false;
}

bool TestBoxChain::ClearAllPassThrough()
{
    for (int box = BoxCount() - 2; box >= 0; --box)
        if (!ClearPassThrough(box))
            return false;
    m_addressed = 0;
    return true;
}

bool TestBoxChain::ForEachBox(const std::function<bool(int box)>& each)
{
    if (BoxCount() > 1 && !ClearAllPassThrough()) {
        Fail("ERROR WHILE SETTING TEST SYSTEM(S) TO NOT PASS THROUGH MODE",
             "*** ERROR WHILE SETTING TEST SYSTEM(S) TO NOT PASS THROUGH MODE\n");
        return false;
    }
    for (int box = 0; box < BoxCount(); ++box) {
        m_addressed = box;
        if (!each(box))
            return false;
        if (box + 1 < BoxCount() && !SetPassThrough(box))
            return false;
    }
    return true;
}

bool TestBoxChain::Find()
{
    for (int rate = kFirstProbedRate; rate >= kLastProbedRate; --rate) {
        Status(fmt::sprintf("Communicating with Test System \nin %d Baud Rate...", kBaudRates[rate]));
        if (!Open(rate)) {
            Fail("TEST ABORTED: UNABLE TO INITIALIZE TEST SYSTEM SERIAL PORT",
                 "*** UNABLE TO INITIALIZE TEST SYSTEM SERIAL PORT\n");
            return false;
        }
        m_inUse = true;
        Write("\r");
        Discard();
        for (int i = 0; i < 10; ++i) {
            if (!Write("PASS 0\r")) {
                Fail("TEST ABORTED: COMMUNICATION ERROR WHILE SETTING TEST SYSTEM(S) NOT PASS THROUGH MODE",
                     "*** COMMUNICATION ERROR WHILE SETTING TEST SYSTEM(S) NOT PASS THROUGH MODE\n");
                return false;
            }
            Clock::Sleep(kShortWait);
        }
        if (Query("VE\r"))
            return Search();
        Close();
    }
    m_inUse = false;
    Fail("TEST ABORTED: UNABLE TO FIND TEST SYSTEM", "*** UNABLE TO FIND TEST SYSTEM\n");
    return false;
}

bool TestBoxChain::Search()
{
    m_boxes.clear();
    for (int box = 0; box < kMostBoxes; ++box) {
        const int number = box + 1;
        Status("Searching Test System(s), \nPlease Wait...");
        m_addressed = box;
        const auto version = Query("VE\r");
        if (!version)
            break;
        Box found;
        const std::string line = Shown(*version);
        const auto blank = line.find(' ');
        found.versionText = blank == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', blank));
        found.versionText.resize(std::min<std::size_t>(found.versionText.size(), 80));
        found.version = std::strtod(found.versionText.c_str(), nullptr);
        if (found.version + 0.005 < 1.2) {
            Fail(fmt::sprintf("TEST ABORTED: TEST SYSTEM %d MUST BE VERSION %4.2f \nOR LATER (FOUND VERSION %4.2f)",
                              number, 1.2, found.version),
                 fmt::sprintf("*** TEST SYSTEM %d MUST BE VERSION %4.2f \nOR LATER (FOUND VERSION %4.2f)\n", number,
                              1.2, found.version));
            return false;
        }
        m_boxes.push_back(found);
        Status(fmt::sprintf("Test System %d Found", number));

        if (AtLeast(box, 1.3)) {
            std::string id;
            if (const int error =
                    SetParameter(fmt::sprintf("IDEN 0%X\r", number), fmt::sprintf("IDEN? %X\r", number), id);
                error != 0) {
                Fail(fmt::sprintf("TEST ABORTED: ERROR WHILE COMMUNICATING \nWITH TEST SYSTEM %d   %X", number, error),
                     fmt::sprintf("*** ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d   %X\n", number, error));
                return false;
            }
            const std::string wanted = fmt::sprintf("0%X", number);
            if (id.substr(0, 2) != wanted) {
                Fail(fmt::sprintf("TEST ABORTED: UNABLE TO SET TEST SYSTEM %d ID NUMBER  %s %s", number, wanted, id),
                     fmt::sprintf("*** UNABLE TO ENABLE TEST SYSTEM %d ID NUMBER  %s %s\n", number, wanted, id));
                return false;
            }
        }
        unsigned configuration = 0;
        if (QueryHex("HCFG?\r", configuration) != 0) {
            Fail(fmt::sprintf("TEST ABORTED: ERROR WHILE GETTING HARDWARE CONFIGURATION \nWITH TEST SYSTEM %d", number),
                 fmt::sprintf("*** ERROR WHILE GETTING HARDWARE CONFIGURATION WITH TEST SYSTEM %d\n", number));
            return false;
        }
        m_boxes.back().configuration = configuration;
        if ((configuration & 0x800) == 0)
            break;

        // Looks behind the box.
        bool next = false;
        for (int repeat = 0; repeat <= 10 && !next; ++repeat) {
            Clock::Sleep(kShortWait);
            if (!Write("PASS 1\r")) {
                Fail(fmt::sprintf("TEST ABORTED: COMMUNICATION ERROR WHILE SETTING TEST SYSTEM %d PASS THROUGH MODE",
                                  number),
                     fmt::sprintf("*** COMMUNICATION ERROR WHILE SETTING TEST SYSTEM %d PASS THROUGH MODE\n", number));
                return false;
            }
            Clock::Sleep(kShortWait);
            if (!AtLeast(box, 1.3)) {
                next = true;
                break;
            }
            const auto id = Query(fmt::sprintf("IDEN? %X\r", box + 2));
            if (id && StartsWith(*id, "FF"))
                next = true;
            else if (!id || HexOf(*id) != static_cast<unsigned>(number))
                break;
            else if (repeat == 10) {
                const std::string text = fmt::sprintf(
                    "ERROR WHILE SETTING TEST SYSTEM %d PASS THROUGH MODE - ABORT SEARCHING MORE TEST SYSTEMS", number);
                Fail(text, "*** " + text + "\n");
            }
        }
        if (!next)
            break;
    }
    if (m_boxes.empty()) {
        Fail("TEST ABORTED: UNABLE TO FIND TEST SYSTEM", "*** UNABLE TO FIND TEST SYSTEM\n");
        return false;
    }
    if (BoxCount() > 1 && m_boxes[0].version + 0.005 < 1.31) {
        const std::string text = fmt::sprintf("TEST SYSTEMS MUST BE VERSION 1.31 OR LATER \nTO PERFORM MULTIPLE TEST "
                                              "SYSTEMS TESTING \n(FOUND VERSION %4.2f)",
                                              m_boxes[0].version);
        Fail("TEST ABORTED: " + text, "*** " + text + "\n");
        return false;
    }
    Log(fmt::sprintf("!!! %d TEST SYSTEM(S) FOUND\n", BoxCount()));
    return ClearPassThrough(BoxCount() - 1);
}

bool TestBoxChain::Init(int systemChannels, std::vector<bool>& untested)
{
    if (!Find())
        return false;
    Status("Initializing Test System(s), \nPlease Wait...");
    int presentGroups = 0;
    const auto communicationError = [&](int box, int error) {
        Fail(fmt::sprintf("TEST ABORTED: ERROR WHILE COMMUNICATING \nWITH TEST SYSTEM %d   %X", box + 1, error),
             fmt::sprintf("*** ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d   %X\n", box + 1, error));
        return false;
    };
    const bool initialised = ForEachBox([&](int box) {
        Write("\r");
        Discard();
        unsigned status = 0;
        unsigned configuration = 0;
        if (const int error = QueryHex("STAT?\r", status); error != 0)
            return communicationError(box, error);
        if (const int error = QueryHex("HCFG?\r", configuration); error != 0)
            return communicationError(box, error);
        m_boxes[box].configuration = configuration;
        for (const auto& [command, query] : {std::pair{"PROD 0\r", "PROD?\r"},
                                             {"TSRC 0\r", "TSRC?\r"},
                                             {"DPOL 0\r", "DPOL?\r"},
                                             {"CDRV 0\r", "CDRV?\r"},
                                             {"EDRV 0\r", "EDRV?\r"}}) {
            std::string reply;
            if (const int error = SetParameter(command, query, reply); error != 0)
                return communicationError(box, error);
        }
        const bool rack = (configuration & 0x800) != 0;
        if (box == 0) {
            m_rackMount = rack;
            m_groupsPerBox = rack ? 11 : 5;
        } else if (rack != m_rackMount) {
            Fail("TEST ABORTED: CANNOT MIX WITH RACK MOUNT AND PORTABLE TEST SYSTEMS",
                 "*** CANNOT MIX WITH RACK MOUNT AND PORTABLE TEST SYSTEMS\n");
            return false;
        }
        int groups = 0;
        for (int g = 0; g < m_groupsPerBox; ++g)
            groups += (configuration >> g) & 1U;
        m_boxes[box].groups = groups;
        presentGroups += groups;
        return true;
    });
    if (!initialised)
        return false;

    // Channels that no box reaches are not tested; those the survey has dead are already left out.
    const int reachable = m_groupsPerBox * BoxCount() * 12;
    untested.resize(static_cast<std::size_t>(systemChannels), false);
    int tested = static_cast<int>(std::count(untested.begin(), untested.end(), false));
    for (int channel = reachable; channel < systemChannels; ++channel)
        if (!untested[channel]) {
            untested[channel] = true;
            --tested;
        }

    m_layout = {};
    m_layout.groupsPerBox = m_groupsPerBox;
    m_layout.testedChannels = tested;
    int remaining = tested;
    for (int box = 0; box < BoxCount(); ++box) {
        TestSystemInfo info;
        info.version = m_boxes[box].versionText;
        info.configuration = m_boxes[box].configuration;
        info.extraAttempts = m_boxes[box].extraAttempts;
        info.firstChannel = box * m_groupsPerBox * 12 + 1;
        info.lastChannel = info.firstChannel + m_groupsPerBox * 12 - 1;
        info.testedChannels = std::clamp(info.lastChannel - info.firstChannel + 1, 0, remaining);
        remaining -= info.testedChannels;
        m_layout.largestSystemChannels = std::max(m_layout.largestSystemChannels, info.testedChannels);
        m_layout.systems.push_back(info);
    }

    // The spread's consecutive runs of 12 channels, whatever the size of its boards, handed to each box's groups in
    // turn.
    const int spreadGroups = (systemChannels + 11) / 12;
    m_groupMap.assign(static_cast<std::size_t>(BoxCount()), std::vector<int>(m_groupsPerBox, -1));
    for (int box = 0, group = 0; box < BoxCount(); ++box)
        for (int g = 0; g < m_groupsPerBox; ++g, ++group)
            if (group < spreadGroups)
                m_groupMap[box][g] = group;

    if (presentGroups * 12 < systemChannels && m_reports.ask &&
        !m_reports.ask(fmt::sprintf("TEST SYSTEM NOT EQUIPPED FOR %d CHANNELS, CONTINUE?", systemChannels)))
        return false;
    return true;
}

bool TestBoxChain::SetOscillator(bool pulse, const std::vector<std::pair<std::string, std::string>>& settings,
                                 std::vector<std::string>& readBacks, double& impedance)
{
    readBacks.assign(settings.size(), {});
    return ForEachBox([&](int box) {
        std::string osce;
        std::string func;
        int error = SetParameter(pulse ? "OSCE 0\r" : "OSCE 1\r", "OSCE?\r", osce);
        if (error == 0)
            error = SetParameter(pulse ? "FUNC 1\r" : "FUNC 0\r", "FUNC?\r", func);
        for (std::size_t i = 0; i < settings.size() && error == 0; ++i)
            error = SetParameter(settings[i].first, settings[i].second, readBacks[i]);
        if (error == 0)
            error = QueryFloat("OUTZ?\r", impedance);
        if (error != 0) {
            Fail(fmt::sprintf("TEST ABORTED: ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d  %X", box + 1, error),
                 fmt::sprintf("*** ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d  %X\n", box + 1, error));
            return false;
        }
        if (HexOf(osce) != (pulse ? 0U : 1U) || HexOf(func) != (pulse ? 1U : 0U)) {
            const std::string_view what = pulse ? "PULSE GENERATOR" : "OSCILLATOR";
            const std::string text = fmt::sprintf("UNABLE TO ENABLE TEST SYSTEM %d %s  %X %X", box + 1,
                                                  std::string(what), HexOf(osce), HexOf(func));
            Fail("TEST ABORTED: " + text, "*** " + text + "\n");
            return false;
        }
        return true;
    });
}

void TestBoxChain::SwitchOscillatorsOff()
{
    ForEachBox([&](int box) {
        std::string reply;
        if (SetParameter("OSCE 0\r", "OSCE?\r", reply) != 0 || HexOf(reply) != 0) {
            const std::string text =
                fmt::sprintf("WARNING: UNABLE TO TURN OFF TEST OSCILLATOR %d FOR NOISE TEST", box + 1);
            Fail(text, "*** " + text + "\n");
        }
        return true;
    });
}

int TestBoxChain::FirstBoxChannels() const
{
    return m_layout.systems.empty() ? 0 : m_layout.systems[0].testedChannels;
}

bool TestBoxChain::SetSine(const std::string& frequency, const std::string& amplitude, std::string& out)
{
    Status("Setting Sine Signal on Test System(s)...");
    std::vector<std::string> read;
    double impedance = 0;
    if (!SetOscillator(false, {{"FREQ " + frequency + "\r", "FREQ?\r"}, {"AMPL " + amplitude + "\r", "AMPL?\r"}}, read,
                       impedance))
        return false;
    // The amplitude's read-back ends in its unit, which the analysis does not read.
    out = fmt::sprintf("SIGNAL_TYPE SINE %s %s %f %d\n", read[0], read[1].substr(0, read[1].find('P')), impedance,
                       FirstBoxChannels());
    return true;
}

bool TestBoxChain::SetPulse(const std::string& width, const std::string& delay, const std::string& amplitude,
                            std::string& out)
{
    Status("Setting Pulse Signal on Test System(s)...");
    std::vector<std::string> read;
    double impedance = 0;
    if (!SetOscillator(true,
                       {{"PWID " + width + "\r", "PWID?\r"},
                        {"PDEL " + delay + "\r", "PDEL?\r"},
                        {"AMPL " + amplitude + "\r", "AMPL?\r"}},
                       read, impedance))
        return false;
    out = fmt::sprintf("SIGNAL_TYPE PULSE %s %s %s %f %d\n", read[0], read[1], read[2].substr(0, read[2].find('P')),
                       impedance, FirstBoxChannels());
    return true;
}

unsigned TestBoxChain::DriveWord(int box, const ChannelFlags& driven) const
{
    unsigned word = 0;
    if (box < 0 || box >= static_cast<int>(m_groupMap.size()))
        return word;
    for (int g = 0; g < static_cast<int>(m_groupMap[box].size()); ++g) {
        const int group = m_groupMap[box][g];
        if (group < 0)
            continue;
        // The fifth and eighth channels of the group stand for its odd and even lines.
        const std::size_t fifth = static_cast<std::size_t>(group * 12 + 4);
        const std::size_t eighth = static_cast<std::size_t>(group * 12 + 7);
        if (fifth < driven.size() && driven[fifth])
            word |= 1U << (2 * g);
        if (eighth < driven.size() && driven[eighth])
            word |= 1U << (2 * g + 1);
    }
    return word;
}

std::uint32_t TestBoxChain::TerminationWord(const ChannelFlags& driven) const
{
    std::uint32_t word = 0;
    for (int channel = 0; channel < std::min(FirstBoxChannels(), 32); ++channel)
        if (!driven[static_cast<std::size_t>(channel)])
            word |= 1U << channel;
    return word;
}

unsigned TestBoxChain::GroupDriveWord(int box, int spreadGroup) const
{
    if (box < 0 || box >= static_cast<int>(m_groupMap.size()))
        return 0;
    const auto slot = std::ranges::find(m_groupMap[box], spreadGroup);
    if (spreadGroup < 0 || slot == m_groupMap[box].end())
        return 0;
    const int g = static_cast<int>(slot - m_groupMap[box].begin());
    return DriveWord(box, m_driven) & (3U << (2 * g));
}

bool TestBoxChain::SetDriveWords(const std::function<unsigned(int box)>& word)
{
    return ForEachBox([&](int box) {
        const unsigned wanted = word(box);
        std::string readBack;
        unsigned now = 0;
        int error = SetParameter(fmt::sprintf("CDRV 0%X\r", wanted), "CDRV?\r", readBack);
        if (error == 0)
            error = QueryHex("CDRV?\r", now);
        if (error != 0) {
            Fail(fmt::sprintf("TEST ABORTED: ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d   %X", box + 1, error),
                 fmt::sprintf("*** ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d   %X\n", box + 1, error));
            return false;
        }
        if (now != wanted) {
            Fail(fmt::sprintf("TEST ABORTED: UNABLE TO SET DRIVE \nOF TEST SYSTEM %d  %X %X", box + 1, wanted, now),
                 fmt::sprintf("*** UNABLE TO SET DRIVE OF TEST SYSTEM %d  %X %X\n", box + 1, wanted, now));
            return false;
        }
        return true;
    });
}

bool TestBoxChain::SetSharedSignal(bool on)
{
    Status(on ? "Setting Shared Signal on Test System(s)..." : "Diabling Shared Signal on Test System(s)...");
    const auto communicationError = [this](int box, int error) {
        Fail(fmt::sprintf("TEST ABORTED: ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d  %X", box + 1, error),
             fmt::sprintf("*** ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d  %X\n", box + 1, error));
        return false;
    };
    // The first box lends its signal to the others' drive lines; each box then takes its drive from outside.
    return ForEachBox([&](int box) {
        std::string readBack;
        if (box == 0) {
            const unsigned wanted = on ? 1 : 0;
            if (const int error = SetParameter(fmt::sprintf("DEXT %d\r", wanted), "DEXT?\r", readBack); error != 0)
                return communicationError(box, error);
            if (HexOf(readBack) != wanted) {
                Fail(fmt::sprintf("TEST ABORTED: UNABLE TO SET DRIVE SIGNAL \nOF TEST SYSTEM %d  %X %X", box + 1,
                                  wanted, HexOf(readBack)),
                     fmt::sprintf("*** UNABLE TO SET DRIVE SIGNAL OF TEST SYSTEM %d  %X %X\n", box + 1, wanted,
                                  HexOf(readBack)));
                return false;
            }
        }
        const unsigned source = on ? 0 : 1;
        if (const int error = SetParameter(fmt::sprintf("DSRC %d\r", source), "DSRC?\r", readBack); error != 0)
            return communicationError(box, error);
        if (HexOf(readBack) != source) {
            Fail(fmt::sprintf("TEST ABORTED: UNABLE TO SET SIGNAL DRIVE \nSOURCE OF TEST SYSTEM %d  %X %X", box + 1,
                              source, HexOf(readBack)),
                 fmt::sprintf("*** UNABLE TO SET SIGNAL DRIVE SOURCE OF TEST SYSTEM %d  %X %X\n", box + 1, source,
                              HexOf(readBack)));
            return false;
        }
        return true;
    });
}

bool TestBoxChain::SetDrive(int mode, const ChannelFlags& driven)
{
    Status("Setting Driven Channels on Test System(s)...");
    m_driven = driven;
    return ForEachBox([&](int box) {
        const unsigned word = DriveWord(box, driven);
        std::string modeRead;
        std::string driveRead;
        std::string sourceRead;
        unsigned driveNow = 0;
        int error = SetParameter(fmt::sprintf("DMOD %d\r", mode), "DMOD?\r", modeRead);
        if (error == 0)
            error = SetParameter(fmt::sprintf("CDRV 0%X\r", word), "CDRV?\r", driveRead);
        if (error == 0)
            error = SetParameter("SSRC 0\r", "SSRC?\r", sourceRead);
        if (error == 0)
            error = QueryHex("CDRV?\r", driveNow);
        if (error != 0) {
            Fail(fmt::sprintf("TEST ABORTED: ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d  %X", box + 1, error),
                 fmt::sprintf("*** ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d  %X\n", box + 1, error));
            return false;
        }
        const unsigned modeNow = HexOf(modeRead);
        if (modeNow != static_cast<unsigned>(mode) || driveNow != word) {
            Fail(fmt::sprintf("TEST ABORTED: UNABLE TO SET MODE AND/OR DRIVE \nOF TEST SYSTEM %d  %X %X  %X %X",
                              box + 1, mode, modeNow, word, driveNow),
                 fmt::sprintf("*** UNABLE TO SET MODE AND/OR DRIVE OF TEST SYSTEM %d  %X %X  %X %X\n", box + 1, mode,
                              modeNow, word, driveNow));
            return false;
        }
        if (HexOf(sourceRead) != 0) {
            Fail(fmt::sprintf("TEST ABORTED: UNABLE TO SET TEST SYSTEM %d SIGNAL SOURCE", box + 1),
                 fmt::sprintf("*** UNABLE TO SET TEST SYSTEM %d SIGNAL SOURCE\n", box + 1));
            return false;
        }
        return true;
    });
}

int TestBoxChain::ReadStatus(int box, unsigned& status)
{
    const int error = QueryHex("STAT?\r", status);
    if (error != 0)
        Fail(fmt::sprintf("TEST ABORTED: ERROR WHILE COMMUNICATING \nWITH TEST SYSTEM %d   %X", box + 1, error),
             fmt::sprintf("*** ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d   %X\n", box + 1, error));
    return error;
}

bool TestBoxChain::ReadStatuses(std::vector<unsigned>& statuses)
{
    statuses.assign(static_cast<std::size_t>(BoxCount()), 0);
    return ForEachBox([&](int box) { return ReadStatus(box, statuses[box]) == 0; });
}

bool TestBoxChain::Stabilize(unsigned mask, unsigned threshold, bool signalOn, Clock::duration patience,
                             const std::function<bool()>& aborted)
{
    if (signalOn)
        Status("Test Oscillator Stabilizing, \nPlease Wait...");
    const auto deadline = Clock::Now() + patience;
    return ForEachBox([&](int box) {
        const int number = box + 1;
        std::optional<unsigned> previous;
        while (true) {
            if (aborted && aborted())
                return false;
            unsigned status = 0;
            if (ReadStatus(box, status) != 0)
                return false;
            const bool steady =
                previous && (*previous & mask) == (status & mask) && (*previous & 0x40) == 0 && (status & 0x40) == 0;
            if (steady) {
                if (signalOn && (status & mask) == 0 && (status & 0x0C) != 0) {
                    Fail(fmt::sprintf("TEST ABORTED: TEST OSCILLATOR %d IS OUTSIDE VALID LIMITS", number),
                         fmt::sprintf("*** TEST OSCILLATOR %d IS OUTSIDE VALID LIMITS\n", number));
                    return false;
                }
                if ((status & mask) <= threshold)
                    return true;
            }
            previous = status;
            if (Clock::Now() > deadline) {
                if (signalOn)
                    Fail(fmt::sprintf("TEST ABORTED: TEST OSCILLATOR %d UNABLE TO STABILIZE, REQUIRES ADJUSTMENT",
                                      number),
                         fmt::sprintf("*** TEST OSCILLATOR %d UNABLE TO STABILIZE, REQUIRES ADJUSTMENT\n", number));
                else
                    Fail(fmt::sprintf("TEST ABORTED: TIMEOUT WHILE WAITING FOR TEST SYSTEM %d STATUS OK", number),
                         fmt::sprintf("*** TIMEOUT WHILE WAITING FOR TEST SYSTEM %d STATUS OK\n", number));
                return false;
            }
            Clock::Sleep(100ms);
        }
    });
}

bool TestBoxChain::Trigger()
{
    if (BoxCount() > 1 && !ClearAllPassThrough()) {
        Fail("ERROR WHILE SETTING TEST SYSTEM(S) TO NOT PASS THROUGH MODE",
             "*** ERROR WHILE SETTING TEST SYSTEM(S) TO NOT PASS THROUGH MODE\n");
        return false;
    }
    if (SendCommand("*TRG\r") != 0) {
        Fail("TEST ABORTED: TEST SYSTEM 1 TRIGGER ERROR", "*** TEST SYSTEM 1 TRIGGER ERROR\n");
        return false;
    }
    return true;
}

void TestBoxChain::SetProductionMode()
{
    if (!m_inUse)
        return;
    if (m_line && !m_boxes.empty()) {
        if (BoxCount() > 1) {
            // However the run left the chain, each PASS 0 brings the reach one box nearer.
            for (int i = 0; i < 10; ++i) {
                Write("PASS 0\r");
                Clock::Sleep(kShortWait);
            }
            m_addressed = 0;
        }
        for (int box = 0; box < BoxCount(); ++box) {
            m_addressed = box;
            const int number = box + 1;
            std::string prod;
            if (const int error = SetParameter("PROD 1\r", "PROD?\r", prod); error != 0)
                Fail(fmt::sprintf("ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d  %X", number, error),
                     fmt::sprintf("*** ERROR WHILE COMMUNICATING WITH TEST SYSTEM %d  %X\n", number, error));
            else if (m_rackMount && HexOf(prod) != 1)
                Fail(fmt::sprintf("UNABLE TO SET TEST SYSTEM %d TO PRODUCTION MODE", number),
                     fmt::sprintf("*** UNABLE TO SET TEST SYSTEM %d TO PRODUCTION MODE\n", number));
            if (AtLeast(box, 1.3)) {
                std::string id;
                if (SetParameter("IDEN 0FF\r", "IDEN?\r", id) != 0 || !StartsWith(id, "FF"))
                    Fail(fmt::sprintf("UNABLE TO SET TEST SYSTEM %d ID TO FF", number),
                         fmt::sprintf("*** UNABLE TO SET TEST SYSTEM %d ID TO FF\n", number));
            }
            // Every box passes on in production mode, the last one too.
            if (!Write("PASS 1\r"))
                Fail(fmt::sprintf("TEST ABORTED: COMMUNICATION ERROR WHILE SETTING TEST SYSTEM %d PASS THROUGH MODE",
                                  number),
                     fmt::sprintf("*** COMMUNICATION ERROR WHILE SETTING TEST SYSTEM %d PASS THROUGH MODE\n", number));
            Clock::Sleep(kShortWait);
        }
    }
    m_inUse = false;
    Close();
}
