#pragma once

// The frame's slow timers, which start once the system runs: the countdown before the tape worker moves to another
// drive, and the battery report of every unit in the survey log.

#include <QObject>
#include <memory>

class CInitInfo;
class CMediaManager;
class CSlaveDriver;
class CTimerProgressDlg;
class QTimer;
class QWidget;

class FrameTimers : public QObject {
public:
    static constexpr int kCountdownMs = 1000;
    static constexpr int kBatteryReportMs = 15 * 60 * 1000;

    FrameTimers(QWidget& frame, const CInitInfo& config, CMediaManager& media, CSlaveDriver& driver);
    ~FrameTimers() override;

    // Each starts its timer once.
    void StartDriveSwitchTimer();
    void StartBatteryReportTimer();

    // One step of each, as the timers take it.
    void UpdateDriveSwitchCountdown();
    void ReportBatteries() const;

private:
    QWidget& m_frame;
    const CInitInfo& m_config;
    CMediaManager& m_media;
    CSlaveDriver& m_driver;
    QTimer* m_driveSwitchTimer = nullptr;
    QTimer* m_batteryTimer = nullptr;
    std::unique_ptr<CTimerProgressDlg> m_countdown;
};
