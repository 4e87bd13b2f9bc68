#pragma once

#include "network/acquisition/shot_port/transfer_store.h"

#include <optional>

class CInitInfo;
class CParams;
class CSeisData;
class LiveParams;
class ShotState;
struct PilotStore;

// The fixed part of a board's header record that the record takes.
struct UnitHeader {
    int traces = 0;
    int acquisitionLength = 0; // samples
    int samplesPerTrace = 0;
    float sampleRate = 0; // samples a second
    int delayMs = 0;
    float skewSeconds = 0;
};

// One trace's header, after the fixed part.
struct UnitTraceHeader {
    int stackCount = 0;
    int channelIndex = 0; // through the whole system, from 0
    float scale = 0;      // millivolts per count
};

// What the assembly works with.
struct AssemblyInput {
    int fileNumber = 0;
    int units = 0;
    float secondsSincePreviousShot = 0;
    TransferStore& store;
    ShotState& state;
    const CParams& params; // the snapshot that the shot is made with
    const CInitInfo& config;
    LiveParams& liveParams; // takes the noise suppression graph of the shot
};

// Reads every board's part of a shot into the record: header, lists and samples, in board order, or with channel
// mapping on in the order of the mapped channel numbers; then sets the header up from the parameters, refreshes the
// noise suppression graph from the raw traces and runs the acquisition processing. The record's
// lock is held throughout. False when no board had anything, or a board's part cannot be trusted; the survey log
// says which.
[[nodiscard]] bool AssembleShotFromUnitFiles(CSeisData& record, const AssemblyInput& input);

// The header of a new record from the shot's own values and the parameter set. Consumes the one-shot requests of the
// parameters: the noise test and the new SEG-Y reel; advances the crosswell counters.
void SetUpNewShotHeader(CSeisData& record, int fileNumber, const UnitHeader& unit, const CParams& params,
                        const CInitInfo& config);

// What the controller does to a new record once the boards' traces are in: the acquisition script when one is in use,
// else the quality check's spiking and correlation; then the pilot trace is made symmetric when the correlation says
// so. Takes no lock.
void ProcessNewShot(CSeisData& record, const CParams& params);

// Reads a header record; nothing when it is too short for its fixed part.
std::optional<UnitHeader> ReadUnitHeader(ByteSpan header);
