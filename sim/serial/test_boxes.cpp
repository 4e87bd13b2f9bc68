#include "sim/serial/test_boxes.h"

#include <fmt/printf.h>

#include <cstdlib>
#include <map>

namespace sim {

namespace {

// The first word of a command and what follows it.
std::pair<std::string, std::string> Split(const std::string& command)
{
    const auto blank = command.find(' ');
    if (blank == std::string::npos)
        return {command, {}};
    return {command.substr(0, blank), command.substr(command.find_first_not_of(' ', blank))};
}

using Box = TestBoxes::Box;

const std::map<std::string, int Box::*> kNumbers{
    {"PROD", &Box::prod},     {"DMOD", &Box::mode},         {"OSCE", &Box::oscillator}, {"FUNC", &Box::function},
    {"DEXT", &Box::external}, {"DSRC", &Box::driveSource},  {"SSRC", &Box::source},     {"TSRC", &Box::testSource},
    {"DPOL", &Box::polarity}, {"EDRV", &Box::externalDrive}};
const std::map<std::string, std::string Box::*> kTexts{
    {"FREQ", &Box::frequency}, {"AMPL", &Box::amplitude}, {"PWID", &Box::width}, {"PDEL", &Box::delay}};

} // namespace

TestBoxes::TestBoxes(Options options)
    : m_options(std::move(options)), m_boxes(static_cast<std::size_t>(m_options.boxes))
{
    Start();
}

TestBoxes::~TestBoxes()
{
    Stop();
}

void TestBoxes::SetFault(Fault fault)
{
    const std::lock_guard lock(m_mutex);
    m_fault = fault;
}

TestBoxes::Box TestBoxes::State(int box) const
{
    const std::lock_guard lock(m_mutex);
    return m_boxes.at(static_cast<std::size_t>(box));
}

void TestBoxes::OnTrigger(std::function<void()> trigger)
{
    const std::lock_guard lock(m_mutex);
    m_trigger = std::move(trigger);
}

void TestBoxes::OnSpreadChange(std::function<void(std::vector<std::string>)> change)
{
    const std::lock_guard lock(m_mutex);
    m_spreadChange = std::move(change);
}

std::vector<std::string> TestBoxes::SpreadCommands(const std::vector<Box>& boxes, int groupsPerBox, double outputOhms)
{
    std::vector<std::string> commands;
    for (int k = 0; k < std::ssize(boxes); ++k) {
        const Box& box = boxes[static_cast<std::size_t>(k)];
        const int first = k * groupsPerBox * 12 + 1;
        const int last = first + groupsPerBox * 12 - 1;
        if (box.prod != 0) {
            commands.push_back(fmt::sprintf("box %d %d all earth", first, last));
            continue;
        }
        commands.push_back(fmt::sprintf("box %d %d all quiet", first, last));
        // A box that takes its drive from outside drives the first box's signal, while that box shares it.
        const Box& source = box.driveSource == 0 && boxes.front().external == 1 ? boxes.front() : box;
        std::string signal;
        if (source.function == 1)
            signal = fmt::sprintf("pulse %g %g %g", std::atof(source.amplitude.c_str()),
                                  std::atof(source.width.c_str()), std::atof(source.delay.c_str()));
        else if (source.oscillator == 1)
            signal =
                fmt::sprintf("sine %g %g", std::atof(source.amplitude.c_str()), std::atof(source.frequency.c_str()));
        else
            continue;
        if (box.mode == 1)
            signal += " common";
        signal += fmt::sprintf(" stage %d %g", k + 1, outputOhms);
        for (int g = 0; g < groupsPerBox; ++g) {
            const bool odd = (box.drive >> (2 * g) & 1U) != 0;
            const bool even = (box.drive >> (2 * g + 1) & 1U) != 0;
            if (!odd && !even)
                continue;
            const int from = first + g * 12;
            commands.push_back(fmt::sprintf("box %d %d %s %s", from, from + 11,
                                            odd && even ? "all"
                                            : odd       ? "odd"
                                                        : "even",
                                            signal));
        }
    }
    return commands;
}

void TestBoxes::Received(std::string_view bytes)
{
    if (LineRate() != m_options.baudRate) {
        m_pending.clear();
        return;
    }
    for (const char byte : bytes) {
        if (byte != '\r') {
            if (byte != '\n')
                m_pending += byte;
            continue;
        }
        const std::string command = std::move(m_pending);
        m_pending.clear();
        if (!command.empty())
            Command(command);
    }
}

int TestBoxes::Reached() const
{
    for (std::size_t k = 0; k < m_boxes.size(); ++k)
        if (!m_boxes[k].pass)
            return static_cast<int>(k);
    return -1;
}

unsigned TestBoxes::Status(const Box& box, Clock::time_point now) const
{
    unsigned status = 0;
    if (now < box.busyUntil)
        status |= 0x40;
    if (now < box.triggeredUntil)
        status |= 0x10;
    if (box.rejected)
        status |= 0x10080;
    if (box.oscillator == 1) {
        if (m_fault == Fault::NeverSettles || now < box.driftUntil)
            status |= 0x03;
        else if (now < box.settledAt) {
            // Off by 3 at first, then 2 and 1, as the oscillator warms up.
            const auto left = box.settledAt - now;
            status |= left * 3 > m_options.settling * 2 ? 3U : left * 3 > m_options.settling ? 2U : 1U;
        }
    }
    return status;
}

void TestBoxes::Reply(const std::string& text)
{
    Send(text + "\r\n");
}

void TestBoxes::Command(const std::string& command)
{
    Obey(command);
    std::unique_lock lock(m_mutex);
    std::vector<std::string> spread = SpreadCommands(m_boxes, m_options.rackMount ? 11 : 5, m_options.outputOhms);
    if (spread == m_spread || !m_spreadChange)
        return;
    m_spread = spread;
    const auto change = m_spreadChange;
    lock.unlock();
    change(std::move(spread));
}

void TestBoxes::Obey(const std::string& command)
{
    std::unique_lock lock(m_mutex);
    if (m_fault == Fault::Silent)
        return;
    const auto [word, value] = Split(command);
    const auto now = Clock::Now();

    // "PASS 0" is taken by the box that passes to one that does not: each steps the reach back by one box.
    if (word == "PASS" && value == "0") {
        const int reached = Reached();
        const int passing = (reached < 0 ? static_cast<int>(m_boxes.size()) : reached) - 1;
        if (passing >= 0)
            m_boxes[static_cast<std::size_t>(passing)].pass = false;
        return;
    }
    const int reached = Reached();
    if (reached < 0)
        return; // the last box passes on to nothing
    Box& box = m_boxes[static_cast<std::size_t>(reached)];
    const bool first = reached == 0;

    const auto reply = [&](const std::string& text) {
        // A status word may change from one poll to the next anyway: only the other replies disagree.
        if (m_fault == Fault::Inconsistent && word != "STAT?")
            Reply(fmt::sprintf("%s#%d", text, ++m_replies));
        else
            Reply(text);
    };
    const auto set = [&](auto& member) {
        if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::string>)
            member = value;
        else
            member = static_cast<std::decay_t<decltype(member)>>(std::strtol(value.c_str(), nullptr, 16));
        box.busyUntil = now + m_options.busy;
    };
    const auto oscillatorChanged = [&] { box.settledAt = now + m_options.settling; };

