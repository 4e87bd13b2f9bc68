#include "widgets/common/file_dialogs.h"

#include "platform/drives.h"
#include "platform/qt_text.h"
#include "widgets/message_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QUrl>

namespace {

struct FileType {
    std::string description;
    QStringList patterns;
};

std::vector<FileType> ParseFilter(const std::string& filter)
{
    std::vector<FileType> types;
    const std::vector<std::string_view> pieces = Tokens(filter, "|");
    for (std::size_t index = 0; index + 1 < pieces.size(); index += 2)
        types.push_back(
            {std::string(pieces[index]), ToQString(ReplaceAll(pieces[index + 1], "*.*", "*")).remove(' ').split(';')});
    if (types.empty())
        types.push_back({"All files (*.*)", {"*"}});
    return types;
}

std::string Caption(const FileRequest& request)
{
    if (!request.title.empty())
        return request.title;
    return request.mode == FileRequest::Mode::Open ? "Open" : "Save As";
}

QString HostName(const std::filesystem::path& path)
{
    return QFile::decodeName(path.c_str());
}

std::vector<std::string> ListFiles(const std::string& folder, const FileType& type)
{
    std::vector<std::string> names;
    const QString place = HostName(ResolvePath(folder));
    if (!place.isEmpty())
        for (const QString& name : QDir(place).entryList(type.patterns, QDir::Files, QDir::Name | QDir::IgnoreCase))
            names.push_back(FromQString(name));
    return names;
}

// Keeps the characters of a path from being typed into a file name.
class CMyFileEdit : public QObject {
public:
    explicit CMyFileEdit(QWidget* edit) : QObject(edit) { edit->installEventFilter(this); }

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QString typed = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->text() : QString();
        if (typed.isEmpty() || !typed.front().isPrint())
            return false;
        auto* edit = static_cast<QLineEdit*>(watched);
        if (edit->hasSelectedText())
            edit->clear();
        return QStringLiteral(":\\/").contains(typed) || (typed == "." && edit->text().isEmpty());
    }
};

// Enter in the name opens the file that it names, at the first press. Qt's dialog follows a typed path in its list of
// files, selecting each folder on the way, and lets go of them only while the name has the keyboard: once the list of
// completions has opened, which depends on how soon the folder was read while the name was typed, a folder stays
// selected beside the file, and Enter goes into that folder and empties the name instead. So Enter selects what the
// name says before the dialog takes it; a completion chosen in the list goes into the name first.
class CEnterOpens : public QObject {
public:
    explicit CEnterOpens(QFileDialog& dialog) : QObject(&dialog), m_dialog(dialog)
    {
        m_name = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (!m_name)
            return;
        m_name->installEventFilter(this);
        if (QCompleter* completer = m_name->completer()) {
            m_completions = completer->popup();
            m_completions->installEventFilter(this);
        }
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (watched == m_completions && m_completions->currentIndex().isValid()) {
            QTimer::singleShot(0, &m_dialog, [this] { Open(); });
            return false;
        }
        if (m_completions)
            m_completions->hide();
        Open();
        return true;
    }

    void Open()
    {
        // Several names in quotes are the dialog's own to take apart.
        const QString typed = m_name->text();
        if (!typed.isEmpty() && !typed.contains('"'))
            m_dialog.selectFile(typed);
        static_cast<QDialog&>(m_dialog).accept();
    }

    QFileDialog& m_dialog;
    QLineEdit* m_name = nullptr;
    QAbstractItemView* m_completions = nullptr;
};

} // namespace

namespace {

// Asks in Qt's own dialog, which matches patterns without regard to case and lets the drives be listed. The chosen
// files as stored paths; none after Cancel.
std::vector<std::string> AskForFiles(QWidget* parent, const FileRequest& request, bool several)
{
    const bool saving = request.mode == FileRequest::Mode::Save;
    QFileDialog dialog(parent, ToQString(Caption(request)));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.askBeforeOverwriting);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving    ? QFileDialog::AnyFile
                       : several ? QFileDialog::ExistingFiles
                                 : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(ToQString(request.defaultExtension));

