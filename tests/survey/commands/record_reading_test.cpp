#include "survey/commands/record_reading.h"

#include "platform/drives.h"
#include "platform/file.h"
#include "sim/tape/tape_drive_sim.h"
#include "storage/formats/record_files.h"
#include "storage/media/tape_drive_set.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/test_home.h"
#include "support/records/test_records.h"
#include "survey/commands/survey_commands.h"
#include "survey_fixture.h"
#include "survey_tape.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <fstream>
#include <functional>

using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;

namespace {

constexpr const char* kFolder = "C:\\1000";

// Saves a record of four channels in the folder, and gives the file's stored path.
std::string SaveShot(FileType type, int fileNumber, bool newFile = true, float scale = 1)
{
    std::filesystem::create_directories(ResolvePath(kFolder));
    auto shot =
        MakeTestRecord(4, 64, 250'000, [scale](int trace, int sample) { return scale * TestSignal(trace, sample); });
    shot->m_fileType = type;
    shot->m_SegY.newFile = newFile;
    SegYDiskState segY;
    const WriteResult written = SaveToDisk(*shot, kFolder, fileNumber, segY);
    EXPECT_EQ(written.status, kIoOk);
    return written.path;
}

} // namespace

TEST(RecordReading, ASavedFileStackedOntoItselfHasEverySampleDoubled)
{
    Survey survey(4);
    const std::string path = SaveShot(FileType::Seg2, 1);
    RecordReading reading;
    ASSERT_TRUE(reading.ReadFile(survey.doc, path, false));
    const int first = survey.Params().m_iCurDataNdx;
    ASSERT_TRUE(reading.ReadFile(survey.doc, path, true));
    const int second = survey.Params().m_iCurDataNdx;
    ASSERT_NE(first, second);
    const CSeisData& stacked = survey.pool.At(second);
    EXPECT_EQ(stacked.GetDataState(), DataState::ReadFromDisk);
    for (int trace = 0; trace < 4; ++trace)
        for (const int sample : {0, 9, 63})
            EXPECT_NEAR(stacked.GetTraceData(trace)[sample], 2 * TestSignal(trace, sample), 0.01) << trace;
    EXPECT_FALSE(reading.CanReadNext());
}

TEST(RecordReading, ReadNextWalksTheRecordsOfASegYFile)
{
    Survey survey(4);
    const std::string path = SaveShot(FileType::SegY, 12);
    SaveShot(FileType::SegY, 13, false, 2);
    SaveShot(FileType::SegY, 14, false, 3);
    RecordReading reading;
    ASSERT_TRUE(reading.ReadFile(survey.doc, path, false));
    ASSERT_TRUE(reading.CanReadNext());
    const auto current = [&]() -> const CSeisData& { return survey.pool.At(survey.Params().m_iCurDataNdx); };
    EXPECT_EQ(current().m_nFileNumber, 12);
    for (const int number : {13, 14}) {
        ASSERT_TRUE(reading.ReadNextDiskFile(survey.doc));
        EXPECT_EQ(current().m_nFileNumber, number);
        EXPECT_NEAR(current().GetTraceData(1)[9], (number - 11) * TestSignal(1, 9), 0.01);
    }
    EXPECT_FALSE(reading.ReadNextDiskFile(survey.doc));
    EXPECT_FALSE(reading.CanReadNext());

    // A SEG-2 file read afterwards has no next record.
    ASSERT_TRUE(reading.ReadFile(survey.doc, SaveShot(FileType::Seg2, 20), false));
    EXPECT_FALSE(reading.CanReadNext());
}

// A file cut short, a file that is no record and a SEG-Y of a sample format that is not read: the record in memory, its
// file numbers and the windows stay as they were, and one log line says what failed.
TEST(RecordReading, AFailedReadChangesNothingAndSaysWhy)
{
    const auto cut = [](const std::string& path) {
        std::filesystem::resize_file(ResolvePath(path), std::filesystem::file_size(ResolvePath(path)) - 100);
        return path;
    };
    const auto notARecord = [](const std::string& path) {
        std::ofstream(ResolvePath(path), std::ios::binary | std::ios::trunc) << "A LETTER HOME, NOT A RECORD";
        return path;
    };
    const auto shortSegY = [](const std::string& path) {
        std::fstream file(ResolvePath(path), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(3200 + 24);
        file.write("\0\3", 2); // 2-byte integers
        return path;
    };
    const struct {
        FileType type;
        std::function<std::string(const std::string&)> spoil;
        const char* why;
    } cases[] = {
        {FileType::Seg2, cut, "NOT A RECORD OF THIS KIND, OR CUT SHORT"},
        {FileType::Seg2, notARecord, "NOT A RECORD OF THIS KIND"},
        {FileType::SegY, shortSegY, "NOT A RECORD OF THIS KIND"},
    };
    for (const auto& c : cases) {
        Survey survey(4);
        ModalWindows windows;
        RecordReading reading;
        ASSERT_TRUE(reading.ReadFile(survey.doc, SaveShot(FileType::Seg2, 3), false));
        const int shown = survey.Params().m_iCurDataNdx;
        survey.Params().m_nNextFileNum = 8;
        const std::size_t lines = survey.doc.Log().LineCount();

        const std::string bad = c.spoil(SaveShot(c.type, 5));
        EXPECT_FALSE(reading.ReadFile(survey.doc, bad, false)) << bad;
        EXPECT_FALSE(reading.CanReadNext());
        EXPECT_EQ(survey.Params().m_iCurDataNdx, shown);
        EXPECT_EQ(survey.Params().m_nNextFileNum, 8);
        const CSeisData& current = survey.pool.At(shown);
        EXPECT_EQ(current.GetDataState(), DataState::ReadFromDisk);
        EXPECT_EQ(current.m_nFileNumber, 3);
        EXPECT_NEAR(current.GetTraceData(1)[9], TestSignal(1, 9), 0.01);
        windows.TakeMessages();
        ASSERT_EQ(survey.doc.Log().LineCount(), lines + 1);
        EXPECT_THAT(survey.doc.Log().LineText(lines), AllOf(HasSubstr("*** FILE NOT READ"), HasSubstr(c.why)));
        // The element of the failed read is free again.
        for (int element = 0; element < survey.pool.Size(); ++element) {
            if (element != shown) {
                EXPECT_EQ(survey.pool.At(element).GetDataState(), DataState::MemoryClear) << element;
            }
        }
    }
}

// The log window and the survey log file get the same line for a record read, whatever the file is called, and it
// ends in its status; one whose name holds no number is named by it there.
TEST(RecordReading, ARecordReadReachesTheSurveyLogFileAsTheLogWindowShowsIt)
{
    const struct {
        FileType type;
        const char* name;
        const char* logged;
    } cases[] = {
        {FileType::SegY, "sines2.sgy", " FFID  sines2 (Stack"},
        {FileType::Seg2, "syn.dat", " File     syn (Stack"},
        {FileType::SegY, "77.sgy", " FFID      77 (Stack"},
    };
    for (const auto& c : cases) {
        Survey survey(4);
        const std::string saved = SaveShot(c.type, 5);
        const std::string path = std::string(kFolder) + "\\" + c.name;
        std::filesystem::rename(ResolvePath(saved), ResolvePath(path));
        RecordReading reading;
        ASSERT_TRUE(reading.ReadFile(survey.doc, path, false));
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        std::string window;
        for (std::size_t line = 0; line < survey.doc.Log().LineCount(); ++line) {
            window += survey.doc.Log().LineText(line);
            if (!window.ends_with('\n'))
                window += '\n';
        }
        const std::size_t logged = window.find(c.logged);
        ASSERT_NE(logged, std::string::npos) << window;
        EXPECT_THAT(window.substr(logged, window.find('\n', logged) - logged), EndsWith(" READ")) << c.name;
        EXPECT_EQ(ReadTextFile(ResolvePath(SurveyLogPath("Test", 1))).value_or(""), window) << c.name;
    }
}

// A record of the SEG-Y file that cannot be read leaves the one shown before it.
TEST(RecordReading, ReadNextThatFailsKeepsTheRecordShown)
{
    Survey survey(4);
    const std::string path = SaveShot(FileType::SegY, 12);
    SaveShot(FileType::SegY, 13, false, 2);
    std::filesystem::resize_file(ResolvePath(path), std::filesystem::file_size(ResolvePath(path)) - 10);
    RecordReading reading;
    ASSERT_TRUE(reading.ReadFile(survey.doc, path, false));
    const int shown = survey.Params().m_iCurDataNdx;
    EXPECT_FALSE(reading.ReadNextDiskFile(survey.doc));
    EXPECT_EQ(survey.Params().m_iCurDataNdx, shown);
    EXPECT_EQ(survey.pool.At(shown).m_nFileNumber, 12);
    EXPECT_NEAR(survey.pool.At(shown).GetTraceData(1)[9], TestSignal(1, 9), 0.01);
    EXPECT_FALSE(reading.CanReadNext());
}

TEST(RecordReading, UnsavedDataOrARunningStackBlocksEveryRead)
{
    Survey survey(4);
    survey.Params().m_iStackCount = 2;
    RecordReading reading;
    ModalWindows windows;
    survey.Params().m_iCurDataNdx = -1;
    EXPECT_FALSE(reading.ReadDiskFile(survey.doc, false));
    EXPECT_THAT(windows.TakeMessages(), ElementsAre("SAVE OR CLEAR UNSAVED DATA BEFORE READING IN FILE"));
}

// The question comes with the boards disarmed: Yes unfreezes them and clears their memory, which they take only then.
TEST(RecordReading, FrozenChannelsOverAnEmptyMemoryAreGivenUpOnlyOnYesAndWithTheBoardsDisarmed)
{
    const struct {
        BoxAnswer answer;
        bool frozenAfter;
        std::vector<std::string> sent;
    } cases[] = {
        {BoxAnswer::No, true, {"Disarm", "Arm"}},
        {BoxAnswer::Yes, false, {"Disarm", "SetFreezeChanls", "ClearAcqMemory", "Arm"}},
    };
    for (const auto& c : cases) {
        Survey survey(4);
        survey.Params().m_iFreeze[1] = true;
        survey.doc.ToggleArm();
        survey.boards.Take();
        RecordReading reading;
        ModalWindows windows;
        windows.Answer(c.answer);
        if (c.answer == BoxAnswer::Yes)
            windows.OnDialog([](DialogDriver& ui) { static_cast<QDialog&>(ui.Window()).reject(); });
        EXPECT_FALSE(reading.ReadDiskFile(survey.doc, false));
        EXPECT_THAT(windows.TakeMessages(),
                    ElementsAre("FREEZE CHANNEL DATA WILL BE DESTROYED, PROCEED (YES) OR ABORT (NO)"));
        EXPECT_EQ(survey.Params().m_iFreeze[1], c.frozenAfter);
        EXPECT_EQ(survey.boards.Take(), c.sent);
        EXPECT_TRUE(survey.doc.IsArmed());
    }
}

TEST(RecordReading, TheOpenDialogStartsWhereTheLastReadWasAndWithItsKind)
{
    Survey survey(4);
    const std::string path = SaveShot(FileType::SegY, 7);
    RecordReading reading;
    ModalWindows windows;
    windows.OnDialog([&](DialogDriver& ui) {
        auto& dialog = dynamic_cast<QFileDialog&>(ui.Window());
        dialog.selectNameFilter("Seismic SEG-Y File (*.sgy)");
        ui.Find<QLineEdit>("fileNameEdit").setText(QString::fromStdString(ResolvePath(path).string()));
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(reading.ReadDiskFile(survey.doc, false));
    EXPECT_TRUE(reading.CanReadNext());
    std::string folder;
    std::string filter;
    windows.OnDialog([&](DialogDriver& ui) {
        auto& dialog = dynamic_cast<QFileDialog&>(ui.Window());
        folder = dialog.directory().absolutePath().toStdString();
        filter = dialog.selectedNameFilter().toStdString();
        static_cast<QDialog&>(dialog).reject();
    });
    EXPECT_FALSE(reading.ReadDiskFile(survey.doc, false));
    EXPECT_EQ(std::filesystem::path(folder), ResolvePath(kFolder));
    EXPECT_EQ(filter, "Seismic SEG-Y File (*.sgy)");
}

// Files 1 to 3 on the tape of a simulated drive, which the survey reads back.
struct TapeReading : testing::Test {
    // The file number of the current record, and whether its samples are that file's.
    int Current()
    {
        const CSeisData& record = survey.pool.At(survey.Params().m_iCurDataNdx);
        EXPECT_EQ(record.GetDataState(), DataState::ReadFromTape);
        EXPECT_NEAR(record.GetTraceData(2)[5], float(record.m_nFileNumber * 1000 + 7), 0.01f);
        return record.m_nFileNumber;
    }

    Survey survey{4};
    SurveyTape tape{survey, 3};
    RecordReading reading;
};

// Previous goes to the file before the last one written or read, and stays on the first at the start of the tape.
TEST_F(TapeReading, PreviousAndNextWalkTheFilesFromTheLastOneWritten)
{
    std::vector<int> walked;
    for (const int count : {-3, -3, -3, 0, 0}) {
        ASSERT_TRUE(reading.ReadTapeRelative(survey.doc, count)) << count;
        walked.push_back(Current());
    }
    EXPECT_THAT(walked, ElementsAre(2, 1, 1, 2, 3));
    EXPECT_FALSE(reading.CanReadNext());
}

TEST_F(TapeReading, AFileIsFoundByItsNumberAndAMissingOneIsLoggedAndLeavesTheRecordShown)
{
    ASSERT_TRUE(reading.ReadTapeByNumber(survey.doc, 2, true));
    EXPECT_EQ(Current(), 2);
    EXPECT_FALSE(reading.ReadTapeByNumber(survey.doc, 9, true));
    EXPECT_EQ(Current(), 2);
    const SurveyLog& log = survey.doc.Log();
    EXPECT_THAT(log.LineText(log.LineCount() - 1), HasSubstr("*** TAPE FILE 9 NOT READ: "));
}

// The File menu's tape commands: the skip count that the operator typed is kept and counted from the file read last,
// a cancelled question reads nothing, and a tape that was ejected has nothing more to read.
TEST_F(TapeReading, TheMenuSkipsByTheCountTypedReadsTheFileAskedForAndEjectsOnlyOnYes)
{
    ModalWindows windows;
    const auto run = [&](CommandId id) {
        survey.frame.Commands().Find(id)->run(survey.doc);
        return Current();
    };
    const auto answer = [&](const char* number, bool rewind = false) {
        windows.OnDialog([=](DialogDriver& ui) {
            ui.Type("number", number);
            if (rewind)
                ui.SetChecked("rewindFirst");
            ui.Ok();
        });
    };
    answer("2");
    EXPECT_EQ(run(CommandId::ReadTapeSkipBackward), 1);
    std::string offered;
    windows.OnDialog([&](DialogDriver& ui) {
        offered = ui.Text("number");
        ui.Ok();
    });
    EXPECT_EQ(run(CommandId::ReadTapeSkipForward), 3);
    EXPECT_EQ(offered, "2");
    EXPECT_EQ(run(CommandId::ReadTapePrevious), 2);
    answer("1", true);
    EXPECT_EQ(run(CommandId::ReadTapeFile), 1);
    const int element = survey.Params().m_iCurDataNdx;
    windows.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    survey.frame.Commands().Find(CommandId::ReadTapeSkipForward)->run(survey.doc);
    EXPECT_EQ(survey.Params().m_iCurDataNdx, element);
    EXPECT_TRUE(windows.TakeMessages().empty());

    windows.Answer(BoxAnswer::No);
    survey.frame.Commands().Find(CommandId::EjectTape)->run(survey.doc);
    EXPECT_EQ(run(CommandId::ReadTapeNext), 2);
    const int shown = survey.Params().m_iCurDataNdx;
    windows.Answer(BoxAnswer::Yes);
    survey.frame.Commands().Find(CommandId::EjectTape)->run(survey.doc);
    survey.frame.Commands().Find(CommandId::ReadTapeNext)->run(survey.doc);
    EXPECT_THAT(windows.TakeMessages(),
                ElementsAre("About to eject tape, continue?", "About to eject tape, continue?", "IT IS A NEW TAPE"));
    EXPECT_EQ(survey.Params().m_iCurDataNdx, shown);
}

// A new survey offers to eject the tape only when the records go to tape and the tape holds some.
TEST_F(TapeReading, ANewSurveyOffersToEjectATapeWithRecords)
{
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    NewSurvey(survey.doc);
    EXPECT_TRUE(windows.TakeMessages().empty());

    survey.Params().m_bSaveToTape = true;
    for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        windows.Answer(answer);
        windows.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
        NewSurvey(survey.doc);
        EXPECT_THAT(windows.TakeMessages(), ElementsAre("Eject tape now?"));
        EXPECT_EQ(tape.tapes->HasSelection(), answer == BoxAnswer::No);
    }
    windows.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    NewSurvey(survey.doc);
    EXPECT_TRUE(windows.TakeMessages().empty());
}
