#include "devices/debugger/serial_debugger.h"

#include "core/files/folders.h"
#include "core/operator/messages.h"
#include "core/settings/hidden_modes.h"
#include "core/settings/registry.h"
#include "devices/debugger/test_sentences.h"
#include "devices/serial/serial.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/process.h"

namespace {

constexpr std::string_view kSettingsKey = "SerialAndTriggerDebugger";
constexpr auto kFirstTick = 10s;

std::unique_ptr<CSerial> OpenTestPort(const SerialDebuggerSettings& settings)
{
    auto port = std::make_unique<CSerial>();
    if (port->Setup({.m_nPort = settings.port, .m_nBaudRateNdx = settings.baudRateNdx}) != CSerial::kSetUp)
        PostMessageBox("Unable to initialize communication port for serial string test");
    else if (!port->Open())
        PostMessageBox("Unable to open communication port for serial string test");
    else
        return port;
    return nullptr;
}

File OpenTestLog()
{
    const std::string folder = MakeParamsFilePath(kSurveyParametersFolder);
    std::error_code ignored; // the file then does not open, and the rig runs without its log
    std::filesystem::create_directories(ResolvePath(folder), ignored);
    return File(ResolvePath(MakeFolderFilePath(folder, "SerialStrOutTest.txt")), File::Mode::Create);
}

} // namespace

SerialTestSchedule::SerialTestSchedule(const SerialDebuggerSettings& settings, bool hasPort, unsigned seed)
    : m_settings(settings), m_hasPort(hasPort), m_periodMs(settings.periodMs), m_random(seed),
      m_sentenceIntervalMs(settings.minStringIntervalMs)
{
    if (settings.triggerOut)
        m_periodMs = std::min(m_periodMs, settings.triggerIntervalMs);
    if (settings.serialOut)
        m_periodMs = std::min(m_periodMs, settings.minStringIntervalMs);
    m_periodMs = std::max(m_periodMs, 1);
}

int SerialTestSchedule::Steps(int intervalMs) const
{
    return std::max(static_cast<int>(std::lround(static_cast<double>(intervalMs) / m_periodMs)), 1);
}

// True at the end of the interval.
bool SerialTestSchedule::Advance(int& step, int intervalMs) const
{
    const bool due = step >= Steps(intervalMs);
    step = due ? 1 : step + 1;
    return due;
}

std::string_view SerialTestSchedule::NextSentence()
{
    if (m_settings.bogusStrings)
        return MalformedSentences()[m_sentencesSent % MalformedSentences().size()];
    return SampleSentences()[m_settings.randomStrings ? m_random() % SampleSentences().size() : 0];
}

// To the nearer of the last trigger and the next; negative before it.
double SerialTestSchedule::OffsetToTrigger(double elapsed) const
{
    const int ticksLeft = m_triggerStep > 1 ? Steps(m_settings.triggerIntervalMs) - m_triggerStep + 1 : 0;
    const double untilNext = ticksLeft * (m_periodMs / 1000.0);
    const double sinceLast = elapsed - m_lastTrigger;
    return untilNext <= sinceLast ? -untilNext : sinceLast;
}

SerialTestSchedule::Tick SerialTestSchedule::SerialTestTimerTick(double elapsed)
{
    Tick tick;
    tick.trigger = m_settings.triggerOut && Advance(m_triggerStep, m_settings.triggerIntervalMs);
    tick.sentence = m_hasPort && Advance(m_sentenceStep, m_sentenceIntervalMs);
    if (tick.trigger)
        m_lastTrigger = elapsed;
    if (!tick.sentence) {
        tick.line = tick.trigger ? fmt::sprintf("[ %.3lf, Trigger Only ]\n", elapsed) : "";
        return tick;
    }

    std::string trigger;
    if (tick.trigger)
        trigger = "Trigger , ";
    else if (m_settings.triggerOut)
        trigger = fmt::sprintf("%.3lf, ", OffsetToTrigger(elapsed));
    tick.line = fmt::sprintf("%s, [ %.3lf, %s%u ]\n", NextSentence(), elapsed, trigger, m_sentencesSent);
    ++m_sentencesSent;

    const int shortest = m_settings.minStringIntervalMs;
    m_sentenceIntervalMs =
        std::uniform_int_distribution(shortest, std::max(shortest, m_settings.maxStringIntervalMs))(m_random);
    return tick;
}

void SerialAndTriggerDebugger::ReadSerialAndTriggerDebuggerFromRegistry()
{
    const auto read = []<class T>(std::string_view name, T& setting) {
        int value = setting;
        RegQueryInt(kSettingsKey, name, value);
        setting = static_cast<T>(value);
    };

    int code = 0;
    m_settings = {};
    read("DebugSerialCode", code);
    read("EnableAutoTriggerOutDebugger", m_settings.triggerOut);
    read("EnableAutoSerialOutDebugger", m_settings.serialOut);
    read("LogSerialStringOut", m_settings.logStringsOut);
    read("SerialOutDebuggerPort", m_settings.port);
    read("SerialOutDebuggerBaudRateNdx", m_settings.baudRateNdx);
    read("SerialStringOutAndTriggerDebuggerTimerPeriodInMs", m_settings.periodMs);
    read("TriggerIntervalInMs", m_settings.triggerIntervalMs);
    read("SerialStringOutMinIntervalInMs", m_settings.minStringIntervalMs);
    read("SerialStringOutMaxIntervalInMs", m_settings.maxStringIntervalMs);
    read("SerialStringOutAndTriggerDebuggerFileFlushIntervalInMs", m_settings.flushIntervalMs);
    read("EnableRandomString", m_settings.randomStrings);
    read("AllowBogusStrings", m_settings.bogusStrings);
    read("LogSerialStringIn", m_settings.logStringsIn);

    m_settings.unlocked = IsUnlockCode(UnlockCode::SerialAndTriggerDebugger, code);
    if (!m_settings.unlocked)
        m_settings.triggerOut = m_settings.serialOut = m_settings.logStringsOut = m_settings.logStringsIn = false;
}

void SerialAndTriggerDebugger::StartSerialTestTimer(std::function<void()> trigger)
{
    StopSerialTestTimer();
    if (!m_settings.triggerOut && !m_settings.serialOut)
        return;

    File log = m_settings.logStringsOut ? OpenTestLog() : File();
    auto port = m_settings.serialOut ? OpenTestPort(m_settings) : nullptr;
    SerialTestSchedule schedule(m_settings, port != nullptr, std::random_device()());
    m_timer = std::jthread([this, schedule, trigger = std::move(trigger), log = std::move(log),
                            port = std::move(port)](std::stop_token stop) mutable {
        SetUpThread("serial debugger");
        const auto start = Clock::Now();
        // Ticks that a slow one has overrun are skipped.
        for (auto next = start + kFirstTick; Clock::Sleep(next - Clock::Now(), stop);
             next = std::max(next + schedule.Period(), Clock::Now())) {
            const double elapsed = std::chrono::duration<double>(Clock::Now() - start).count();
            const auto tick = schedule.SerialTestTimerTick(elapsed);
            if (tick.sentence)
                // A test sentence that is not written is missing at the far end, which is what the test shows.
                static_cast<void>(port->Write(tick.line));
            if (tick.trigger) {
                m_lastTriggerTime = elapsed;
                trigger();
            }
            if (log)
                log.Write(tick.line);
        }
    });
}

std::optional<double> SerialAndTriggerDebugger::LastTriggerTime() const
{
    const double time = m_lastTriggerTime;
    return time < 0 ? std::nullopt : std::optional(time);
}
