#include "dialogs/storage/storage_params_dlg.h"

#include "core/files/file_helpers.h"
#include "dialogs/storage/disk_drive_switch_dlg.h"
#include "model/config/init_info.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "widgets/message_dialog.h"

#include <fmt/printf.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kMaxFileNumber = 9'999'999;
constexpr int kFileNumbersSearched = 99'999;

// Folders of the system's own that hold no records, by the start of their names.
constexpr std::array<std::string_view, 7> kNotDataFolders{"Seismic D", "TempCo", "RECYCL",  "TestResu",
                                                          "Survey P",  "CMD_WS", "NoiseDir"};

bool IsDataFolderName(const std::string& name)
{
    if (name.empty() || name[0] == '.')
        return false;
    return std::ranges::none_of(kNotDataFolders,
                                [&](std::string_view prefix) { return StartsWithNoCase(name, prefix); });
}

const char* FormatText(TapeFormat format)
{
    return format == TapeFormat::SegY ? "SEG-Y DATA." : format == TapeFormat::SegD ? "SEG-D DATA." : "SEG-2 DATA.";
}

const char* UpperExtension(FileType type)
{
    return type == FileType::SegY ? "SGY" : type == FileType::SegD ? "SGD" : "DAT";
}

} // namespace

CStorageParamsDlg::CStorageParamsDlg(StorageChoices& choices, const StorageContext& context, CInitInfo& system,
                                     TapeDriveHost* host, QWidget* parent)
    : CZovDialog("Storage Parameters", parent), m_choices(choices), m_context(context), m_system(system), m_host(host),
      m_haveTapeDrives(system.m_Tape.m_nDrives > 0), m_firstTapeDrive(system.GetTapeDriveSlot(0))
{
    Form& form = Body();
    Form& top = form.Row();
    Form& record = top.Column();
    m_nextFile =
        &record.Number("nextFileNumber", "Next File Number", &m_choices.nextFileNumber).Range(1, kMaxFileNumber);
    m_autoSave = &record.Check("autoSave", "Auto Save", &m_choices.autoSave);
    const int mode = static_cast<int>(context.stackingMode);
    m_stackLimit = &record.Number("stackLimit", "Stack Limit", &m_choices.stackLimit).EnabledWhen([this, mode] {
        return mode == 0 || ((mode == 1 || mode == 2) && m_autoSave->Value());
    });
    m_fileType = &top.Group("Data Type", "dataType")
                      .Radios("fileType", &m_choices.fileType,
                              {{"SEG-2", FileType::Seg2}, {"SEG-D", FileType::SegD}, {"SEG-Y", FileType::SegY}});

    Form& disk = form.Group("Disk", "disk");
    m_saveToDisk = &disk.Check("saveToDisk", "Save to Disk", &m_choices.saveToDisk);
    Form& switching = disk.Row();
    m_switching = &switching.Check("driveSwitching", "Drive Switching Enabled", m_choices.driveSwitching)
                       .EnabledWhen([this] { return m_saveToDisk->Value(); })
                       .OnChange([this] { RefreshDataPath(); });
    switching.Button("setup", "&Setup", [this] { OnSetup(); }).EnabledWhen([this] {
        return m_saveToDisk->Value() && m_switching->Value();
    });
    std::vector<Choice> letters;
    for (const std::string& text : WritableDriveTexts())
        letters.emplace_back(text, static_cast<int>(text[0]));
    Form& place = disk.Row();
    const auto listsEnabled = [this] { return m_saveToDisk->Value() && !m_switching->Value(); };
    m_drive = &place.Combo("drive", "Drive", static_cast<int>(DriveLetterOf(m_choices.dataDirectory)), letters)
                   .EnabledWhen(listsEnabled)
                   .OnChange([this] { FillPathList(); });
    m_path = &place.EditableCombo("dataDirectory", "Data Directory", m_choices.dataDirectory, {})
                  .Width(24)
                  .EnabledWhen(listsEnabled);

    Form& tape = form.Group("Tape", "tape");
    m_saveToTape = &tape.Check("saveToTape", "Save to Tape", &m_choices.saveToTape);
    tape.Check("disableTapeDrivers", "Disable Tape Drivers", &m_choices.disableTapeDrivers);
    tape.Number("nextTapeNumber", "Next Tape Number", &m_choices.nextTapeNumber).EnabledWhen([this] {
        return m_saveToTape->Value();
    });
    m_blankTest = &tape.Check("testBlankTape", "Test for Blank Tape", system.m_Tape.m_bCheckTapes);
    tape.Label("tapeDrive", m_haveTapeDrives ? CInitInfo::GetTapeDriveSlotText(m_firstTapeDrive)
                                             : std::string("No tape drive available"));
    m_capacity = &tape.Number("tapeCapacity", "Capacity", system.FindTapeDriveSize(m_firstTapeDrive))
                      .Range(0, TapeDriveSlot::kMaxDriveSize)
                      .Unit("MBytes");
    tape.Button("moreTapeDrives", "More Tape Drive(s)...", [this] { OnMoreTapeDrives(); });

    OnCheck([this] {
        if (m_system.m_bTapeDisabled)
            m_saveToDisk->Set(true);
        const int limit = m_stackLimit->Value();
        if (limit <= 0)
            return m_stackLimit->Refuse("Stack limit must be greater than zero");
        if (limit >= 32768)
            return m_stackLimit->Refuse("Stack limit must be less than 32768");
        const bool anyStorage = m_saveToDisk->Value() || m_saveToTape->Value();
        if (m_autoSave->Value() && !anyStorage)
            return m_saveToDisk->Refuse("Auto save is on but no storage device is selected");
        if (m_saveToTape->Value() && !m_haveTapeDrives &&
            !Confirm(this, "Warning: You have selected Save To Tape option \nbut no tape drive is available.  Are you "
                           "sure?")) {
            m_saveToTape->Focus();
            return false;
        }
        if (m_context.autoRollOnAutoSave) {
            if (!m_autoSave->Value() &&
                !Confirm(this,
                         "Warning: Auto Roll on Auto Save has been set, but Auto Save is not enable. Continue?")) {
                m_autoSave->Focus();
                return false;
            }
            if (!anyStorage &&
                !Confirm(this, "Warning: Auto Roll on Auto Save has been set, but no storage device have "
                               "been selected. Continue?")) {
                m_saveToDisk->Focus();
                return false;
            }
        }
        return CheckSampleInterval();
    });
    OnCheck([this] {
        if (!m_saveToDisk->Value() || !m_pathValid)
            return true;
        const auto next = FindNextFreeFileNumber(CurrentFolder(), m_nextFile->Value());
        if (next && *next == m_nextFile->Value())
            return true;
        // The operator sees the number that will be used, and confirms it with a second OK.
        if (next)
            m_nextFile->Set(*next);
        m_nextFile->Focus();
        return false;
    });
    OnCheck([this] { return CheckTapeFormat(); });
    OnStore([this] {
        m_choices.driveSwitching = m_switching->Value();
        m_system.m_Tape.m_bCheckTapes = m_blankTest->Value();
        if (m_haveTapeDrives) {
            StoreTapeDrive();
            m_system.StoreDriveInfo();
        }
    });
}

