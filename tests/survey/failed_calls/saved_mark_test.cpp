#include "core/operator/box_style.h"
#include "storage/media/media_manager.h"
#include "support/faults/failed_calls.h"
#include "support/harness/test_home.h"
#include "support/records/test_records.h"
#include "survey/commands/survey_fixture.h"
#include "survey/current_record.h"
#include "survey/frame/status_panes.h"

#include <gmock/gmock.h>

#include <QCoreApplication>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kFolder = "C:\\1000";

// The Save command's road to the disk, as the controller gives it.
class DiskSaver : public RecordSaver {
public:
    explicit DiskSaver(CMediaManager& media) : m_media(media) {}
    bool SaveRecord(RecordHold record, int fileNumber) override
    {
        return m_media.SaveRecord(std::move(record), fileNumber) == CMediaManager::kStarted;
    }
    void ApplyStorageSettings(const CParams&) override {}
    int GetPendingJobCount() const override { return m_media.GetPendingJobCount(); }

private:
    CMediaManager& m_media;
};

void Settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// A record is shown saved only once its file is whole under its name. While the disk holds the file's flush, the status
// bar and the shot window's header, which both tell the current record's text, say what they said before the save, and
// Clear Memory asks as for any unsaved record; a save that fails leaves them so.
TEST(SavedMark, ARecordIsShownSavedOnlyOnceItsFileIsWholeUnderItsName)
{
    ASSERT_TRUE(FailCallsHere({})) << "the call failer is not loaded";
    Survey survey;
    ModalWindows windows; // answers the boxes of the failed save
    CParams& p = survey.Params();
    p.m_bSaveToDisk = true;
    p.m_fileType = FileType::Seg2;
    p.m_nFileIncr = 1;
    // The failed save's alarm would come as a window of its own; the disk-full alarm measures the machine's disk.
    p.Alarm(AlarmCode::DataNotSaved) = {};
    p.m_iMaxHardDiskFullInPercent = 101;
    survey.doc.PublishParams();
    CMediaManager media(survey.pool, survey.params, survey.config);
    ASSERT_TRUE(media.Init());
    media.SetSaveToDisk(true);
    fs::create_directories(ResolvePath(kFolder));
    ASSERT_TRUE(media.SetDataDirectory(kFolder));
    DiskSaver saver(media);
    survey.services.saver = &saver;

    struct Case {
        DataState before;
        const char* shownBefore;
        const char* error; // of the record's flush, which is held
        const char* shownAfter;
    };
    // Clear Memory asks before it clears a record that is not saved; one that was read from a file is not lost.
    const Case cases[] = {
        {DataState::Unsaved, "UNSAVED STACKED DATA", "HOLD", "SAVED AS FILE 3.DAT (STACKED DATA) "},
        {DataState::ReadFromDisk, "READ FROM FILE 7.DAT", "HOLD", "SAVED AS FILE 4.DAT (STACKED DATA) "},
        {DataState::Unsaved, "UNSAVED STACKED DATA", "EIO", "UNSAVED STACKED DATA"},
        {DataState::ReadFromDisk, "READ FROM FILE 7.DAT", "EIO", "READ FROM FILE 7.DAT"},
    };
    p.m_nNextFileNum = 3;
    for (const auto& [before, shownBefore, error, shownAfter] : cases) {
        const std::string what = std::string(shownBefore) + ", flush " + error;
        const int file = p.m_nNextFileNum;
        const fs::path saved = ResolvePath(kFolder) / (std::to_string(file) + ".dat");
        CSeisData& record = survey.pool.At(0);
        ASSERT_TRUE(MakeTestRecord(24, 256, 250'000)->CopyTo(record));
        record.m_fileType = FileType::Seg2;
        record.m_nFileNumber = 7;
        record.SetDataState(before);
        p.m_iCurDataNdx = 0;

        const auto flushes = TestHome() / "flushes.txt";
        fs::remove(flushes);
        ASSERT_TRUE(FailCallsHere({{.kind = "fdatasync", .path = ".dat.partial", .error = error}}, flushes));
        ASSERT_TRUE(SaveCurrentRecord(survey.doc)) << what;
        ASSERT_TRUE(Eventually([&] { return !FailuresMade(flushes).empty(); })) << what;
        if (std::string_view(error) == "HOLD") {
            // The writer is inside the file's flush: nothing under the record's name yet.
            Settle();
            EXPECT_FALSE(fs::exists(saved)) << what;
            EXPECT_EQ(ComposeStatus(survey.doc).dataState, shownBefore) << what;
            EXPECT_EQ(record.GetDataStateText(), shownBefore) << what;
            if (before == DataState::Unsaved) {
                windows.Answer(BoxAnswer::No);
                EXPECT_FALSE(ClearMemory(survey.doc, true)) << what;
                EXPECT_THAT(windows.TakeMessages(), testing::ElementsAre(CLogDoc::kClearMemoryQuestion)) << what;
            }
        }
        FailCallsHere({});
        ASSERT_TRUE(media.WaitForDiskWrite(60s)) << what;
        Settle();
        EXPECT_EQ(ComposeStatus(survey.doc).dataState, shownAfter) << what;
        EXPECT_EQ(fs::exists(saved), std::string_view(error) == "HOLD") << what;
        windows.TakeMessages();
    }
}
