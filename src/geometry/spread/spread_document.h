#pragma once

// What the spread display reads of the survey and asks of it. The survey provides it; the display knows nothing else
// of the survey, the boards or the frame.

#include "core/operator/command_id.h"
#include "network/status/board_status.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CInitInfo;
class CParams;
class CSeisData;

// The record in memory, locked for as long as this lives.
struct SpreadRecord {
    enum class Kind {
        None,
        Seg2File,  // read from a SEG-2 file: it brings its own geometry
        OtherFile, // read from a file of another format, which keeps no geometry
        Acquired,  // shot by the boards
    };

    Kind kind = Kind::None;
    const CSeisData* record = nullptr;
    std::unique_lock<std::recursive_mutex> lock;

    // The record whose geometry is drawn instead of the survey's.
    const CSeisData* GeometryRecord() const { return kind == Kind::Seg2File ? record : nullptr; }
};

// The boards' last word on themselves, as the status polling judged it. Lines and boards count from 0.
class SpreadStatus {
public:
    virtual ~SpreadStatus() = default;

    // Ok while the polling has found nothing; Error for every board once polls went unanswered.
    virtual StatusLevel BoardLevel(int line, int board) const = 0;
    virtual std::optional<float> BatteryVolts(int line, int board) const = 0;
    virtual bool CommunicationFailed() const = 0;
    // Some board has a finding worth blinking for.
    virtual bool AnyFinding() const = 0;
};

class SpreadDocument {
public:
    struct CommandState {
        bool enabled = false;
        bool checked = false;
    };

    virtual ~SpreadDocument() = default;

    // Both null while there is no survey, or before start-up has read the configuration.
    virtual CParams* Params() = 0;
    virtual const CInitInfo* Config() = 0;
    // Null without boards.
    virtual const SpreadStatus* Status() = 0;
    virtual SpreadRecord CurrentRecord() = 0;
    virtual bool IsArmed() = 0;

    // False, after telling the operator, when a shot does not end in time.
    virtual bool WaitWhileAcquisitionBusy(const std::string& refusal) = 0;
    virtual bool SetShotLocation(float location) = 0;
    virtual bool SetNoiseSuppressionOffset(float percent) = 0;
    virtual void SaveParameterFiles() = 0;

    // The frame's commands, which the context menus offer.
    virtual void RunCommand(CommandId id) = 0;
    virtual CommandState StateOf(CommandId id) = 0;
};