    QStringList filters;
    for (const FileType& type : ParseFilter(request.filter))
        filters.append(ToQString(type.description).section('(', 0, 0).trimmed() + " (" + type.patterns.join(' ') + ')');
    dialog.setNameFilters(filters);

    QList<QUrl> drives;
    for (const Drive& drive : ListDrives())
        drives.append(QUrl::fromLocalFile(HostName(drive.folder)));
    dialog.setSidebarUrls(drives);
    dialog.setDirectory(HostName(ResolvePath(request.folder.empty() ? "\\" : request.folder)));
    dialog.selectFile(ToQString(request.fileName));
    new CEnterOpens(dialog);

    std::vector<std::string> chosen;
    if (dialog.exec() != QDialog::Accepted)
        return chosen;
    for (const QString& file : dialog.selectedFiles())
        chosen.push_back(StoredPath(QFile::encodeName(file).toStdString()));
    return chosen;
}

} // namespace

std::optional<std::string> AskForFile(QWidget* parent, const FileRequest& request)
{
    const std::vector<std::string> chosen = AskForFiles(parent, request, false);
    if (chosen.empty())
        return std::nullopt;
    return chosen.front();
}

std::vector<std::string> AskForExistingFiles(QWidget* parent, const FileRequest& request)
{
    return AskForFiles(parent, request, true);
}

CFileFixedDirDlg::CFileFixedDirDlg(FileRequest request, QWidget* parent)
    : CZovDialog(Caption(request), parent), m_request(std::move(request))
{
    IgnoreRememberedCenter();
    const std::vector<FileType> types = ParseFilter(m_request.filter);
    std::vector<std::string> descriptions;
    for (const FileType& type : types)
        descriptions.push_back(type.description);

    Form& form = Body();
    form.Text("folder", "Folder:", m_request.folder).Width(48).Enable(false);
    auto& files = form.List("files", 0, {}, 12);
    m_name = &form.Text("fileName", "File &name:", m_request.fileName);
    auto& type = form.Combo("fileType", "Files of &type:", 0, descriptions);
    OkButton().SetText(m_request.mode == FileRequest::Mode::Open ? "&Open" : "&Save");

    const auto listFiles = [this, &files, &type, types] {
        files.SetChoices(ListFiles(m_request.folder, types[static_cast<std::size_t>(type.Index())]));
        files.SetIndex(-1);
    };
    listFiles();
    type.OnChange(listFiles);
    files.OnChange([&] { m_name->Set(files.Text()); });
    connect(static_cast<QListWidget*>(files.Widget()), &QListWidget::itemDoubleClicked, this, [&] {
        m_name->Set(files.Text());
        accept();
    });
    new CMyFileEdit(m_name->Widget());
    m_name->Focus();
    OnCheck([this] { return CheckName(); });
}

std::string CFileFixedDirDlg::GetFileName() const
{
    std::string name(Trim(m_name->Value()));
    if (!name.empty() && name.find('.') == std::string::npos && !m_request.defaultExtension.empty())
        name += '.' + m_request.defaultExtension;
    return name;
}

std::string CFileFixedDirDlg::GetPathName() const
{
    return std::string(TrimRight(m_request.folder, "\\/")) + '\\' + GetFileName();
}

// Pasted text passes the key filter, so the whole name is checked here.
bool CFileFixedDirDlg::CheckName()
{
    const std::string name = GetFileName();
    if (name.empty())
        return m_name->Refuse("Please enter a file name.");

    std::error_code ignored;
    const std::filesystem::path file = ResolvePath(GetPathName());
    if (name.starts_with('.') || name.find_first_of("\\/:*?\"<>|") != std::string::npos || is_directory(file, ignored))
        return m_name->Refuse(name + "\nThe file name is not valid.");

    const bool found = exists(file, ignored);
    if (m_request.mode == FileRequest::Mode::Open)
        return found || m_name->Refuse(name + "\nFile not found.");
    return !found || !m_request.askBeforeOverwriting ||
           Confirm(this, name + " already exists.\nDo you want to replace it?", BoxDefault::Second);
}
