#pragma once

#include "core/operator/frame_messages.h"
#include "platform/sound_output.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

// The sounds that tell the operator what the controller does: a loop while a shot is acquired or sent, a beep when
// one is received, and the alarm, after which the loop that it interrupted goes on. One thread plays them, one after
// the other, in short parts, so that a loop stops at once and the program never waits for a sound to end.
class FrameSounds {
public:
    static constexpr std::chrono::milliseconds kAlarmPause{1500}; // after an alarm, before the next can sound
    static constexpr const char* kAlarmFile = "Alarm.wav";
    static constexpr const char* kSweepFile = "sweep.wav";
    static constexpr const char* kSendFile = "send.wav";

    // The wave files are read from `folder`; `device` is the sound output.
    FrameSounds(const std::filesystem::path& folder, std::string device);
    FrameSounds(const FrameSounds&) = delete;
    FrameSounds& operator=(const FrameSounds&) = delete;
    // Stops what plays, and waits for the thread.
    ~FrameSounds();

    // The sound command; false when the sound could not be started. With `beepOnly`, or without an output for the
    // wave files, every command but the stop beeps instead.
    bool Command(SoundCommand command, bool beepOnly);

    bool HasWaveDevice() const { return m_hasDevice; }
    bool IsLooping() const { return m_loop.load() != Loop::None; }
    void StopLoop();

    // The beeps of a command, as tones.
    static std::vector<PcmSound> Beeps(SoundCommand command);

private:
    enum class Loop { None, Sweep, Send };

    void Run(std::stop_token stop);
    // Plays to the end unless the stop is asked for.
    void PlayWhole(const PcmSound& sound, const std::stop_token& stop);
    void Queue(std::vector<PcmSound> beeps);

    SoundOutput m_output;
    const bool m_hasDevice;
    std::optional<PcmSound> m_alarm;
    std::optional<PcmSound> m_sweep;
    std::optional<PcmSound> m_send;

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::atomic<Loop> m_loop{Loop::None};
    std::atomic<bool> m_alarmBusy{false}; // from the alarm's start to the end of the pause after it
    bool m_alarmPending = false;
    std::deque<PcmSound> m_beeps;
    std::jthread m_thread;
};
