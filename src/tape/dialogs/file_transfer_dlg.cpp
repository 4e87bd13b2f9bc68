#include "tape/dialogs/file_transfer_dlg.h"

#include "core/operator/messages.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/text.h"
#include "storage/formats/record_files.h"
#include "tape/drives/tape_manager.h"
#include "tape/transfer/leftover_check.h"
#include "widgets/common/progress_dialogs.h"
#include "widgets/wait_cursor.h"

#include <QFileDialog>
#include <fmt/printf.h>
#include <optional>

namespace {

const Choices kFormats{{"SEG-2", FileType::Seg2}, {"SEG-D", FileType::SegD}, {"SEG-Y", FileType::SegY}};

// A folder edit with a button that browses for it.
TextField& FolderChooser(Form& form, CZovDialog& dialog, const std::string& name, std::string* folder)
{
    Form& row = form.Row();
    auto& edit = row.Text(name, "Folder", folder).Width(36);
    row.Button(name + "Browse", "Browse...", [&dialog, &edit] {
        const QString chosen = QFileDialog::getExistingDirectory(
            &dialog, "Choose a folder", QString::fromStdString(ResolvePath(edit.Value()).string()));
        if (!chosen.isEmpty())
            edit.Set(StoredPath(chosen.toStdString()));
    });
    return edit;
}

} // namespace

void ReportInterruptedWrites(CTapeManager& drives, const std::string& folder, QWidget* parent)
{
    // An unfinished list has the check read the records of its format, which the window does not wait for. The rest
    // takes a look at the folder and at the headers of the files set aside.
    FolderLeftovers leftovers;
    std::optional<CProgressDlg> progress;
    if (HoldsUnfinishedLists(folder)) {
        progress.emplace(parent);
        progress->SetCaption("File Transfer");
        progress->SetText("Looking for what a transfer cut off left in " + folder + "...");
        progress->PostShowCancel(false);
        if (drives.Worker().Start([&] { leftovers = SetLeftoversRight(folder); }, [&] { progress->PostClose(); })) {
            progress->DoModal();
            drives.Worker().Wait();
        } else {
            progress.reset();
        }
    }
    if (!progress) {
        const WaitCursor wait;
        leftovers = SetLeftoversRight(folder);
    }
    if (const std::string text = DescribeLeftovers(folder, leftovers); !text.empty())
        ShowMessageBox(text, BoxIcon::Warning);
}

bool HoldsRecordFiles(const std::string& folder, FileType type, std::error_code& unread)
{
    const FolderListing listing = ListFolder(ResolvePath(folder));
    unread.clear();
    // A SEG-Y file left under its temporary name, which the leftover check could not set right, holds records too.
    const auto setAside = [](const std::filesystem::path& path) {
        return path.extension() == ".partial" &&
               EqualNoCase(path.stem().extension().string(), FileExtension(FileType::SegY));
    };
    for (const std::filesystem::directory_entry& entry : listing.entries)
        if (EqualNoCase(entry.path().extension().string(), FileExtension(type)) || setAside(entry.path()))
            return true;
    // A folder that is not there holds nothing; the transfer's first write says so.
    unread = listing.Unread();
    return static_cast<bool>(unread);
}

