#include "core/operator/messages.h"
#include "platform/drives.h"
#include "platform/event.h"
#include "platform/text.h"
#include "tape/dialogs/display_settings_dlg.h"
#include "tape/dialogs/export_dlg.h"
#include "tape/dialogs/file_transfer_dlg.h"
#include "tape/dialogs/read_tape_dlg.h"
#include "tape/drives/tape_manager.h"
#include "tape/frame/tape_frame.h"
#include "tape/transfer/destination_tape.h"
#include "widgets/common/file_dialogs.h"
#include "widgets/common/progress_dialogs.h"
#include "widgets/message_dialog.h"
#include "widgets/wait_cursor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <filesystem>
#include <fmt/printf.h>
#include <thread>

namespace {

constexpr const char* kVersion = "11.1.69.0";

const char* FormatName(FileType type)
{
    return TapeFormatName(TapeFormatOf(type));
}

} // namespace

FileType CTapeFrame::FileTypeOfName(const std::string& name)
{
    const std::string extension = std::filesystem::path(name).extension().string();
    if (EqualNoCase(extension, ".sgd"))
        return FileType::SegD;
    if (EqualNoCase(extension, ".dat") || EqualNoCase(extension, ".sg2"))
        return FileType::Seg2;
    return FileType::SegY;
}

// Reads ------------------------------------------------------------------------------------------------------------

CTapeDoc::Listener CTapeFrame::StartRead()
{
    m_busy = true;
    m_view->update();
    RefreshCommands();
    return {.progress =
                [this](int perMille) {
                    QMetaObject::invokeMethod(
                        this, [this, perMille] { ShowStatus(fmt::sprintf("Read File Progress  %2d", perMille / 10)); },
                        Qt::QueuedConnection);
                },
            .ended =
                [this](const ReadOutcome& outcome) {
                    QMetaObject::invokeMethod(
                        this, [this, outcome] { ReadEnded(outcome); }, Qt::QueuedConnection);
                }};
}

void CTapeFrame::ReadEnded(const ReadOutcome& outcome)
{
    m_busy = false;
    if (outcome.Ok()) {
        ShowStatus("Read File Completed.");
        m_view->RecordChanged();
        RefreshParameterBar();
        RefreshGainBar();
    } else if (outcome.status == kNoFurtherRecord) {
        ShowStatus("No further record in the file.");
    } else {
        ShowStatus("");
        // The reader has posted what it found; this says what became of the read.
        if (outcome.last == ReadEvent::EndOfData)
            ShowMessageBox("At end of media");
        else if (outcome.last == ReadEvent::WrongFormat || outcome.status == kBadFormat)
            ShowMessageBox("Invalid format");
    }
    m_view->update();
    RefreshCommands();
}

void CTapeFrame::OpenFile()
{
    if (m_busy)
        return;
    FileRequest request;
    request.title = "Open";
    request.filter = "Seismic SEG-D File (*.sgd)|*.sgd|Seismic SEG-2 File (*.dat;*.sg2)|*.dat;*.sg2|Seismic SEG-Y File "
                     "(*.sgy)|*.sgy|";
    request.defaultExtension = "sgd";
    if (const auto path = AskForFile(this, request))
        OpenPath(*path, FileTypeOfName(*path));
}

void CTapeFrame::OpenPath(const std::string& path, FileType type)
{
    if (m_busy)
        return;
    if (!m_doc.StartDiskRead(*m_drives, path, type, StartRead())) {
        m_busy = false;
        ShowMessageBox("UNABLE TO START READ THREAD", BoxIcon::Error);
    }
    RefreshCommands();
}

void CTapeFrame::ReadSegYRecord(bool first)
{
    if (m_busy || !m_doc.IsSegYDiskFile())
        return;
    if (!m_doc.StartSegYRecordRead(*m_drives, first, StartRead())) {
        m_busy = false;
        ShowMessageBox("UNABLE TO START READ THREAD", BoxIcon::Error);
    }
    RefreshCommands();
}

void CTapeFrame::ReadTape()
{
    if (m_busy || m_drives->Count() == 0)
        return;
    CReadTpDlg dialog(*m_drives, m_doc, this);
    if (!dialog.DoModal() || dialog.Request().mode == TapeReadRequest::Mode::None)
        return;
    CTapeDrv* drive = m_drives->Drive(m_doc.m_nDrive);
    if (!drive || drive->IsBusy()) {
        ShowMessageBox("Selected Tape Drive is busy");
        return;
    }
    // The format that the dialog sensed on the tape, when it sensed one.
    if (const auto sensed = FileTypeOf(m_doc.m_sensedFormat)) {
        const auto lock = m_doc.Record().Lock();
        m_doc.Record().m_fileType = *sensed;
    }
    if (!m_doc.StartTapeRead(*m_drives, m_doc.m_nDrive, dialog.Request(), StartRead())) {
        m_busy = false;
        ShowMessageBox("UNABLE TO START READ ABS THREAD", BoxIcon::Error);
    }
    RefreshCommands();
}

