// What a crew meets in the field: a cable cut while a shot comes in, a board that resets, a disk that fills, and the
// computer's power gone at any moment. Each is told to the operator, nothing hangs, and a file that the survey log
// calls saved is always whole.

#include "model/config/init_info.h"
#include "model/params/params_file.h"
#include "storage/formats/record_files.h"
#include "support/controller/controller_session.h"
#include "support/faults/failed_calls.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <gmock/gmock.h>

#include <fmt/printf.h>

#include <csignal>
#include <random>
#include <thread>

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

const std::vector<int> kLines{3, 3};

bool IsWholeRecord(const std::filesystem::path& file)
{
    CSeisData record;
    return ReadRecordFile(record, file);
}

// The shot that the simulator numbered into the record's first trace.
int ShotOfRecord(const std::filesystem::path& file)
{
    CSeisData record;
    if (!ReadRecordFile(record, file))
        return 0;
    const std::span<const float> samples = record.GetTraceData(0);
    return static_cast<int>(std::lround(samples[3] / samples[0]));
}

// The field record numbers of every record in the data folder, those of a SEG-Y file set aside included.
std::vector<int> FieldRecordNumbers(const std::filesystem::path& folder)
{
    std::vector<int> numbers;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".dat")) {
            numbers.push_back(std::stoi(name));
        } else if (name.ends_with(".sgy") || name.ends_with(".sgy.partial")) {
            CSeisData record;
            record.m_fileType = FileType::SegY;
            record.m_SegY.headersFollow = true;
            record.m_SegY.readPosition = 0;
            while (record.Create(1024, 8) && ReadFromDisk(record, entry.path().string()) == kIoOk)
                numbers.push_back(record.m_nFileNumber);
        }
    }
    std::ranges::sort(numbers);
    return numbers;
}

} // namespace

TEST(Faults, ALineCutInMidTransferIsToldAndTheNextShotIsWholeAgain)
{
    SimulatedNetwork network("--lines 2 --boards 3 --instant --signal encoded");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    controller.CreateSurvey();
    controller.Shoot(1);

    // The cable of line 1 goes after the first board's share of the shot.
    network.Command("cut 1 after 30");
    desktop.Keys("t");
    ASSERT_TRUE(Eventually([] { return SurveyLog().find("INCOMPLETE DATA ON FILE 2") != std::string::npos; }, 60s))
        << SurveyLog();
    desktop.Activate("Acquisition Board Status");
    desktop.Screenshot("faults_line_cut");
    desktop.Keys("Escape");
    desktop.WaitUntilClosed("Acquisition Board Status");

    // What came is kept, in a file that is whole; its line tells that it lacks boards.
    ASSERT_TRUE(Eventually([] { return SavedLines(SurveyLog()) == 2; }, 30s)) << SurveyLog();
    EXPECT_THAT(SurveyLog(), HasSubstr("*** Header file 2 from Acq unit 2 not found\n"));
    EXPECT_TRUE(IsWholeRecord(RecordFile(2))) << RecordFile(2);

    // Once the cable is mended the keyboard triggers again, and the next shot is whole.
    network.Command("mend 1");
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("t");
    ASSERT_TRUE(Eventually([] { return SavedLines(SurveyLog()) == 3; }, 60s)) << SurveyLog();
    ExpectRecordOfShot(RecordFile(3), 3, kLines);
    controller.Close(running);
}

