#include "survey/frame/frame_sounds.h"

#include "core/operator/messages.h"
#include "platform/process.h"

namespace {

// A part of a sound short enough that a stop is heard at once.
constexpr std::chrono::milliseconds kPart{50};
// Beeps waiting beyond these are dropped: the operator learns nothing more from them.
constexpr std::size_t kMaxQueuedBeeps = 12;

std::size_t PartFrames(const PcmSound& sound)
{
    return static_cast<std::size_t>(sound.rate) * static_cast<std::size_t>(kPart.count()) / 1000;
}

} // namespace

std::vector<PcmSound> FrameSounds::Beeps(SoundCommand command)
{
    struct Beep {
        int hz;
        int ms;
    };
    std::vector<Beep> beeps;
    switch (command) {
    case SoundCommand::Alarm: beeps = {{2331, 100}, {4331, 100}, {2331, 100}, {4331, 100}, {2331, 100}}; break;
    case SoundCommand::LoopSweep: beeps = {{3331, 100}}; break;
    case SoundCommand::LoopSend: beeps = {{2331, 100}}; break;
    case SoundCommand::ShotReceived: beeps = {{1331, 500}}; break;
    case SoundCommand::StopLoop: break;
    }
    std::vector<PcmSound> tones;
    for (const Beep& beep : beeps)
        tones.push_back(MakeTone(beep.hz, beep.ms));
    return tones;
}

FrameSounds::FrameSounds(const std::filesystem::path& folder, std::string device)
    : m_output(device), m_hasDevice(SoundOutput::Exists(device)), m_alarm(ReadWaveFile(folder / kAlarmFile)),
      m_sweep(ReadWaveFile(folder / kSweepFile)), m_send(ReadWaveFile(folder / kSendFile)),
      m_thread([this](std::stop_token stop) { Run(std::move(stop)); })
{}

FrameSounds::~FrameSounds()
{
    m_thread.request_stop();
    m_wake.notify_all();
    m_thread.join();
    if (m_alarmBusy.exchange(false))
        SetAlarmSoundBusy(false);
}

bool FrameSounds::Command(SoundCommand command, bool beepOnly)
{
    if (beepOnly || !m_hasDevice) {
        Queue(Beeps(command));
        return true;
    }
    switch (command) {
    case SoundCommand::StopLoop: StopLoop(); return true;
    case SoundCommand::Alarm: {
        if (!m_alarm || m_alarmBusy.exchange(true))
            return false;
        SetAlarmSoundBusy(true);
        const std::scoped_lock lock(m_mutex);
        m_alarmPending = true;
        break;
    }
    case SoundCommand::LoopSweep:
    case SoundCommand::LoopSend: {
        const Loop loop = command == SoundCommand::LoopSweep ? Loop::Sweep : Loop::Send;
        if (!(loop == Loop::Sweep ? m_sweep : m_send)) {
            if (m_loop == loop)
                StopLoop();
            return false;
        }
        m_loop = loop;
        break;
    }
    case SoundCommand::ShotReceived:
        StopLoop();
        Queue(Beeps(command));
        return true;
    }
    m_wake.notify_all();
    return true;
}

void FrameSounds::StopLoop()
{
    m_loop = Loop::None;
    m_wake.notify_all();
}

void FrameSounds::Queue(std::vector<PcmSound> beeps)
{
    {
        const std::scoped_lock lock(m_mutex);
        for (PcmSound& beep : beeps)
            if (m_beeps.size() < kMaxQueuedBeeps)
                m_beeps.push_back(std::move(beep));
    }
    m_wake.notify_all();
}

void FrameSounds::PlayWhole(const PcmSound& sound, const std::stop_token& stop)
{
    const std::size_t part = PartFrames(sound);
    std::size_t offset = 0;
    while (!stop.stop_requested()) {
        const std::size_t played = m_output.Play(sound, offset, part);
        if (played == 0)
            return;
        offset += played;
    }
}

void FrameSounds::Run(std::stop_token stop)
{
    SetUpThread("sounds");
    Loop playing = Loop::None;
    std::size_t loopOffset = 0;
    std::optional<std::chrono::steady_clock::time_point> pauseEnds;
    while (!stop.stop_requested()) {
        bool alarm = false;
        std::optional<PcmSound> beep;
        {
            std::unique_lock lock(m_mutex);
            const auto ready = [&] { return m_alarmPending || !m_beeps.empty() || m_loop.load() != Loop::None; };
            if (!ready()) {
                // With nothing to play, what was written is heard to its end.
                lock.unlock();
                m_output.Drain();
                lock.lock();
                if (pauseEnds)
                    m_wake.wait_until(lock, stop, *pauseEnds, ready);
                else
                    m_wake.wait(lock, stop, ready);
            }
            if (pauseEnds && std::chrono::steady_clock::now() >= *pauseEnds) {
                pauseEnds.reset();
                m_alarmBusy = false;
                SetAlarmSoundBusy(false);
            }
            alarm = std::exchange(m_alarmPending, false);
            if (!alarm && !m_beeps.empty()) {
                beep = std::move(m_beeps.front());
                m_beeps.pop_front();
            }
        }
        const Loop wanted = m_loop.load();
        if (playing != Loop::None && wanted != playing) {
            // A loop that is switched off stops at once, without the part that is still buffered.
            m_output.Purge();
            loopOffset = 0;
        }
        playing = wanted;
        if (alarm && m_alarm) {
            PlayWhole(*m_alarm, stop);
            m_output.Drain();
            pauseEnds = std::chrono::steady_clock::now() + kAlarmPause;
            loopOffset = 0; // the loop starts again from its beginning
        } else if (beep) {
            PlayWhole(*beep, stop);
        } else if (playing != Loop::None) {
            const PcmSound& loop = playing == Loop::Sweep ? *m_sweep : *m_send;
            const std::size_t frames = loop.samples.size() / static_cast<std::size_t>(loop.channels);
            const std::size_t played = m_output.Play(loop, loopOffset, PartFrames(loop));
            if (played == 0)
                m_loop.compare_exchange_strong(playing, Loop::None);
            loopOffset = frames == 0 ? 0 : (loopOffset + played) % frames;
        }
    }
    m_output.Purge();
    m_output.Close();
}
