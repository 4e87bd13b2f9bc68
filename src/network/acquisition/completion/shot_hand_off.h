#pragma once

#include "model/record/data_element_pool.h"

#include <atomic>
#include <functional>
#include <optional>

class AcqParamCommands;
class CInitInfo;
class LiveParams;
class RecordRouting;
class ShotPeripherals;
class ShotState;
class TransferStore;
struct PilotStore;

// Turns a complete shot into a data element: takes a free one, has the shot assembled into it, attaches the serial
// string and routes it. Keeps the previous stacked record while the next shot of the stack comes in.
class ShotHandOff {
public:
    struct Links {
        const CInitInfo& config;
        LiveParams& params;
        DataElementPool& pool;
        TransferStore& store;
        ShotState& state;
        PilotStore& pilot;
        AcqParamCommands& commands;
        ShotPeripherals& peripherals;
        RecordRouting& routing;
    };

    explicit ShotHandOff(const Links& links) : m_links(links) {}

    // The element that took the shot, or nothing when none did. `done` comes back false when a shot that needed an
    // element got none or could not be assembled.
    std::optional<int> HandOffCompletedShot(int fileNumber, float secondsSincePreviousShot, float shotTimeOfDay,
                                            int units, bool& done);

    // The boards have forgotten their stack: so does the controller.
    void DropPreviousStack();
    // The first shot of a stack: the depth counter's reading before the stack, when there is a counter.
    void ReadCounterDepthBeforeStack(int fileNumber, float shotTimeOfDay);

    // The element of the last shot taken, -1 before the first. Any thread.
    int LastElement() const { return m_lastElement; }

    // The saver has saved a record while the boards are to be calibrated every so many saves. Any thread.
    void CountCalibrationSave() { ++m_calibrationSaves; }

private:
    void KeepPreviousStack();
    void CountForAutoTrigger();
    void BuildPilotRecord(CSeisData& record);
    void CalibrateWhenDue();
    void SetDepths(CSeisData& record, const std::optional<std::string>& serial);
    void NoteExternalParameters(CSeisData& record) const;

    Links m_links;
    int m_autoTriggerShots = 0;
    std::atomic<int> m_lastElement = -1;
    RecordHold m_previousStack;
    std::atomic<int> m_calibrationSaves = 0;
    float m_counterDepth = 0;             // metres
    std::optional<int> m_stackFirstDepth; // in millimetres, once the counter read a blow of the stack
};