TEST(Faults, ABoardThatResetsIsToldAndARestartRecordsAgain)
{
    SimulatedNetwork network("--lines 2 --boards 3 --instant --signal encoded");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& first = controller.Start();
    controller.CreateSurvey();
    controller.Shoot(1);

    network.Command("reset 2 2");
    desktop.Activate("Acquisition Board Status");
    desktop.Screenshot("faults_board_reset");
    desktop.Keys("Escape");
    desktop.WaitUntilClosed("Acquisition Board Status");
    // A shot now cannot be whole: once the boards have been asked again, it is kept with what came, and the log names
    // the board that sent nothing.
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("t");
    ASSERT_TRUE(Eventually([] { return SavedLines(SurveyLog()) == 2; }, 60s)) << SurveyLog();
    EXPECT_THAT(SurveyLog(), HasSubstr("** INCOMPLETE DATA ON FILE 2 - TIMEOUT ERROR\n"));
    EXPECT_THAT(SurveyLog(), HasSubstr("*** Header file 2 from Acq unit 5 not found\n"));
    EXPECT_TRUE(IsWholeRecord(RecordFile(2))) << RecordFile(2);
    // The controller still answers, and ends when asked.
    controller.Close(first);

    // The next start loads the board's program again.
    KeptProcess& second = controller.Start();
    controller.WaitUntilReady(2);
    EXPECT_EQ(network.Command("get 2 2 mode"), "program");
    const int saved = SavedLines(SurveyLog());
    controller.Shoot(saved + 1, 60s);
    for (const int file : SavedFiles(SurveyLog()))
        EXPECT_TRUE(IsWholeRecord(RecordFile(file))) << RecordFile(file);
    ExpectRecordOfShot(RecordFile(SavedFiles(SurveyLog()).back()), std::stoi(network.Command("shots")), kLines);
    controller.Close(second);
}

TEST(Faults, AFullDiskIsToldAndNoFileThatDidNotFitIsCalledSaved)
{
    SimulatedNetwork network("--lines 2 --boards 3 --instant --signal encoded");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& creating = controller.Start();
    controller.CreateSurvey();
    controller.Close(creating);

    // The data folder becomes a disk of 400 kB, room for three records of 123 kB, in a mount namespace that only the
    // controller sees; this process looks in through the controller's /proc entry.
    const std::filesystem::path folder = TestHome() / "C/1000";
    std::filesystem::create_directories(folder);
    KeptProcess& running = desktop.Start(
        network.Inside({"unshare", "-m", "--", "sh", "-c", "mount -t tmpfs -o size=400k tmpfs \"$0\" && exec \"$1\"",
                        folder.string(), BuiltProgram("QV")}),
        {{"HALVORN_PROGRAM_DIR", (BuildFolder() / "standin").string()}});
    controller.WaitUntilReady(2);
    const std::filesystem::path disk = "/proc/" + std::to_string(running.Id()) + "/root" + folder.string();
    ASSERT_TRUE(std::filesystem::exists(disk)) << disk;

    for (int shot = 1; shot <= 3; ++shot)
        controller.Shoot(shot);
    desktop.Keys("t");
    ASSERT_TRUE(Eventually([] { return SurveyLog().find("NOT SAVED") != std::string::npos; }, 60s)) << SurveyLog();
    desktop.Screenshot("faults_disk_full");
    EXPECT_THAT(SurveyLog(), HasSubstr("File       4"));
    EXPECT_EQ(SavedFiles(SurveyLog()), (std::vector<int>{1, 2, 3})) << SurveyLog();
    for (int file = 1; file <= 3; ++file)
        ExpectRecordOfShot(disk / (std::to_string(file) + ".dat"), file, kLines);
    // The operator hears of it in a box as well as in the log.
    EXPECT_TRUE(Eventually([&] { return desktop.Captions().size() > 1; }, kWaitLimit));
    running.Signal(SIGKILL);
    EXPECT_EQ(running.WaitForExit(), 128 + SIGKILL);
    ExpectNoSanitizerReport(running);
}

TEST(Faults, AfterKillsAtRandomMomentsEverySavedFileIsWholeAndTheSurveyReopens)
{
    SimulatedNetwork network("--lines 2 --boards 3 --instant --signal encoded --seed 9");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& creating = controller.Start();
    controller.CreateSurvey();
    controller.Shoot(1);
    creating.Signal(SIGKILL);
    ASSERT_EQ(creating.WaitForExit(), 128 + SIGKILL);

    std::minstd_rand random(16);
    std::uniform_int_distribution<int> moment(0, 1500);
    for (int start = 2; start <= 6; ++start) {
        SCOPED_TRACE(start);
        KeptProcess& running = controller.Start();
        // The survey that was running goes on, without a new one.
        desktop.Activate("READ THIS");
        desktop.Keys("Escape");
        controller.WaitUntilReady(start);
        const int saved = SavedLines(SurveyLog());
        controller.Shoot(saved + 1);
        // Fired, and killed while the shot comes in, is assembled or is written.
        desktop.Keys("t");
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        running.Signal(SIGKILL);
        ASSERT_EQ(running.WaitForExit(), 128 + SIGKILL);
        ExpectNoSanitizerReport(running);

        for (const int file : SavedFiles(SurveyLog())) {
            EXPECT_TRUE(IsWholeRecord(RecordFile(file))) << RecordFile(file);
            const int shot = ShotOfRecord(RecordFile(file));
            ExpectRecordOfShot(RecordFile(file), shot, kLines);
        }
        if (HasFatalFailure())
            return;
    }
}

