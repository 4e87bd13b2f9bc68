#include "core/files/folders.h"
#include "model/params/params_file.h"
#include "platform/file.h"
#include "support/dialogs/dialog_driver.h"
#include "support/faults/failed_calls.h"
#include "survey/commands/survey_fixture.h"
#include "survey/dialogs/operator_log_dialog.h"

#include <gmock/gmock.h>

#include <QCoreApplication>

using testing::HasSubstr;
using testing::IsSupersetOf;

namespace {

// The boxes posted to the frame, once `count` of them have come.
std::vector<std::string> BoxesOnceCome(ModalWindows& windows, std::size_t count)
{
    std::vector<std::string> boxes;
    EXPECT_TRUE(Eventually([&] {
        std::ranges::move(windows.TakeMessages(), std::back_inserter(boxes));
        QCoreApplication::processEvents();
        return boxes.size() >= count;
    }));
    return boxes;
}

} // namespace

// A parameter file that cannot be written, whether saved with the survey or after a record to keep the next file
// number, is told in the survey log, and so in the error log, and in a box.
TEST(ParameterFileSaves, AFailedSaveIsLoggedAndBoxed)
{
    ASSERT_TRUE(FailCallsHere({})) << "the call failer is not loaded";
    Survey survey;
    ModalWindows windows;
    const std::string log = SurveyLogPath("Test", 1);
    ASSERT_TRUE(survey.doc.UseLogFile(log, SurveyLog::Mode::Overwrite));
    const std::string parameters = ParameterPathOfLog(log);
    const std::string why = "No space left on device";

    FailCallsHere({{.kind = "open", .path = ".prm", .error = "ENOSPC", .count = 0}});
    EXPECT_FALSE(survey.doc.SaveParameterFiles());
    survey.Params().m_nNextFileNum = 9;
    survey.doc.KeepNextFileNumber();
    FailCallsHere({});

    const std::string notWritten = "Cannot write the parameter file " + parameters + "\n" + why;
    const std::string notKept = "NEXT FILE NUMBER 9 NOT KEPT IN " + parameters + ": " + why;
    const std::vector<std::string> boxes = BoxesOnceCome(windows, 3);
    EXPECT_THAT(boxes, IsSupersetOf({notWritten, notKept}));
    const std::string logged = ReadTextFile(ResolvePath(log)).value_or("");
    EXPECT_THAT(logged, HasSubstr("*** " + notWritten + "\n"));
    EXPECT_THAT(logged, HasSubstr("*** " + notKept + "\n"));
}

// A parameter file written whole whose folder could not be flushed holds the new values until a power cut: the survey
// log and the box say so, rather than that it was not written.
TEST(ParameterFileSaves, AWrittenFileWhoseFolderWasNotFlushedIsToldAsSuch)
{
    ASSERT_TRUE(FailCallsHere({})) << "the call failer is not loaded";
    Survey survey;
    ModalWindows windows;
    const std::string log = SurveyLogPath("Test", 1);
    ASSERT_TRUE(survey.doc.UseLogFile(log, SurveyLog::Mode::Overwrite));
    const std::string parameters = ParameterPathOfLog(log);
    const std::string folder = ResolvePath(parameters).parent_path().filename().string();

    FailCallsHere({{.kind = "fsync", .path = folder, .count = 0}});
    EXPECT_FALSE(survey.doc.SaveParameterFiles());
    survey.Params().m_nNextFileNum = 15;
    survey.doc.KeepNextFileNumber();
    FailCallsHere({});

    const std::string written =
        parameters + " is written but may not be on the disk: its folder could not be flushed\nInput/output error";
    const std::string kept = "NEXT FILE NUMBER 15 IS IN " + parameters +
                             " BUT MAY NOT BE ON THE DISK: ITS FOLDER COULD NOT BE FLUSHED: Input/output error";
    const std::vector<std::string> boxes = BoxesOnceCome(windows, 2);
    EXPECT_THAT(boxes, IsSupersetOf({written, kept}));
    const std::string logged = ReadTextFile(ResolvePath(log)).value_or("");
    EXPECT_THAT(logged, HasSubstr("*** " + written + "\n"));
    EXPECT_THAT(logged, HasSubstr("*** " + kept + "\n"));
    CParams stored;
    CInitInfo system;
    ASSERT_EQ(LoadParameterFile(stored, ResolvePath(parameters), system, false), ParamsLoadResult::Loaded);
    EXPECT_EQ(static_cast<int>(stored.m_nNextFileNum), 15) << "the file holds the number";
}

// The operator log list goes into a folder of its own, made at its first save: a folder that cannot be made is told
// with its reason, as a list that cannot be written is, and the program goes on.
TEST(ParameterFileSaves, AListWhoseFolderCannotBeMadeIsTold)
{
    ASSERT_TRUE(FailCallsHere({})) << "the call failer is not loaded";
    Survey survey;
    ModalWindows windows;
    const std::string log = SurveyLogPath("Test", 1);
    ASSERT_TRUE(survey.doc.UseLogFile(log, SurveyLog::Mode::Overwrite));
    std::filesystem::remove_all(ResolvePath(MakeParamsFilePath("Template")));

    FailCallsHere({{.kind = "mkdir", .path = "Template", .error = "EACCES", .count = 0}});
    {
        COperatorLogDlg dialog(false);
        DialogDriver ui(dialog);
        EXPECT_TRUE(ui.Ok());
    }
    FailCallsHere({});

    const std::string told =
        "Cannot write the operator log list " + MakeParamsFilePath("Template\\QV_Survey.tmp") + "\nPermission denied";
    const std::vector<std::string> boxes = BoxesOnceCome(windows, 1);
    EXPECT_THAT(boxes, testing::Contains(told));
    EXPECT_THAT(ReadTextFile(ResolvePath(log)).value_or(""), HasSubstr("*** " + told + "\n"));
}