void CStorageParamsDlg::OnInitDialog()
{
    if (m_haveTapeDrives) {
        m_blankTest->Set(m_system.m_Tape.m_bCheckTapes);
    } else {
        HideControl("tapeCapacity");
        HideControl("testBlankTape");
    }
    if (m_system.m_Tape.m_nDrives <= 1 || !m_host)
        HideControl("moreTapeDrives");
    if (m_system.m_bTapeDisabled) {
        for (const char* name :
             {"saveToTape", "nextTapeNumber", "testBlankTape", "tapeCapacity", "tapeDrive", "saveToDisk"})
            HideControl(name);
        m_saveToTape->Set(false);
        m_saveToDisk->Set(true);
    }
    RefreshDataPath();
}

char CStorageParamsDlg::SelectedLetter() const
{
    return static_cast<char>(m_drive->Value());
}

std::string CStorageParamsDlg::CurrentFolder() const
{
    const int index = m_choices.diskDriveIndex;
    if (m_switching->Value() && index >= 0 && index < 3)
        return m_choices.diskDrives[static_cast<std::size_t>(index)].DiskPath;
    return m_choices.dataDirectory;
}

void CStorageParamsDlg::RefreshDataPath()
{
    const std::string path = CurrentFolder();
    m_drive->Set(static_cast<int>(DriveLetterOf(path)));
    m_path->Set(path);
    FillPathList();
}

void CStorageParamsDlg::FillPathList()
{
    const std::string drive = fmt::sprintf("%c:", SelectedLetter());
    m_paths.clear();
    std::error_code error;
    if (const auto root = DriveFolder(SelectedLetter()))
        for (const auto& entry : fs::directory_iterator(*root, error))
            if (entry.is_directory(error) && IsDataFolderName(entry.path().filename().string()))
                m_paths.push_back(drive + "\\" + entry.path().filename().string());
    std::ranges::sort(m_paths);
    m_path->SetSuggestions(m_paths);

    const std::string current = m_path->Value();
    const bool listed =
        std::ranges::any_of(m_paths, [&](const std::string& path) { return EqualNoCase(path, current); });
    m_pathValid = listed;
    if (!listed)
        m_path->Set("");
}