// What a save cut off at the last run left in the data folder is set right at the next start, and told in the log.
TEST(Faults, WhatACutOffSaveLeftIsSetRightAtTheNextStart)
{
    SimulatedNetwork network("--boards 3 --instant --signal encoded");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& creating = controller.Start();
    controller.CreateSurvey();
    controller.Shoot(1);
    controller.Close(creating);

    // A SEG-Y file with a whole record and the start of the next, and a SEG-2 file that never got its name.
    const std::filesystem::path folder = TestHome() / "C/1000";
    std::filesystem::copy_file(RecordFile(1), folder / "7.dat.partial");
    {
        auto shot = MakeTestRecord(3, 200, 1'000'000);
        shot->m_fileType = FileType::SegY;
        SegYDiskState segY;
        ASSERT_TRUE(SaveToDisk(*shot, "C:\\1000", 20, segY, {.startSegYFile = true}).Ok());
    }
    std::filesystem::rename(folder / "20.sgy", folder / "20.sgy.partial");
    const auto whole = std::filesystem::file_size(folder / "20.sgy.partial");
    std::filesystem::resize_file(folder / "20.sgy.partial", whole + 500);

    KeptProcess& running = controller.Start();
    controller.WaitUntilReady(2);
    const std::string left = "*** A save into C:\\1000 was cut off before its end. It left ";
    ASSERT_TRUE(Eventually([&] { return Count(SurveyLog(), left) == 2; })) << SurveyLog();
    EXPECT_THAT(SurveyLog(), HasSubstr(left + "20.sgy.partial: cut back to 1 whole records, now 20.sgy\n"));
    EXPECT_THAT(SurveyLog(), HasSubstr(left + "7.dat.partial: no whole record, removed\n"));
    EXPECT_EQ(std::filesystem::file_size(folder / "20.sgy"), whole);
    EXPECT_FALSE(std::filesystem::exists(folder / "7.dat.partial"));
    EXPECT_FALSE(std::filesystem::exists(folder / "20.sgy.partial"));

    controller.Shoot(SavedLines(SurveyLog()) + 1);
    ExpectRecordOfShot(RecordFile(SavedFiles(SurveyLog()).back()), std::stoi(network.Command("shots")), {3});
    controller.Close(running);
}

