#include "sim/serial/serial_boxes.h"

#include <fmt/printf.h>

namespace sim {

namespace {

constexpr std::string_view kPoll = ">01RCD06A\r";

} // namespace

CounterBox::CounterBox(Options options) : m_options(options), m_depth(options.startDepth)
{
    Start();
}

CounterBox::~CounterBox()
{
    Stop();
}

void CounterBox::SetSilent(bool silent)
{
    const std::lock_guard lock(m_mutex);
    m_silent = silent;
}

std::vector<std::string> CounterBox::Polls() const
{
    const std::lock_guard lock(m_mutex);
    return m_polls;
}

double CounterBox::LastDepth() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastDepth;
}

std::string CounterBox::Reply(double depth, char terminator)
{
    const std::string body = fmt::sprintf("CT %.2f", depth);
    unsigned sum = 0;
    for (const char c : body)
        sum += static_cast<unsigned char>(c);
    return fmt::sprintf("A%s%02X%c", body, sum % 256, terminator);
}

// A poll is whatever came up to a carriage return.
void CounterBox::Received(std::string_view bytes)
{
    for (const char c : bytes) {
        m_pending += c;
        if (c != '\r')
            continue;
        const std::lock_guard lock(m_mutex);
        m_polls.push_back(std::exchange(m_pending, {}));
        if (m_polls.back() == kPoll && !m_silent)
            m_answerAt = Clock::Now() + m_options.delay;
    }
}

void CounterBox::Tick()
{
    if (!m_answerAt || Clock::Now() < *m_answerAt)
        return;
    m_answerAt.reset();
    double depth;
    {
        const std::lock_guard lock(m_mutex);
        depth = m_lastDepth = m_depth;
        m_depth += m_options.depthPerPoll;
    }
    Send(Reply(depth, m_options.terminator));
}

AlarmBox::AlarmBox(Clock::duration patience) : m_patience(patience), m_lastBeat(Clock::Now())
{
    Start();
}

AlarmBox::~AlarmBox()
{
    Stop();
}

int AlarmBox::Heartbeats() const
{
    const std::lock_guard lock(m_mutex);
    return m_heartbeats;
}

bool AlarmBox::IsSounding() const
{
    const std::lock_guard lock(m_mutex);
    return m_sounding;
}

int AlarmBox::Alarms() const
{
    const std::lock_guard lock(m_mutex);
    return m_alarms;
}

std::string AlarmBox::Others() const
{
    const std::lock_guard lock(m_mutex);
    return m_others;
}

void AlarmBox::Received(std::string_view bytes)
{
    const std::lock_guard lock(m_mutex);
    for (const char c : bytes) {
        if (c != 'T') {
            m_others += c;
            continue;
        }
        ++m_heartbeats;
        m_lastBeat = Clock::Now();
        m_sounding = false;
    }
}

void AlarmBox::Tick()
{
    const std::lock_guard lock(m_mutex);
    if (!m_sounding && Clock::Now() - m_lastBeat > m_patience) {
        m_sounding = true;
        ++m_alarms;
    }
}

ByteListener::ByteListener()
{
    Start();
}

ByteListener::~ByteListener()
{
    Stop();
}

std::string ByteListener::Bytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_bytes;
}

std::vector<Clock::WallTime> ByteListener::Times() const
{
    const std::lock_guard lock(m_mutex);
    return m_times;
}

void ByteListener::Received(std::string_view bytes)
{
    const Clock::WallTime now = Clock::Wall();
    const std::lock_guard lock(m_mutex);
    m_bytes += bytes;
    m_times.insert(m_times.end(), bytes.size(), now);
}

} // namespace sim
