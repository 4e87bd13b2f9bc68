#pragma once

#include <atomic>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>

class LiveParams;
class PilotCommands;
class ShotState;
struct PilotStore;

// Turns the pilot that came after a trigger into the one the boards correlate with, and sends it back: with a
// random source the sum of the wacker channels, each made a spike train when the spikes are on; then the acquisition
// pilot filters. Runs once per shot.
class PilotThread {
public:
    PilotThread(LiveParams& params, PilotStore& pilot, ShotState& state, PilotCommands& commands)
        : m_params(params), m_pilot(pilot), m_state(state), m_commands(commands)
    {}
    ~PilotThread() { Stop(); }

    // False while one runs, and after Stop.
    [[nodiscard]] bool Start();
    // For good: no pilot is sent any more.
    void Stop();

    // What Start runs; true when the pilot went out.
    [[nodiscard]] bool Run(std::stop_token stop = {});
    // The pilot as it would go out, built in the store.
    void BuildPilot();

private:
    LiveParams& m_params;
    PilotStore& m_pilot;
    ShotState& m_state;
    PilotCommands& m_commands;
    std::atomic<bool> m_running = false;
    // Start comes from the shot data port's thread, Stop from the survey's: the handle is theirs in turn.
    std::mutex m_threadLock;
    bool m_stopped = false;
    std::jthread m_thread;
};