CTapeDrv* CTapeFrame::SelectedIdleDrive()
{
    if (m_busy || !m_doc.m_bTapeReady)
        return nullptr;
    CTapeDrv* drive = m_drives->Drive(m_doc.m_nDrive);
    if (drive && drive->IsBusy()) {
        ShowMessageBox(fmt::sprintf("Tape drive %d is still busy", drive->Device().Target()), BoxIcon::Error);
        return nullptr;
    }
    return drive;
}

void CTapeFrame::ReadTapeRelative(int count)
{
    if (!SelectedIdleDrive())
        return;
    // The tape's own format, though a disk file of another may have been opened since.
    if (const auto sensed = FileTypeOf(m_doc.m_sensedFormat)) {
        const auto lock = m_doc.Record().Lock();
        m_doc.Record().m_fileType = *sensed;
    }
    const TapeReadRequest request{TapeReadRequest::Mode::Relative, count};
    if (!m_doc.StartTapeRead(*m_drives, m_doc.m_nDrive, request, StartRead())) {
        m_busy = false;
        ShowMessageBox("UNABLE TO START READ REL THREAD", BoxIcon::Error);
    }
    RefreshCommands();
}

void CTapeFrame::RewindTape()
{
    if (!SelectedIdleDrive())
        return;
    ShowStatus("REWINDING TAPE");
    const bool started = m_doc.StartRewind(*m_drives, m_doc.m_nDrive, {.ended = [this](const ReadOutcome& outcome) {
        QMetaObject::invokeMethod(
            this, [this, outcome] { ShowStatus(outcome.Ok() ? "TAPE REWIND COMPLETED" : ""); }, Qt::QueuedConnection);
    }});
    if (!started)
        ShowMessageBox("UNABLE TO START REWIND THREAD", BoxIcon::Error);
}

// Display ----------------------------------------------------------------------------------------------------------

void CTapeFrame::ShowSettings()
{
    if (!NeedsRecord())
        return;
    ViewWindow window = m_view->Window();
    if (!CDispSettings(window, this).DoModal())
        return;
    m_defaults.window = window;
    m_view->SetWindow(window);
}

void CTapeFrame::ToggleAgc()
{
    m_defaults.agc = !m_defaults.agc;
    if (m_defaults.agc && m_defaults.normalize) {
        m_defaults.normalize = false;
        m_view->SetNormalize(false);
    }
    m_view->SetAgc(m_defaults.agc, m_defaults.agcWindow);
    RefreshCommands();
}

void CTapeFrame::ToggleNormalize()
{
    m_defaults.normalize = !m_defaults.normalize;
    if (m_defaults.normalize && m_defaults.agc) {
        m_defaults.agc = false;
        m_view->SetAgc(false, m_defaults.agcWindow);
    }
    m_view->SetNormalize(m_defaults.normalize);
    RefreshGainBar();
    RefreshCommands();
}

void CTapeFrame::SetStyle(int style)
{
    m_defaults.window.style = style;
    ViewWindow window = m_view->Window();
    window.style = style;
    m_view->SetWindow(window);
    RefreshCommands();
}

// Transfer ---------------------------------------------------------------------------------------------------------

