#include "dialogs/storage/drive_switch_countdown.h"

#include "storage/media/media_manager.h"
#include "widgets/common/progress_dialogs.h"

#include <algorithm>

DriveSwitchCountdown::DriveSwitchCountdown() = default;
DriveSwitchCountdown::~DriveSwitchCountdown() = default;

void DriveSwitchCountdown::Update(CMediaManager& media, QWidget* mainWindow)
{
    media.UpdateDriveSwitchCountdown([&](int secondsLeft) { return Show(secondsLeft, mainWindow); });
}

bool DriveSwitchCountdown::Show(int secondsLeft, QWidget* mainWindow)
{
    if (secondsLeft < 0) {
        m_dialog.reset();
        return false;
    }
    if (!m_dialog) {
        m_dialog = std::make_unique<CTimerProgressDlg>();
        m_dialog->SetProgressRange(0, std::max(secondsLeft, 1));
        m_dialog->SetProgressStep(1);
        m_dialog->SetStatusText("Switching To Other Drive in:");
        m_dialog->SetControlText("cancel", "Switch To Other Drive Now");
        m_dialog->CreateModeless(mainWindow);
        return false;
    }
    if (secondsLeft > 0)
        m_dialog->StepIt();
    return m_dialog->IsCancelled();
}

bool DriveSwitchCountdown::IsShown() const
{
    return m_dialog && m_dialog->isVisible();
}
