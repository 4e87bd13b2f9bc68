#include "analysis_fixture.h"
#include "model/params/live_params.h"
#include "sim/tape/tape_drive_sim.h"
#include "storage/formats/record_files.h"
#include "storage/media/media_manager.h"
#include "storage/media/tape_drive_set.h"
#include "support/harness/test_home.h"

using testing::Contains;

namespace {

// The run saved its records on a tape, which the analysis ends and reads back from its start.
class TapeAnalysis : public AnalysisFixture {
protected:
    ~TapeAnalysis() override { media.reset(); }

    void SaveOnTape(int records)
    {
        system.m_Tape.m_nDrives = 1;
        system.m_Tape.m_Slots[0] = {0, 0, 100, "HALVORN", "FILE"};
        live.Live() = params;
        live.Publish();
        std::array<std::unique_ptr<CScsiDevice>, TapeDriveSet::kSlots> devices;
        devices[0] = std::make_unique<CScsiDevice>(std::make_unique<TapeCable>(drive), 0, 0);
        auto owned = std::make_unique<TapeDriveSet>(std::move(devices), live, system);
        tapes = owned.get();
        media = std::make_unique<CMediaManager>(pool, live, system, std::move(owned));
        ASSERT_TRUE(media->Init());
        media->SetSaveToDisk(false);
        media->SetSaveToTape(true);
        for (int number = 1; number <= records; ++number) {
            RecordHold element;
            ASSERT_TRUE(Eventually([&] { return bool(element = pool.AllocateDataElement(InUse::kTapeSaver)); }));
            element->m_fileType = FileType::Seg2;
            ASSERT_EQ(ReadFromDisk(*element, fmt::format("C:\\QV\\TestResults\\{}.dat", number)), kIoOk);
            element->m_nFileNumber = number;
            media->SaveRecord(std::move(element), number);
        }
        ASSERT_TRUE(Eventually([&] { return media->GetPendingJobCount() == 0; }));
        // The records on disk are the run's no longer: what the analysis reads comes from the tape.
        for (int number = 1; number <= records; ++number)
            std::filesystem::remove(Results() / fmt::format("{}.dat", number));
    }

    bool AnalyseTape()
    {
        TestAnalysisServices services = Services();
        services.media = media.get();
        services.tapes = tapes;
        CTestAnalysis analysis(std::move(services), run);
        return analysis.RunAnalysis();
    }

    SimulatedTapeDrive drive{TestHome() / "tape.bin"};
    LiveParams live;
    TapeDriveSet* tapes = nullptr;
    std::unique_ptr<CMediaManager> media;
};

} // namespace

TEST_F(TapeAnalysis, RecordsReadBackFromTapeMeasureAsOnDisk)
{
    Generate();
    ASSERT_TRUE(Analyse());
    const std::string fromDisk = Report("LONG.RPT");

    SaveOnTape(9);
    ASSERT_TRUE(AnalyseTape());
    ExpectSameMeasures(fromDisk, Report("LONG.RPT"));
    EXPECT_THAT(run.statusTexts, Contains("Rewinding tape, please wait..."));
    EXPECT_TRUE(AllElementsFree());
}

TEST_F(TapeAnalysis, ARecordOutOfPlaceOrMissingFailsItsTest)
{
    Generate();
    SaveOnTape(2);
    ASSERT_TRUE(UseScript("short.txt",
                          "TITLE SHORT TAPE\nTEST 1 Gain\nSIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF ALL\nFILE 1\n"
                          "ANALYSIS DO_FFT\nANALYSIS GAIN 1 1\nREM\n"
                          "TEST 2 Missing\nFILE 3\nREM\nTEST 3 Next\nFILE 4\nREM\n"));
    ASSERT_TRUE(AnalyseTape());
    const std::vector<std::string> log = frame.LogLines();
    // The tape holds records 1 and 2 only: FILE 3 meets 2, FILE 4 the end of the data.
    EXPECT_THAT(log, Contains("READ TAPE FILE 2 WHEN EXPECTING 3\n"));
    EXPECT_THAT(log, Contains(testing::StartsWith("*** ERROR WHILE READING 4    ")));
    // The disk was not being written: nothing is read from there.
    EXPECT_THAT(log, testing::Not(Contains("!!! READING TEST DATA FROM DISK\n")));
    EXPECT_THAT(Report("LONG.RPT"),
                testing::ContainsRegex("TEST RESULT +1 TEST\\(S\\) FAILED AND 2 TEST\\(S\\) SKIPPED\n"));
    EXPECT_TRUE(AllElementsFree());
}
