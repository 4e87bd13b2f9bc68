#pragma once

#include "network/acquisition/shot_port/shot_state.h"
#include "network/acquisition/shot_port/transfer_store.h"
#include "network/protocol/vq_packet.h"

#include <functional>

class CInitInfo;
class LayerLog;
class LiveParams;
class NoiseMonitorDriver;
struct PilotStore;

// What the shot data port asks others to do. Each is called on a port thread, so none may wait for the boards.
struct ShotPortActions {
    std::function<void()> enableMasterTriggerOut; // every board is ready for the next trigger
    std::function<void()> startPilotThread;       // the whole pilot is in
    std::function<void()> newStack;               // a trigger begins a new stack in the controller's memory
    std::function<void()> restartSelfTrigger;
};

// Takes the packets that the boards send on their lines' shot data port after a trigger: trigger events, the record
// header, the samples, the mute and overdriven lists, the status, and the pilot. One thread for each line calls it.
class ShotDataPort {
public:
    ShotDataPort(const CInitInfo& config, LiveParams& params, ShotState& state, TransferStore& store, PilotStore& pilot,
                 NoiseMonitorDriver& noise, const LayerLog& log, ShotPortActions actions);

    void OnPacket(const BoardPacket& packet);

private:
    struct Source {
        int line;
        int board;       // on its line, from 0
        int unit;        // the data board, from 0; -1 for a board without channels
        int systemBoard; // all boards of the system, repeaters included
        int channels;
    };
    std::optional<Source> Identify(const BoardPacket& packet) const;

    void OnData(const Source& from, const Transfer& transfer);
    void OnHeader(const Source& from, const Transfer& transfer);
    void OnLists(const Source& from, const Transfer& transfer);
    void OnStatus(const Source& from, const Transfer& transfer);
    void OnTriggerEnable(const Source& from);
    void OnBoardTriggered(const Source& from, const Transfer& transfer);
    void OnAborted(const Source& from);
    void OnPilotData(const Transfer& transfer);
    void OnResuming(const Source& from);
    void OnWackerData(const Transfer& transfer);
    bool OutsidePilotBuffer(const Transfer& transfer) const;

    const CInitInfo& m_config;
    LiveParams& m_params;
    ShotState& m_state;
    TransferStore& m_store;
    PilotStore& m_pilot;
    NoiseMonitorDriver& m_noise;
    const LayerLog& m_log;
    ShotPortActions m_actions;
};

// True when two times of day lie within a second of each other, across midnight too.
bool IsSameShotTime(float a, float b);
float SecondsOfDay(const LocalTime& time);
