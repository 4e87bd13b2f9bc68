#include "dialogs/network/flash_dialogs.h"

#include "core/files/folders.h"
#include "core/settings/registry.h"
#include "network/slave_driver.h"
#include "platform/bytes.h"
#include "platform/drives.h"
#include "widgets/common/file_dialogs.h"
#include "widgets/message_dialog.h"
#include "widgets/wait_cursor.h"

#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QTimer>
#include <fstream>

namespace {

constexpr const char* kSplashText =
    "This utility allows you to UPDATE the BIOS (also called LOADER) for your Brenlo, TR7100, Palivant PQ or Tovrisk "
    "KW acquisition boards. For Brenlos or TR7100 this process is performed from your PC; For the PQ or KW, it is "
    "performed by the built-in PC. Updating ERASES the previous BIOS and RE-PROGRAMS a new one. Since the BIOS is "
    "essential for operation, we have the following warnings:";

// Paragraphs, with an empty line between them.
constexpr std::array<const char*, 9> kSplashWarnings{
    "Do not proceed unless directed by the factory.",
    "A failed update may leave the units unusable. They would then have to be sent to Halvorn for repair.",
    "Avoid updating in the field or just before a survey. Update one unit at a time.",
    "Read the operating manual before you begin.",
    "Keep the batteries charged and every connection intact during the whole process.",
    "All 8-channel boards must have been detected at start-up (a 16-channel unit shows 2 boards).",
    "Use the controller version that you already use, and install the new one only afterwards (a console needs a "
    "mouse for that).",
    "Do not touch the equipment until you are told to.",
    "After a successful update, install the latest Quarvel Controller version.",
};

const char* const kNotReady = "Ready - You must select a valid Update File to enable the Start Burning button";
const char* const kNotCompatible =
    "Ready - You must select a valid Update File in order to enable the Start Burning button";

enum class FileError { CannotOpen = 1, CannotRead = 2, Empty = 3, NotCompatible = 4 };

void ShowFileError(QWidget* parent, FileError error, const std::string& name)
{
    switch (error) {
    case FileError::CannotOpen: ShowMessage(parent, name + "\ncannot be open", BoxIcon::Error); break;
    case FileError::CannotRead: ShowMessage(parent, name + "\ncannot be read", BoxIcon::Error); break;
    case FileError::Empty: ShowMessage(parent, name + "\nis empty"); break;
    case FileError::NotCompatible: ShowMessage(parent, name + "\nis not a compatible flash update file"); break;
    }
}

} // namespace

CFlashSplashDlg::CFlashSplashDlg(QWidget* parent) : CZovDialog("What Is The Seismograph BIOS Update Utility ?", parent)
{
    Form& form = Body();
    form.Label("explanation", kSplashText).Wrapped(90);
    auto* list = new QListWidget;
    for (std::size_t index = 0; index < kSplashWarnings.size(); ++index) {
        if (index > 0)
            list->addItem("");
        list->addItem(kSplashWarnings[index]);
    }
    list->setWordWrap(true);
    list->setMinimumSize(640, 260);
    form.Add("warnings", list);
    OkButton().SetText("I Agree");
    CancelButton().SetText("I Do Not Agree");
}

CFlashCheckDlg::CFlashCheckDlg(QWidget* parent) : CZovDialog("Veduv Burner", parent)
{
    Form& form = Body();
    form.Label("LOOK AT THE POWER LED BLINK RATE!");
    form.Label("If it is blinking 1/4s On and 1/4s Off -> Burning is processing DO NOT switch the Brenlo Off \n"
               "WAIT FOR a different state");
    form.Label("If it is blinking 3s On and 1s (or 3s) Off -> Burning has been successfull. You MUST switch off  &&  "
               "back on the Brenlo in order to run the controller")
        .Wrapped(90);
    form.Label("No Blinking -> Burning Failed\nBurning must be performed at the factory");
    CancelButton().Show(false);
}

CFlashBunerDlg::CFlashBunerDlg(CSlaveDriver* driver, QWidget* parent)
    : CZovDialog("Veduv Burner", parent), m_driver(driver), m_icon(new QLabel), m_worker(*this, "loader update")
{
    Form& form = Body();
    Form& state = form.Row();
    state.Add("stateIcon", m_icon);
    m_status = &state.Label("status", "").Wrapped(70);
    m_folder = &form.Text("currentDirectory", "Current Directory :", "").Width(60);
    Form& file = form.Row();
    m_file = &file.Text("updateFile", "Veduv Update File Name:", "").MaxLength(2048).Width(50);
    m_file->OnChange([this] { CheckFile(false); });
    file.Button("browse", "Browse...", [this] { Browse(); });

    OkButton().Show(false);
    m_start = &AddButton("startBurning", "Start Burning", [this] { StartBurning(); });
    m_start->MakeDefault();
    m_start->Enable(false);
    CancelButton().SetText("Exit");
}

CFlashBunerDlg::~CFlashBunerDlg()
{
    m_worker.Stop();
}