void CTapeFrame::TransferFiles()
{
    if (m_busy)
        return;
    TransferRequest request = m_lastTransfer;
    {
        const auto lock = m_doc.Record().Lock();
        request.input = request.output = m_doc.Record().m_fileType;
    }
    if (!CFileTransferDlg(*m_drives, request, this).DoModal())
        return;
    m_lastTransfer.firstFile = request.firstFile;
    m_lastTransfer.lastFile = request.lastFile;
    m_lastTransfer.navigationOnly = request.navigationOnly;

    const BoxStyle question{BoxButtons::YesNo, BoxIcon::Error};
    if (ShowMessageBox("Due to the fact that each SEG format has its own limitation\n(i.e. sample rate, record length, "
                       "floating point or integer, custom strings and special fields, etc...), some information may "
                       "be lost or changed during the conversion.\nAre you sure you want to continue?",
                       question) != BoxAnswer::Yes ||
        ShowMessageBox("By clicking the YES button, you agree you did backup your original data and agree you did not "
                       "delete your original data.\nDo you want to continue?",
                       question) != BoxAnswer::Yes) {
        ShowMessageBox("Transfer Aborted");
        return;
    }
    // SEG-Y keeps the counts but no scale: a round trip through it changes the millivolts of any other record.
    if (request.input == FileType::SegY || request.output == FileType::SegY)
        ShowMessageBox(fmt::sprintf("A SEG-Y record carries no descaling factor: its samples are read at %.5g mV per "
                                    "count.\nThe counts are kept, but amplitudes in mV change on a round trip through "
                                    "SEG-Y.",
                                    kTapeDefaultScale),
                       BoxIcon::Information);

    CTapeDrv* source = request.sourceIsTape ? m_drives->Drive(request.sourceDrive) : nullptr;
    CTapeDrv* destination = request.destinationIsTape ? m_drives->Drive(request.destinationDrive) : nullptr;
    if ((source && source->IsBusy()) || (destination && destination->IsBusy())) {
        ShowMessageBox("Selected Tape Drive is busy");
        return;
    }
    if (source) {
        // The transfer moves the tape: the Read Tape dialog sets the drive up and senses it again.
        m_doc.m_bTapeReady = true;
        m_doc.m_bDriveSensed = false;
        const BoxAnswer rewind = ShowMessageBox("Rewind source tape drive?", {BoxButtons::YesNoCancel});
        if (rewind == BoxAnswer::Cancel || rewind == BoxAnswer::None)
            return;
        if (rewind == BoxAnswer::Yes) {
            // The format is sensed once the rewind has ended, from the tape's first block.
            IoStatus status = kIoOk;
            TapeFormat sensed = TapeFormat::New;
            if (!RunOnDrive(*source, "REWINDING TAPE", [&] {
                    if ((status = source->Device().Rewind()) != kIoOk)
                        return;
                    source->Device().ForgetTape();
                    sensed = source->SenseFormat();
                }))
                return;
            if (status != kIoOk) {
                ShowMessageBox(fmt::sprintf("Tape drive %d is not ready   %x", source->Device().Target(), status),
                               BoxIcon::Error);
                return;
            }
            if (sensed != TapeFormat::New && sensed != TapeFormatOf(request.input)) {
                ShowMessageBox(fmt::sprintf("%s files selected but tape contains %s files", FormatName(request.input),
                                            TapeFormatName(sensed)),
                               BoxIcon::Error);
                return;
            }
        }
    }
    if (destination && !request.IsOneDriveCopy()) {
        // The transfer moves the tape: the Read Tape dialog sets the drive up and senses it again.
        m_doc.m_bTapeReady = true;
        m_doc.m_bDriveSensed = false;
        bool prepared = false;
        if (!RunOnDrive(*destination, "Preparing the destination tape...",
                        [&] { prepared = PrepareDestinationTape(*destination, TapeFormatOf(request.output)); }) ||
            !prepared) {
            ShowMessageBox("Data Transfer Aborted");
            return;
        }
    } else if (!destination && ShowMessageBox("Destination file name if exists will be renamed, continue?",
                                              {BoxButtons::YesNo}) != BoxAnswer::Yes) {
        return;
    }
    // The answer to the operator's command: Enter closes it.
    const TransferEnd end = RunTransfer(request);
    // What the Read Tape dialog's drive holds now, for the tape commands until the dialog senses it again.
    if (destination && request.destinationDrive == m_doc.m_nDrive)
        m_doc.m_sensedFormat = TapeFormatOf(request.output);
    else if (source && request.sourceDrive == m_doc.m_nDrive)
        m_doc.m_sensedFormat = TapeFormatOf(request.input);
    ShowMessage(this, end.text, end.kind == TransferEnd::Kind::Complete ? BoxIcon::Information : BoxIcon::Warning);
}