    if (word == "VE") {
        reply("TESTBOX " + m_options.version);
    } else if (word == "IDEN") {
        set(box.id);
    } else if (word == "IDEN?") {
        reply(fmt::sprintf("%02X", box.id));
    } else if (word == "PASS") {
        box.pass = true;
    } else if (word == "HCFG?") {
        const unsigned groups = m_options.rackMount ? 0x7FFU : 0x1FU;
        reply(fmt::sprintf("%X", groups | (m_options.rackMount ? 0x800U : 0U)));
    } else if (word == "STAT?") {
        reply(fmt::sprintf("%X", Status(box, now)));
    } else if (word == "*TRG") {
        if (!first)
            return;
        // Every box of the chain hears the trigger line.
        for (Box& each : m_boxes) {
            each.triggeredUntil = now + 1s;
            if (m_fault == Fault::Drifts && each.oscillator == 1)
                each.driftUntil = now + m_options.driftFor;
        }
        auto trigger = m_trigger;
        lock.unlock();
        if (trigger)
            trigger();
        return;
    } else if (word.back() != '?') {
        box.rejected = m_fault == Fault::RefusesTestSource && word == "TSRC";
        if (box.rejected)
            return;
        if (word == "CDRV") {
            set(box.drive);
        } else if (const auto number = kNumbers.find(word); number != kNumbers.end()) {
            set(box.*number->second);
            if (word == "OSCE" || word == "FUNC")
                oscillatorChanged();
        } else if (const auto text = kTexts.find(word); text != kTexts.end()) {
            set(box.*text->second);
            oscillatorChanged();
        }
    } else {
        const std::string name = word.substr(0, word.size() - 1);
        if (name == "CDRV")
            reply(fmt::sprintf("%X", box.drive));
        else if (name == "OUTZ")
            reply(fmt::sprintf("%.1f", m_options.outputOhms));
        else if (const auto number = kNumbers.find(name); number != kNumbers.end())
            reply(std::to_string(box.*number->second));
        else if (const auto text = kTexts.find(name); text != kTexts.end())
            reply(box.*text->second);
    }
}

} // namespace sim