void CFlashBunerDlg::OnInitDialog()
{
    m_folder->Set(GetRegSectionString(kFlashSection, "LastDir", GetProgramFolder()));
    m_file->Set(GetRegSectionString(kFlashSection, "LastFile", ""));
    m_worker.Start();
    CheckFile(true);
}

void CFlashBunerDlg::OnCancel()
{
    // An upload cannot be left half done.
    if (!m_busy)
        CZovDialog::OnCancel();
}

std::string CFlashBunerDlg::FilePath() const
{
    const std::string name = m_file->Value();
    const bool complete = (name.size() >= 2 && name[1] == ':') || name.starts_with('/') || name.starts_with('\\');
    return complete ? name : MakeFolderFilePath(m_folder->Value(), name);
}

void CFlashBunerDlg::SetStatus(const std::string& text, State state)
{
    m_status->Set(text);
    const auto icon = state == State::Ready     ? QStyle::SP_MessageBoxInformation
                      : state == State::Working ? QStyle::SP_BrowserReload
                                                : QStyle::SP_MessageBoxWarning;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    m_icon->setPixmap(style()->standardIcon(icon).pixmap(size, size));
}

void CFlashBunerDlg::CheckFile(bool tell)
{
    m_fileOk = false;
    const std::string name = m_file->Value();
    std::ifstream file;
    if (!name.empty())
        file.open(ResolvePath(FilePath()), std::ios::binary);
    std::array<char, 20> header{};
    if (file.is_open())
        file.read(header.data(), header.size());
    const std::streamsize got = file.is_open() ? file.gcount() : 0;

    // No name says nothing yet; a file that cannot be opened or holds nothing leaves the last good one remembered.
    if (got == 0) {
        if (tell && !name.empty())
            ShowFileError(this, file.is_open() ? FileError::Empty : FileError::CannotOpen, name);
        SetStatus(kNotReady, State::Ready);
        m_start->Enable(false);
        return;
    }

    std::optional<FileError> error;
    if (got < static_cast<std::streamsize>(header.size()))
        error = FileError::CannotRead;
    else if (ByteReader(AsBytes(std::string_view(header.data(), header.size()))).U16() != kFlashUpdateMagic)
        error = FileError::NotCompatible;
    if (tell) {
        WriteRegSectionString(kFlashSection, "LastDir", m_folder->Value());
        if (error)
            ShowFileError(this, *error, name);
    }
    // Only a file that the loader can take counts as checked, so that Start never resets the boards for nothing.
    m_fileOk = !error;
    if (m_fileOk && tell)
        WriteRegSectionString(kFlashSection, "LastFile", name);
    SetStatus(m_fileOk ? "Ready" : kNotCompatible, State::Ready);
    m_start->Enable(m_fileOk);
}

void CFlashBunerDlg::Browse()
{
    FileRequest request{.title = "Veduv Update File",
                        .folder = m_folder->Value(),
                        .filter = "Veduv Update File (*exe)|*.exe*|",
                        .defaultExtension = "exe"};
    const auto chosen = AskForFile(this, request);
    if (!chosen)
        return;
    const auto cut = chosen->find_last_of("\\/");
    m_folder->Set(cut == std::string::npos ? m_folder->Value() : chosen->substr(0, cut));
    m_file->Set(*chosen);
    CheckFile(true);
}

void CFlashBunerDlg::StartBurning()
{
    if (m_busy)
        return;
    CheckFile(true);
    if (!m_fileOk)
        return;
    SetStatus("Confirmation", State::Ready);
    const std::string path = FilePath();
    if (!Confirm(this, fmt::sprintf("The Veduv will be updated with the file\n\t%s\n\nDo you confirm ?", path)) ||
        !m_driver) {
        CheckFile(false);
        return;
    }

    m_busy = true;
    m_start->Enable(false);
    CancelButton().Enable(false);
    m_waitCursor = std::make_unique<WaitCursor>();
    SetStatus("Sending the update to the boards", State::Working);
    m_worker.Post([this, path] {
        const bool sent = m_driver->LoadFirmware(path);
        return [this, sent] { Uploaded(sent); };
    });
}

void CFlashBunerDlg::Uploaded(bool success)
{
    if (!success) {
        m_waitCursor.reset();
        m_busy = false;
        m_result = Result::Failed;
        CancelButton().Enable(true);
        CheckFile(false);
        return;
    }
    m_result = Result::Sent;
    CountDown(kCountdownFrom);
}

void CFlashBunerDlg::CountDown(int seconds)
{
    if (seconds < 0) {
        m_waitCursor.reset();
        SetStatus("Check out LED", State::Burning);
        CFlashCheckDlg(this).DoModal();
        m_busy = false;
        done(Rejected);
        return;
    }
    SetStatus(fmt::sprintf("Estimated Burning Time Remaining: %d s", seconds), State::Burning);
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::Real(kCountdownStep)), this,
                       [this, seconds] { CountDown(seconds - 1); });
}