bool CTapeFrame::RunOnDrive(CTapeDrv& drive, const std::string& text, std::function<void()> command)
{
    // A rewind, or the search for the end of a full tape, takes minutes: the window stays live meanwhile. The command
    // cannot be stopped half-way, so the window has no Cancel.
    Event ignored(Event::Mode::Manual);
    CProgressDlg progress(this);
    progress.SetStopEvent(&ignored);
    progress.SetCaption("Tape Drive");
    progress.SetText(text);
    progress.PostShowCancel(false);
    bool started = false;
    progress.WhenOpen([&] {
        if (!(started = drive.Worker().Start(std::move(command), [&progress] { progress.PostClose(); })))
            progress.PostClose();
    });
    progress.DoModal();
    if (!started) {
        ShowMessageBox(fmt::sprintf("Tape drive %d is still busy", drive.Device().Target()), BoxIcon::Error);
        return false;
    }
    // The command may still ask the operator: the window serves its boxes until it has ended.
    while (drive.Worker().IsBusy()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    drive.Worker().Wait();
    return true;
}

TransferEnd CTapeFrame::RunTransfer(const TransferRequest& request)
{
    Event stop(Event::Mode::Manual);
    CProgressDlg progress(this);
    progress.SetStopEvent(&stop);
    progress.SetCaption("File Transfer In Progress...");
    progress.SetText("File Transfer Starts...");
    TransferEnd end;
    m_busy = true;
    RefreshCommands();
    bool started = false;
    progress.WhenOpen([&] {
        started = m_drives->Worker().Start([&] {
            FileTransfer transfer(request, *m_drives, stop,
                                  {.progress = [&progress](const std::string& text) { progress.PostText(text); }});
            end = transfer.Run();
            progress.PostClose();
        });
        if (!started)
            progress.PostClose();
    });
    progress.DoModal();
    if (!started) {
        m_busy = false;
        ShowMessageBox("UNABLE TO START FILE TRANSFER THREAD", BoxIcon::Error);
        return {TransferEnd::Kind::Stopped, 0, "UNABLE TO START FILE TRANSFER THREAD"};
    }
    m_drives->Worker().Wait();
    m_busy = false;
    m_view->update();
    RefreshCommands();
    return end;
}

// Export and printing ----------------------------------------------------------------------------------------------

void CTapeFrame::ExportText()
{
    if (!NeedsRecord())
        return;
    const auto lock = m_doc.Record().Lock();
    const CSeisData& record = m_doc.Record();
    const CTapeView::Shown shown = m_view->ShownTraces();
    if (shown.traces.empty())
        return;
    const ExportSelection selection{shown.traces, shown.firstSample, shown.samples};
    // Beside the record's file, as its prints go; for a record from tape, where the last export went. The record's
    // number is the name.
    std::filesystem::path folder = m_doc.ShownFolder();
    if (folder.empty())
        folder = m_export.fileName.empty() ? ResolvePath("C:\\") : ResolvePath(m_export.fileName).parent_path();
    m_export.fileName = StoredPath(folder / fmt::sprintf("%d.txt", record.m_nFileNumber));
    CExportDlg dialog(
        m_export, [&](const ExportOptions& options) { return ExportFileNames(record, selection, options); }, this);
    if (!dialog.DoModal())
        return;

    QProgressDialog progress("Exporting data to ascii file", "Cancel", 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    std::string failure;
    const bool written = ExportTraces(
        record, selection, m_export,
        [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            progress.setLabelText(
                QString::fromStdString(fmt::sprintf("Exporting data to ascii file  %d%c", 100 * done / total, '%')));
            QApplication::processEvents();
            return !progress.wasCanceled();
        },
        failure);
    progress.close();
    if (!written)
        ShowMessageBox(failure, BoxIcon::Warning);
}

QPrinter& CTapeFrame::Printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageOrientation(QPageLayout::Landscape);
    }
    return *m_printer;
}

bool CTapeFrame::PrintOn(QPrinter& printer)
{
    QPainter painter(&printer);
    const bool drawn = m_view->Draw(painter, painter.viewport(), true);
    painter.end();
    m_view->update();
    return drawn;
}

bool CTapeFrame::PrintToPdf(const std::string& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setPageOrientation(QPageLayout::Landscape);
    return PrintOn(printer);
}

void CTapeFrame::Print()
{
    if (!NeedsRecord())
        return;
    QPrintDialog dialog(&Printer(), this);
    OfferPrintFile(dialog);
    if (dialog.exec() == QDialog::Accepted && !PrintOn(Printer()))
        ShowMessageBox("Nothing of the record lies in the display window.");
}

void CTapeFrame::OfferPrintFile(QPrintDialog& dialog)
{
    // Print to File proposes a file beside the record's, named after it, as the controller keeps its prints with the
    // data; the dialog's own proposal would be the home folder.
    auto* name = dialog.findChild<QLineEdit*>("filename");
    if (!name)
        return;
    const auto lock = m_doc.Record().Lock();
    const std::filesystem::path folder = m_doc.ShownFolder().empty() ? ResolvePath("C:\\") : m_doc.ShownFolder();
    name->setText(QString::fromStdString((folder / fmt::sprintf("%d.pdf", m_doc.Record().m_nFileNumber)).string()));
}

void CTapeFrame::PrintPreview()
{
    if (!NeedsRecord())
        return;
    QPrintPreviewDialog preview(&Printer(), this);
    preview.setObjectName("printPreview");
    preview.resize(1000, 720);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PrintOn(*printer); });
    preview.exec();
}

void CTapeFrame::PrintSetup()
{
    QPageSetupDialog(&Printer(), this).exec();
}

void CTapeFrame::About()
{
    ShowMessage(this, fmt::sprintf("Tape Version %s\nCopyright (C) Halvorn. All rights reserved.", kVersion),
                BoxIcon::Information);
}