// A run cut off after it saved a record but before it kept the number after it leaves that number to the next start,
// which must not give it to a second record: once when the cut came in a SEG-Y append whose record was whole, once
// when it came after a record got its name, and once in an append whose file the start then cannot open.
TEST(Faults, AStartAfterACutOffRunGivesNoRecordANumberThatOneHasAlready)
{
    SimulatedNetwork network("--boards 3 --instant --signal encoded");
    Desktop desktop;
    Controller controller(desktop, network);
    const std::filesystem::path parameters = TestHome() / kSurveyLog.parent_path() / "QV_Survey.prm";
    // The cut comes once the parameter file has kept the number after the record.
    const auto cutAfterSaving = [&](KeptProcess& running, int number) {
        FakeFrame frame;
        CInitInfo system;
        ASSERT_TRUE(Eventually([&] {
            const auto kept = std::make_unique<CParams>();
            return LoadParameterFile(*kept, parameters, system, false) == ParamsLoadResult::Loaded &&
                   kept->m_nNextFileNum.Get() > number;
        }));
        running.Signal(SIGKILL);
        ASSERT_EQ(running.WaitForExit(), 128 + SIGKILL);
    };
    KeptProcess& creating = controller.Start();
    controller.CreateSurvey();
    controller.Shoot(1);
    cutAfterSaving(creating, 1);

    // Two records in a SEG-Y file that an append had set aside.
    const std::filesystem::path folder = TestHome() / "C/1000";
    const auto setAside = [&](int first, int second) {
        auto shot = MakeTestRecord(3, 200, 1'000'000);
        shot->m_fileType = FileType::SegY;
        SegYDiskState segY;
        ASSERT_TRUE(SaveToDisk(*shot, "C:\\1000", first, segY, {.startSegYFile = true}).Ok());
        shot->m_SegY.newFile = false;
        shot->m_SegY.reelName = std::to_string(first);
        ASSERT_TRUE(SaveToDisk(*shot, "C:\\1000", second, segY).Ok());
        const std::string reel = std::to_string(first) + ".sgy";
        std::filesystem::rename(folder / reel, folder / (reel + ".partial"));
    };
    setAside(2, 3);

    const auto startAfterCut = [&](int starts, Environment environment = {}) -> KeptProcess& {
        KeptProcess& running = controller.Start(BuildFolder() / "standin", std::move(environment));
        desktop.Activate("READ THIS");
        desktop.Keys("Escape");
        controller.WaitUntilReady(starts);
        return running;
    };
    const auto saves = [&](int number) {
        const int saved = SavedLines(SurveyLog());
        controller.Shoot(saved + 1);
        EXPECT_EQ(SavedFiles(SurveyLog()).back(), number) << SurveyLog();
        EXPECT_TRUE(IsWholeRecord(RecordFile(number)));
    };
    const std::string taken =
        "The last run was cut off after saving records that it did not count: Next File Number is %d, past those in "
        "C:\\1000\n";

    KeptProcess& second = startAfterCut(2);
    EXPECT_THAT(SurveyLog(), HasSubstr("2.sgy.partial: cut back to 2 whole records, now 2.sgy\n"));
    EXPECT_THAT(SurveyLog(), HasSubstr(fmt::sprintf(taken, 4)));
    saves(4);
    cutAfterSaving(second, 4);

    // Record 5 got its name, and the cut came before the parameter file kept 6.
    std::filesystem::copy_file(RecordFile(4), RecordFile(5));
    KeptProcess& third = startAfterCut(3);
    EXPECT_THAT(SurveyLog(), HasSubstr(fmt::sprintf(taken, 6)));
    saves(6);
    EXPECT_FALSE(std::filesystem::exists(folder / "5a.dat"));
    cutAfterSaving(third, 6);

    // Killed in an append of record 9 to records 7 and 8, set aside; at the next start that file cannot be opened to
    // be set right, and is kept as it is. What it holds is not known to the start, which numbers past what its size
    // has room for: 6740 bytes of records, as many as 27 of the smallest, one trace of one sample.
    setAside(7, 8);
    std::filesystem::resize_file(folder / "7.sgy.partial", std::filesystem::file_size(folder / "7.sgy.partial") + 500);
    const auto failed = TestHome() / "failed.txt";
    KeptProcess& fourth = startAfterCut(
        4, FailingCalls({{.kind = "open", .path = "7.sgy.partial", .error = "EACCES", .count = 0}}, failed));
    EXPECT_THAT(SurveyLog(), HasSubstr("It left 7.sgy.partial: cannot be read (Permission denied), kept under that "
                                       "name\n"));
    EXPECT_THAT(SurveyLog(), HasSubstr("*** In C:\\1000, 7.sgy.partial cannot be read (Permission denied): it may "
                                       "hold records 7 to 33\n"));
    EXPECT_THAT(SurveyLog(), HasSubstr(fmt::sprintf(taken, 34)));
    saves(34);
    saves(35);
    EXPECT_THAT(FailuresMade(failed), testing::Contains(HasSubstr("7.sgy.partial")));
    const std::vector<int> numbers = FieldRecordNumbers(folder);
    EXPECT_EQ(std::ranges::adjacent_find(numbers), numbers.end()) << testing::PrintToString(numbers);
    EXPECT_THAT(numbers, testing::IsSupersetOf({7, 8, 34, 35}));
    controller.Close(fourth);
}