bool CStorageParamsDlg::ValidateDataPath()
{
    m_pathValid = false;
    std::string path = m_path->Value();
    if (path.ends_with('\\'))
        path.pop_back();
    if (path.find('/') != std::string::npos || path.find("..") != std::string::npos)
        return m_path->Refuse("Invalid input path");

    if (path.size() < 2 || path[1] != ':') {
        if (path.find('\\') != std::string::npos)
            return m_path->Refuse("Invalid input path");
        path = fmt::sprintf("%c:\\%s", SelectedLetter(), path);
    } else {
        const char letter = DriveLetterOf(path);
        const auto texts = WritableDriveTexts();
        if (std::ranges::find(texts, fmt::sprintf("%c:", letter)) == texts.end())
            return m_drive->Refuse("Invalid input drive letter");
        if (letter != SelectedLetter()) {
            m_drive->Set(static_cast<int>(letter));
            m_path->Set(path);
            FillPathList();
        }
        if (path.size() > 3 && path.find('\\', 3) != std::string::npos)
            return m_path->Refuse("Invalid input path");
    }
    if (path.size() <= 3) {
        m_path->Set("");
        return m_path->Refuse("Cannot select root directory as data directory.");
    }

    const auto listed = [&] {
        return std::ranges::any_of(m_paths, [&](const std::string& known) { return EqualNoCase(known, path); });
    };
    if (!listed()) {
        if (!Confirm(this, "Path does not exist, would you like to create a new directory?"))
            return false;
        if (!CreateMyDirectory(path))
            return m_path->Refuse("Create Directory failed");
        m_path->Set(path);
        FillPathList();
        if (!listed())
            return m_path->Refuse("Create Directory failed");
    }
    m_path->Set(path);
    m_choices.dataDirectory = path;
    m_pathValid = true;
    return true;
}

void CStorageParamsDlg::OnOK()
{
    if (m_saveToDisk->Value() && !m_switching->Value()) {
        if (!ValidateDataPath())
            return;
    } else if (!m_saveToDisk->Value()) {
        m_path->Set(m_choices.dataDirectory);
    }
    if (m_saveToDisk->Value() && !m_switching->Value() && !m_pathValid) {
        Refuse("A valid data directory is needed to save to disk");
        return;
    }
    CZovDialog::OnOK();
}

std::optional<std::string> CStorageParamsDlg::GetDataDirectory() const
{
    return m_pathValid ? std::optional(m_choices.dataDirectory) : std::nullopt;
}

std::optional<int> CStorageParamsDlg::FindNextFreeFileNumber(const std::string& folder, int first) const
{
    const char* extension = UpperExtension(m_fileType->Value());
    const auto name = [&](int number) { return fmt::sprintf("%s\\%d.%s", folder, number, extension); };
    std::error_code error;
    if (!fs::exists(ResolvePath(name(first)), error))
        return first;
    if (!Confirm(const_cast<CStorageParamsDlg*>(this),
                 fmt::sprintf("%s already exists.\nDo You Want To Find Next Available File?", name(first))))
        return std::nullopt;
    int number = first;
    for (int tried = 0; tried < kFileNumbersSearched && fs::exists(ResolvePath(name(number)), error); ++tried)
        ++number;
    return number;
}

bool CStorageParamsDlg::CheckSampleInterval()
{
    const double interval = m_context.sampleIntervalNs;
    const FileType type = m_fileType->Value();
    if (FileTypeTakesInterval(type, interval))
        return true;
    return m_fileType->Refuse(type == FileType::SegD ? "SEG-D format does not support current sample interval"
                                                     : "SEG-Y format does not support current sample interval");
}

bool CStorageParamsDlg::CheckTapeFormat()
{
    if (!m_saveToTape->Value() || !m_context.tapeFormat || *m_context.tapeFormat == TapeFormat::New)
        return true;
    const TapeFormat tape = *m_context.tapeFormat;
    if (TapeFormatOf(m_fileType->Value()) == tape)
        return true;
    m_fileType->Set(FileTypeOf(tape).value_or(FileType::Seg2));
    return m_fileType->Refuse(
        fmt::sprintf("UNABLE TO MIX FILE TYPES ON ONE TAPE. \nTAPE CONTAINS %s", FormatText(tape)));
}

void CStorageParamsDlg::OnSetup()
{
    std::array<DiskDrive, 3> drives = m_choices.diskDrives;
    if (!CDiskDriveSwitchDlg(drives, m_choices.diskDriveIndex, this).DoModal())
        return;
    m_choices.diskDrives = drives;
    RefreshDataPath();
    m_pathValid = true;
}

void CStorageParamsDlg::StoreTapeDrive()
{
    m_system.SetTapeDriveSlot(0, m_firstTapeDrive, m_capacity->Value());
}

void CStorageParamsDlg::OnMoreTapeDrives()
{
    if (!m_host)
        return;
    m_system.m_Tape.m_bCheckTapes = m_blankTest->Value();
    StoreTapeDrive();
    m_system.ConfigureTapeDrives(*m_host);
    m_firstTapeDrive = m_system.GetTapeDriveSlot(0);
    m_blankTest->Set(m_system.m_Tape.m_bCheckTapes);
    m_capacity->Set(m_system.FindTapeDriveSize(m_firstTapeDrive));
}
