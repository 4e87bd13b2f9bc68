#include "tape/dialogs/export_dlg.h"

#include "core/operator/messages.h"
#include "platform/drives.h"

#include <QFileDialog>
#include <filesystem>
#include <fmt/printf.h>

namespace {

enum Separator { kComma = 0, kSpace = 1, kTab = 2 };

char SeparatorChar(int index)
{
    return index == kComma ? ',' : index == kSpace ? ' ' : '\t';
}

int SeparatorIndex(char separator)
{
    return separator == ',' ? kComma : separator == ' ' ? kSpace : kTab;
}

} // namespace

CExportDlg::CExportDlg(ExportOptions& options, std::function<std::vector<std::string>(const ExportOptions&)> written,
                       QWidget* parent)
    : CZovDialog("Export Data Settings", parent)
{
    Form& form = Body();
    Form& name = form.Row();
    auto& file = name.Text("fileName", "File name", &options.fileName).Width(40);
    auto confirmed = std::make_shared<std::string>();
    name.Button("saveAs", "Save as", [this, &file, confirmed] {
        const QString chosen = QFileDialog::getSaveFileName(
            this, "Save as", QString::fromStdString(ResolvePath(file.Value()).string()), "Ascii Files (*.txt)");
        if (chosen.isEmpty())
            return;
        std::string path = chosen.toStdString();
        if (std::filesystem::path(path).extension().empty())
            path += ".txt";
        file.Set(StoredPath(path));
        *confirmed = path; // the file dialog has asked about replacing it
    });
    form.Check("channelNumbers", "Export Channel Number", &options.channelNumbers);
    form.Check("millivolts", "Convert data to mV (Use Descaling Factor)", &options.millivolts);
    auto& layout =
        form.Radios("layout", &options.layout,
                    {{"Export Data In Column Separated By", ExportOptions::Layout::Columns},
                     {"Export Data Of Each Channel In Separate Files", ExportOptions::Layout::FilePerTrace}});
    auto& separator = form.Combo("separator", "Separator", SeparatorIndex(options.separator),
                                 {{"COMMA", kComma}, {"SPACE", kSpace}, {"TAB", kTab}});
    separator.EnabledWhen([&layout] { return layout.Value() == ExportOptions::Layout::Columns; });
    OkButton().SetText("Export");

    OnCheck([&, written, confirmed] {
        ExportOptions wanted = options;
        wanted.fileName = file.Value();
        wanted.layout = layout.Value();
        std::vector<std::string> existing;
        for (const std::string& path : written(wanted)) {
            std::error_code error;
            if (std::filesystem::exists(path, error) && !(path == *confirmed))
                existing.push_back(path);
        }
        if (!existing.empty()) {
            std::string names;
            for (std::size_t k = 0; k < existing.size() && k < 5; ++k)
                names += existing[k] + "\n";
            if (existing.size() > 5)
                names += fmt::sprintf("and %d more files\n", static_cast<int>(existing.size() - 5));
            const char* question = existing.size() == 1 ? "This file already exists\n\nReplace existing file?"
                                                        : "These files already exist\n\nReplace existing files?";
            if (ShowMessageBox(names + question, {BoxButtons::YesNo, BoxIcon::Question, BoxDefault::Second}) !=
                BoxAnswer::Yes)
                return false;
        }
        const std::filesystem::path resolved = ResolvePath(wanted.fileName);
        const std::filesystem::path folder = resolved.parent_path();
        std::error_code error;
        if (resolved.empty() || (!folder.empty() && !std::filesystem::is_directory(folder, error)))
            return file.Refuse("File " + wanted.fileName +
                               "\n\nThe path does not exist.\nMake sure that the correct path is given.");
        return true;
    });
    OnStore([&options, &separator] { options.separator = SeparatorChar(separator.Value()); });
}
