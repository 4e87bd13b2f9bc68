#include "tape/dialogs/read_tape_dlg.h"

#include "tape/drives/tape_manager.h"
#include "widgets/wait_cursor.h"

#include <QApplication>
#include <thread>

std::string SensedFormatText(TapeFormat format)
{
    return std::string(TapeFormatName(format)) + " TAPE";
}

CReadTpDlg::CReadTpDlg(CTapeManager& drives, CTapeDoc& doc, QWidget* parent)
    : CZovDialog("Read Tape", parent), m_drives(drives), m_doc(doc)
{
    Form& form = Body();
    std::vector<Choice> names;
    for (int index = 0; index < drives.Count(); ++index)
        names.emplace_back(drives.Drive(index)->Name(), index);
    auto& drive = form.Combo("drive", "Tape drive", m_doc.m_nDrive, Choices(names));
    drive.OnChange([this, &drive] { SelectDrive(drive.Value()); });
    form.Label("status", "").Shows([this] { return "Drive status: " + m_status; });
    form.Label("format", "").Shows([this] {
        return m_doc.m_bTapeReady && m_status == "READY" ? "Tape format: " + SensedFormatText(m_doc.m_sensedFormat)
                                                         : std::string("Tape format:");
    });

    Form& relative = form.Group("Read relative").Row();
    relative.Button("previous", "<",
                    [this] { Choose(TapeReadRequest::Mode::Relative, -2, "Tape drive is not ready"); });
    relative.Button("next", ">", [this] { Choose(TapeReadRequest::Mode::Relative, 0, "Tape drive is not ready"); });
    relative.Button("skipBack", "<<", [this] {
        Choose(TapeReadRequest::Mode::Relative, -m_skip->Value() - 1, "Tape drive is not ready");
    });
    relative.Button("skipForward", ">>", [this] {
        Choose(TapeReadRequest::Mode::Relative, m_skip->Value() - 1, "Tape drive is not ready");
    });
    m_skip = &relative.Number("skip", "N", m_doc.m_nSkipCount);

    Form& absolute = form.Group("Read absolute");
    m_fileNumber = &absolute.Number("fileNumber", "Read File &Number", 1000);
    m_rewindFirst = &absolute.Check("rewindFirst", "Rewind &First", false);
    absolute.Button("readFile", "&Read File",
                    [this] { Choose(TapeReadRequest::Mode::Absolute, 0, "Tape drive is not ready"); });
    OkButton().Show(false);
}

void CReadTpDlg::OnInitDialog()
{
    const bool sensed = m_doc.m_bTapeReady && m_doc.m_bDriveSensed;
    m_status = sensed ? "READY" : "NOT READY";
    if (!sensed && m_drives.Count() > 0)
        SelectDrive(std::clamp(m_doc.m_nDrive, 0, m_drives.Count() - 1));
    Refresh();
}

void CReadTpDlg::SelectDrive(int index)
{
    CTapeDrv* drive = m_drives.Drive(index);
    if (!drive)
        return;
    m_doc.m_nDrive = index;
    m_status = "INITIALIZING";
    Refresh();
    const WaitCursor wait;
    // The drive's thread tries it and rewinds the tape, which takes its time; the dialog stays live meanwhile, and its
    // buttons refuse until the drive is READY.
    bool ready = false;
    TapeFormat sensed = TapeFormat::New;
    const bool started = drive->Worker().Start([&] {
        ready = drive->Prepare() && drive->Device().Rewind() == kIoOk;
        if (ready) {
            drive->Device().ForgetTape();
            sensed = drive->SenseFormat();
        }
    });
    if (started) {
        while (drive->IsBusy()) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        drive->Worker().Wait();
    }
    // Another drive was chosen meanwhile: its own set-up tells.
    if (m_doc.m_nDrive != index)
        return;
    if (ready) {
        m_doc.m_sensedFormat = sensed;
        m_doc.m_bTapeReady = m_doc.m_bDriveSensed = true;
        m_status = "READY";
    } else {
        m_doc.m_bTapeReady = m_doc.m_bDriveSensed = false;
        m_doc.m_sensedFormat = TapeFormat::New;
        m_status = "FAILED";
    }
    Refresh();
}

void CReadTpDlg::Choose(TapeReadRequest::Mode mode, int count, const char* notReady)
{
    if (!m_doc.m_bTapeReady || m_status != "READY") {
        Refuse(notReady);
        return;
    }
    if (mode == TapeReadRequest::Mode::Relative) {
        const int skip = m_skip->Value();
        if (skip <= 0 || skip > 999) {
            m_skip->Refuse("Skip value must be > 0");
            return;
        }
    } else {
        const int file = m_fileNumber->Value();
        if (file < 1 || file > 999999) {
            m_fileNumber->Refuse("File number must be between 1 and 999999");
            return;
        }
    }
    m_request = {mode, count, m_fileNumber->Value(), m_rewindFirst->Value()};
    m_doc.m_nSkipCount = m_skip->Value();
    CZovDialog::OnOK();
}

void CReadTpDlg::OnOK()
{
    // Enter reads nothing: the buttons say which file.
}

void CReadTpDlg::OnCancel()
{
    m_request = {};
    CZovDialog::OnCancel();
}
