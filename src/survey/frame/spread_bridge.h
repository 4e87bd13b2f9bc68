#pragma once

// The survey as the spread display sees it.

#include "geometry/spread/spread_document.h"
#include "network/status/status_report.h"

#include <chrono>

class CMainFrame;
class CSlaveDriver;

// The boards as the status polling last judged them.
class DriverSpreadStatus : public SpreadStatus {
public:
    explicit DriverSpreadStatus(CSlaveDriver& driver) : m_driver(driver) {}

    StatusLevel BoardLevel(int line, int board) const override;
    std::optional<float> BatteryVolts(int line, int board) const override;
    bool CommunicationFailed() const override;
    bool AnyFinding() const override;

private:
    // One drawing asks about every board; the polling's word changes only every few seconds.
    const ReportSources& Sources() const;

    CSlaveDriver& m_driver;
    mutable ReportSources m_sources;
    mutable std::chrono::steady_clock::time_point m_taken;
};

class FrameSpreadDocument : public SpreadDocument {
public:
    explicit FrameSpreadDocument(CMainFrame& frame) : m_frame(frame) {}

    CParams* Params() override;
    const CInitInfo* Config() override;
    const SpreadStatus* Status() override;
    SpreadRecord CurrentRecord() override;
    bool IsArmed() override;
    bool WaitWhileAcquisitionBusy(const std::string& refusal) override;
    bool SetShotLocation(float location) override;
    bool SetNoiseSuppressionOffset(float percent) override;
    void SaveParameterFiles() override;
    void RunCommand(CommandId id) override;
    CommandState StateOf(CommandId id) override;

private:
    CMainFrame& m_frame;
    std::unique_ptr<DriverSpreadStatus> m_status;
};
