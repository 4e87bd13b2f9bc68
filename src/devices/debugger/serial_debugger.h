#pragma once

// A rig for testing how strings are matched to shots: it sends sentences out of a spare port, to be looped back into
// the serial input, fires the boards at a fixed interval, and logs when it did which.

#include "platform/clock.h"

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>

struct SerialDebuggerSettings {
    bool unlocked = false; // without the code, the next four stay off
    bool triggerOut = false;
    bool serialOut = false;
    bool logStringsOut = false;
    bool logStringsIn = false;
    bool randomStrings = false;
    bool bogusStrings = false;
    int port = 3; // 0 is COM1
    int baudRateNdx = 12;
    int periodMs = 100;
    int triggerIntervalMs = 10000;
    int minStringIntervalMs = 100;
    int maxStringIntervalMs = 100;
    int flushIntervalMs = 3000; // kept in the settings; the log is written through
};

// What happens at each tick of the rig's timer.
class SerialTestSchedule {
public:
    struct Tick {
        bool sentence = false;
        bool trigger = false;
        std::string line; // empty when neither is due
    };

    SerialTestSchedule(const SerialDebuggerSettings& settings, bool hasPort, unsigned seed);

    std::chrono::milliseconds Period() const { return std::chrono::milliseconds(m_periodMs); }
    // `elapsed` is in seconds since the start.
    Tick SerialTestTimerTick(double elapsed);

private:
    int Steps(int intervalMs) const;
    bool Advance(int& step, int intervalMs) const;
    std::string_view NextSentence();
    double OffsetToTrigger(double elapsed) const;

    const SerialDebuggerSettings m_settings;
    const bool m_hasPort;
    int m_periodMs;
    std::mt19937 m_random;
    int m_triggerStep = 0;
    int m_sentenceStep = 0;
    int m_sentenceIntervalMs;
    unsigned m_sentencesSent = 0;
    double m_lastTrigger = 0;
};

// For the GUI thread, but for LastTriggerTime.
class SerialAndTriggerDebugger {
public:
    // Stores the defaults of what is missing.
    void ReadSerialAndTriggerDebuggerFromRegistry();
    const SerialDebuggerSettings& GetSettings() const { return m_settings; }

    // Does nothing unless the triggers or the sentences are switched on. The action runs on the rig's own thread.
    void StartSerialTestTimer(std::function<void()> trigger);
    void StopSerialTestTimer() { m_timer = {}; }

    // In seconds since the start; nothing before the first.
    std::optional<double> LastTriggerTime() const;

private:
    SerialDebuggerSettings m_settings;
    std::atomic<double> m_lastTriggerTime = -1;
    std::jthread m_timer;
};
