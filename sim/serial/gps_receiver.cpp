#include "sim/serial/gps_receiver.h"

#include <fmt/printf.h>

#include <cmath>

namespace sim {

namespace {

struct UtcFields {
    std::tm date{};
    int hundredths = 0;
};

UtcFields Utc(Clock::WallTime time)
{
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const std::time_t whole = std::chrono::system_clock::to_time_t(seconds);
    UtcFields fields;
    gmtime_r(&whole, &fields.date);
    fields.hundredths = static_cast<int>((time - seconds) / 10ms);
    return fields;
}

// ddmm.mmmm and the hemisphere.
std::string Angle(double degrees, int width, char positive, char negative)
{
    const double magnitude = std::abs(degrees);
    const int whole = static_cast<int>(magnitude);
    const double minutes = (magnitude - whole) * 60;
    return fmt::sprintf("%0*d%07.4f,%c", width, whole, minutes, degrees < 0 ? negative : positive);
}

} // namespace

GpsReceiver::GpsReceiver(Options options)
    : m_options(std::move(options)), m_random(m_options.seed), m_latitude(m_options.latitude),
      m_longitude(m_options.longitude), m_next(Clock::Wall())
{
    Start();
}

GpsReceiver::~GpsReceiver()
{
    Stop();
}

void GpsReceiver::SetSilent(bool silent)
{
    const std::lock_guard lock(m_mutex);
    m_silent = silent;
}

void GpsReceiver::SendOverlong(std::size_t length)
{
    std::string line(length, 'X');
    for (std::size_t i = 0; i < length; ++i)
        line[i] = static_cast<char>('A' + i % 26);
    Send(line + "\r\n");
}

std::vector<GpsReceiver::Sent> GpsReceiver::History() const
{
    const std::lock_guard lock(m_mutex);
    return m_history;
}

std::optional<GpsReceiver::Sent> GpsReceiver::NearestTo(Clock::WallTime time) const
{
    const std::lock_guard lock(m_mutex);
    std::optional<Sent> nearest;
    for (const Sent& sent : m_history)
        if (!nearest || std::chrono::abs(sent.time - time) <= std::chrono::abs(nearest->time - time))
            nearest = sent;
    return nearest;
}

std::string GpsReceiver::Sentence(Kind kind, Clock::WallTime time)
{
    const UtcFields utc = Utc(time);
    const std::string clock =
        fmt::sprintf("%02d%02d%02d.%02d", utc.date.tm_hour, utc.date.tm_min, utc.date.tm_sec, utc.hundredths);
    const std::string position = Angle(m_latitude, 2, 'N', 'S') + "," + Angle(m_longitude, 3, 'E', 'W');
    switch (kind) {
    case Kind::Gga: return NmeaSentence(fmt::sprintf("GPGGA,%s,%s,1,09,0.9,82.4,M,49.5,M,,", clock, position));
    case Kind::Rmc:
        return NmeaSentence(fmt::sprintf("GPRMC,%s,A,%s,000.0,000.0,%02d%02d%02d,,", clock, position, utc.date.tm_mday,
                                         utc.date.tm_mon + 1, utc.date.tm_year % 100));
    case Kind::Zda:
        return NmeaSentence(fmt::sprintf("GPZDA,%s,%02d,%02d,%04d,00,00", clock, utc.date.tm_mday, utc.date.tm_mon + 1,
                                         utc.date.tm_year + 1900));
    case Kind::Gll: return NmeaSentence(fmt::sprintf("GPGLL,%s,%s,A", position, clock));
    }
    return {};
}

void GpsReceiver::Tick()
{
    const Clock::WallTime now = Clock::Wall();
    if (now < m_next)
        return;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / m_options.rate));
    // A receiver that fell behind sends the fix that is due, not the ones it missed.
    m_next = std::max(m_next + period, now);

    m_latitude += m_wander(m_random);
    m_longitude += m_wander(m_random);
    const Kind kind = m_options.kinds[m_nextKind++ % m_options.kinds.size()];
    {
        const std::lock_guard lock(m_mutex);
        if (m_silent)
            return;
    }
    const Clock::WallTime stamp = Clock::Wall();
    std::string sentence = Sentence(kind, stamp);
    Send(sentence);
    const std::lock_guard lock(m_mutex);
    m_history.push_back({stamp, std::move(sentence)});
}

} // namespace sim
