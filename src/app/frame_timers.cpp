#include "app/frame_timers.h"

#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "network/slave_driver.h"
#include "storage/media/media_manager.h"
#include "widgets/common/progress_dialogs.h"

#include <QTimer>
#include <fmt/printf.h>

FrameTimers::FrameTimers(QWidget& frame, const CInitInfo& config, CMediaManager& media, CSlaveDriver& driver)
    : m_frame(frame), m_config(config), m_media(media), m_driver(driver)
{}

FrameTimers::~FrameTimers()
{
    if (m_countdown)
        m_countdown->DestroyWindow();
}

void FrameTimers::StartDriveSwitchTimer()
{
    if (m_driveSwitchTimer)
        return;
    m_driveSwitchTimer = new QTimer(this);
    connect(m_driveSwitchTimer, &QTimer::timeout, this, [this] { UpdateDriveSwitchCountdown(); });
    m_driveSwitchTimer->start(kCountdownMs);
}

void FrameTimers::StartBatteryReportTimer()
{
    if (m_batteryTimer)
        return;
    m_batteryTimer = new QTimer(this);
    connect(m_batteryTimer, &QTimer::timeout, this, [this] { ReportBatteries(); });
    m_batteryTimer->start(kBatteryReportMs);
}

void FrameTimers::UpdateDriveSwitchCountdown()
{
    int configuredDrives = 0;
    for (int slot = 0; slot < kMaxTapeDrives; ++slot)
        configuredDrives += m_config.GetTapeDriveSize(slot) > 0;
    m_media.UpdateDriveSwitchCountdown([&](int secondsLeft) {
        if (secondsLeft < 0) {
            if (m_countdown)
                m_countdown->DestroyWindow();
            m_countdown.reset();
            return false;
        }
        // With a single drive there is nothing to switch to, and the worker only waits.
        if (!m_countdown && configuredDrives > 1) {
            m_countdown = std::make_unique<CTimerProgressDlg>();
            m_countdown->CreateModeless(&m_frame);
            m_countdown->SetProgressRange(0, std::max(secondsLeft, 1));
            m_countdown->SetProgressStep(1);
            m_countdown->SetStatusText("Switching To Other Drive in:");
            return false;
        }
        if (!m_countdown)
            return false;
        if (secondsLeft > 0)
            m_countdown->StepIt();
        // "Switch To Other Drive Now".
        return m_countdown->IsCancelled();
    });
}

void FrameTimers::ReportBatteries() const
{
    const BoardRecords& records = m_driver.Status().Records();
    for (int line = 0; line < m_config.GetNumLines(); ++line)
        for (int unit = 0; unit < m_config.GetNumBrenlosOnLine(line); ++unit)
            if (const std::optional<int> board = m_config.BrenloToBoardNumber(line + 1, unit + 1))
                PostLogUpdate(fmt::sprintf("#BV LINE %d BRENLO %d = %.1fV\n", line + 1, unit + 1,
                                           records.Info(line, *board - 1).batteryVoltage));
}
