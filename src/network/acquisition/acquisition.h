#pragma once

// The road of a shot, from arming the boards to a finished record in the pool: the shot data port of every line, the
// worker that decides when a shot is complete, its assembly into a data element, and the routing of that element to
// saving and the windows. The application owns one and hands out a reference.
//
//     Acquisition acquisition({driver, config, params, pool, windows, media, peripherals});
//     acquisition.Start();             // after the board check and the upload
//     acquisition.Arm(true);
//     ...
//     acquisition.Stop();              // before the driver goes

#include "network/acquisition/setup/acq_param_commands.h"

#include <functional>
#include <memory>

class CInitInfo;
class CSlaveDriver;
class DataElementPool;
class LiveParams;
class NoiseMonitorDriver;
class RecordSink;
class ShotPeripherals;
class ShotState;
class WindowMailboxes;

// What the acquisition works with. Everything has to outlive it.
struct AcquisitionLinks {
    CSlaveDriver& driver;
    CInitInfo& config;
    LiveParams& params;
    DataElementPool& pool;
    WindowMailboxes& windows;
    RecordSink& saver;
    ShotPeripherals& peripherals;
};

class Acquisition {
public:
    explicit Acquisition(const AcquisitionLinks& links);
    Acquisition(const Acquisition&) = delete;
    Acquisition& operator=(const Acquisition&) = delete;
    ~Acquisition();

    // After the driver has found and loaded the boards: the transfer stores, the shot and noise data threads and the
    // shot worker. False after a message to the operator.
    [[nodiscard]] bool Start();
    // Ends the threads; a shot under way is dropped. Also done by the destructor.
    void Stop();

    // Any thread. `busy` as for AcqParamCommands::Arm. Arming puts the noise monitor into its acquiring state, and
    // counts every board as not yet ready for the trigger.
    [[nodiscard]] bool Arm(bool arm, bool* busy = nullptr);
    [[nodiscard]] bool ManualTrigger() { return m_commands.ManualTrigger(); }
    // Every other ACQPARAM command.
    AcqParamCommands& Commands() { return m_commands; }

    // Whether every board has said it is ready for the next trigger, and other flags of the shot under way.
    const ShotState& State() const;
    // The controller is collecting a shot, or assembling and routing it. Any thread.
    bool IsProcessingShot() const;
    NoiseMonitorDriver& NoiseMonitor();

    // The survey's data windows come and go with it; so does the noise monitor's watch over the acquiring state.
    [[nodiscard]] bool StartNoiseWorker();
    void StopNoiseWorker();
    // Ends the pilot thread for good, as when the survey closes.
    void StopPilot();

    // The data element of the last shot taken, -1 before the first. Any thread.
    int LastShotElement() const;

    // The saver's count of records saved while the boards are calibrated every so many saves.
    void CountCalibrationSave();

    // The survey document's part in a shot that is being stacked: how it lets go of its current record, when the
    // boards start a new stack and when the only shot of a stack is undone. Called on a receive thread with the
    // element that is current then; by the time the survey acts, a later shot may have become current instead.
    void SetOnNewStack(std::function<void(int element)> clearCurrentElement);

private:
    struct Parts;

    AcquisitionLinks m_links;
    AcqParamCommands m_commands;
    std::unique_ptr<Parts> m_parts;
};