CFileTransferDlg::CFileTransferDlg(CTapeManager& drives, TransferRequest& request, QWidget* parent)
    : CZovDialog("File Transfer", parent), m_drives(drives)
{
    const bool haveDrives = drives.Count() > 0;
    if (!haveDrives)
        request.sourceIsTape = request.destinationIsTape = false;
    // With a drive present, both lists open on the first one, prepared as choosing it prepares it.
    if (haveDrives && request.sourceDrive < 0 && request.destinationDrive < 0)
        request.sourceDrive = request.destinationDrive = PrepareDrive(0) ? 0 : -1;
    std::vector<Choice> names{{"(none)", -1}};
    for (int index = 0; index < drives.Count(); ++index)
        names.emplace_back(drives.Drive(index)->Name(), index);

    Form& form = Body();
    Form& ends = form.Row();
    Form& source = ends.Group("Source");
    auto& sourceKind = source.Radios("sourceKind", &request.sourceIsTape, {{"Disk drive", 0}, {"Tape drive", 1}});
    auto& sourceDrive = source.Combo("sourceDrive", "Tape drive", &request.sourceDrive, Choices(names));
    sourceDrive.EnabledWhen([&sourceKind] { return sourceKind.Value(); });
    sourceDrive.OnChange([this, &sourceDrive] { PrepareChosen(sourceDrive); });
    auto& sourceFolder = FolderChooser(source, *this, "sourceFolder", &request.sourceFolder);
    sourceFolder.EnabledWhen([&sourceKind] { return !sourceKind.Value(); });
    auto& first = source.Number("firstFile", "First File", &request.firstFile).Range(0, 999999);
    auto& last = source.Number("lastFile", "Last File (0: all)", &request.lastFile).Range(0, 999999);
    first.VisibleWhen([&sourceKind] { return !sourceKind.Value(); });
    last.VisibleWhen([&sourceKind] { return !sourceKind.Value(); });
    source.Check("navigationOnly", "Only Extract Navigation Information", &request.navigationOnly);

    Form& destination = ends.Group("Destination");
    auto& destinationKind =
        destination.Radios("destinationKind", &request.destinationIsTape, {{"Disk drive", 0}, {"Tape drive", 1}});
    auto& destinationDrive =
        destination.Combo("destinationDrive", "Tape drive", &request.destinationDrive, Choices(names));
    destinationDrive.EnabledWhen([&destinationKind] { return destinationKind.Value(); });
    destinationDrive.OnChange([this, &destinationDrive] { PrepareChosen(destinationDrive); });
    auto& destinationFolder = FolderChooser(destination, *this, "destinationFolder", &request.destinationFolder);
    destinationFolder.EnabledWhen([&destinationKind] { return !destinationKind.Value(); });
    if (!haveDrives) {
        EnableControl("sourceKind.1", false);
        EnableControl("destinationKind.1", false);
    }

    Form& formats = form.Row();
    formats.Group("Input File Format").Radios("input", &request.input, kFormats);
    m_output = &formats.Group("Output File Format").Radios("output", &request.output, kFormats);
    m_output->OnChange([this] { FillTraceFormats(); });
    int traceFormat = request.integerSamples ? 1 : 0;
    m_traceFormat = &form.Combo("traceFormat", "Output trace format:", traceFormat, Choices{"", ""});
    FillTraceFormats();
    m_traceFormat->Set(traceFormat);

    OnCheck([&, this] {
        const bool fromTape = sourceKind.Value();
        const bool toTape = destinationKind.Value();
        if (fromTape && sourceDrive.Value() < 0)
            return sourceDrive.Refuse("A valid source tape drive is needed to copy from tape");
        if (toTape && destinationDrive.Value() < 0)
            return destinationDrive.Refuse("A valid destination tape drive is needed to copy to tape");
        if (!fromTape && sourceFolder.Value().empty())
            return sourceFolder.Refuse("A valid source data directory is needed to copy from disk");
        if (!toTape && destinationFolder.Value().empty())
            return destinationFolder.Refuse("A valid destination data directory is needed to copy to disk");
        std::error_code unknown;
        if (!fromTape && !toTape &&
            (sourceFolder.Value() == destinationFolder.Value() ||
             std::filesystem::equivalent(ResolvePath(sourceFolder.Value()), ResolvePath(destinationFolder.Value()),
                                         unknown)))
            return destinationFolder.Refuse("Source and destination data directory must be different");
        if (!toTape)
            ReportInterruptedWrites(m_drives, destinationFolder.Value(), this);
        std::error_code unread;
        if (!toTape && HoldsRecordFiles(destinationFolder.Value(), m_output->Value(), unread))
            return destinationFolder.Refuse(
                unread ? fmt::sprintf("Destination directory %s cannot be read (%s). Please select another "
                                      "destination directory",
                                      destinationFolder.Value(), unread.message())
                       : "Destination directory contains somes files. Please select an empty destination directory");
        if (fromTape && toTape)
            ShowMessageBox("Make sure you select the correct source tape drive and destination tape drive.\nAlso make "
                           "sure you INSERT BLANK TAPE IN DESTINATION DRIVE (do not insert blank tape in source drive) "
                           "and INSERT DATA TAPE IN SOURCE DRIVE (do not insert data tape in destination drive)",
                           BoxIcon::Information);
        return true;
    });
    OnStore([&request, this] { request.integerSamples = m_traceFormat->Value() == 1; });
}

void CFileTransferDlg::FillTraceFormats()
{
    const int chosen = m_traceFormat->Value();
    if (m_output->Value() == FileType::SegD)
        m_traceFormat->SetChoices(Choices{{"8058 rev 1", 0}, {"8048 rev 0", 1}});
    else
        m_traceFormat->SetChoices(Choices{{"FLOAT (Brenlo)", 0}, {"INTEGER (Halvorn PJ)", 1}});
    m_traceFormat->Set(std::max(chosen, 0));
}

bool CFileTransferDlg::PrepareDrive(int index)
{
    CTapeDrv* drive = m_drives.Drive(index);
    if (!drive)
        return false;
    const WaitCursor wait;
    if (!drive->IsBusy() && drive->Prepare())
        return true;
    ShowMessageBox("Unable to initialize selected tape drive", BoxIcon::Error);
    return false;
}

void CFileTransferDlg::PrepareChosen(ListField<int>& list)
{
    if (list.Value() >= 0 && !PrepareDrive(list.Value()))
        list.Set(-1);
}
