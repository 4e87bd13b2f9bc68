#include "survey/dialogs/new_log_dialog.h"

#include "core/files/file_helpers.h"
#include "core/operator/messages.h"
#include "platform/drives.h"
#include "survey/survey_files.h"
#include "widgets/message_dialog.h"

namespace {

// Why a log file could not be made, in the operator's words.
std::string ReasonOf(const std::error_code& error)
{
    switch (static_cast<std::errc>(error.value())) {
    case std::errc::no_such_file_or_directory:
        return "The path does not exist.\nMake sure that the correct path is given.";
    case std::errc::permission_denied:
        return "This file cannot be accessed.\nMake sure that you have security privileges on the network drive.";
    case std::errc::no_space_on_device: return "The Disk is full.\n";
    default: return "Cannot create this file.\n";
    }
}

} // namespace

CNewLogDialog::CNewLogDialog(NewSurveyEntries& entries, NewLogOptions options, QWidget* parent)
    : CZovDialog("New Survey Log File", parent)
{
    Form& form = Body();
    auto& name = form.Text("surveyName", "Survey Name", &entries.name).MaxLength(16).Required("Enter a survey name.");
    auto& line = form.Number("initialLineNumber", "Initial Line Number", &entries.lineNumber).Range(0, 9999);
    form.Number("initialTapeLabel", "Initial Tape Label", &entries.tapeLabel).Range(1, 999999);
    if (options.showSurveyType)
        form.Group("Survey Type", "surveyType").Radios("land", &entries.land, {{"Marine", false}, {"Land", true}});

    // A survey's name becomes part of its files' names, so it must not lead anywhere else.
    OnCheck([&name] {
        return IsPlainSurveyName(name.Value()) ||
               name.Refuse("A survey name cannot hold \\ / : * ? \" < > | or control characters.");
    });
    if (options.checkFile)
        OnCheck([this, &name, &line] {
            const std::string path = SurveyLogPath(name.Value(), line.Value());
            if (FileExists(path)) {
                if (!Confirm(this, path + "\nThis file already exists\n\nReplace existing file?", BoxDefault::Second))
                    return false;
            }
            File file(ResolvePath(path), File::Mode::Append);
            if (file)
                return true;
            PostMessageBox("File " + path + "\n\n" + ReasonOf(file.Error()), BoxIcon::Warning);
            reject();
            return false;
        });
}
