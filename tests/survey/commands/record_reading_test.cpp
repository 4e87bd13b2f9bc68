#include "survey/commands/record_reading.h"

#include "platform/drives.h"
#include "storage/formats/record_files.h"
#include "support/dialogs/dialog_driver.h"
#include "support/records/test_records.h"
#include "survey_fixture.h"

#include <QFileDialog>
#include <QLineEdit>

using testing::ElementsAre;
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
    const CSeisData& current = survey.pool.At(survey.Params().m_iCurDataNdx);
    EXPECT_EQ(current.m_nFileNumber, 12);
    for (const int number : {13, 14}) {
        ASSERT_TRUE(reading.ReadNextDiskFile(survey.doc));
        EXPECT_EQ(current.m_nFileNumber, number);
        EXPECT_NEAR(current.GetTraceData(1)[9], (number - 11) * TestSignal(1, 9), 0.01);
    }
    EXPECT_FALSE(reading.ReadNextDiskFile(survey.doc));
    EXPECT_FALSE(reading.CanReadNext());

    // A SEG-2 file read afterwards has no next record.
    ASSERT_TRUE(reading.ReadFile(survey.doc, SaveShot(FileType::Seg2, 20), false));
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

TEST(RecordReading, FrozenChannelsOverAnEmptyMemoryAskFirstAndNoKeepsThem)
{
    Survey survey(4);
    survey.Params().m_iFreeze[1] = true;
    survey.doc.ToggleArm();
    survey.boards.Take();
    RecordReading reading;
    ModalWindows windows;
    windows.Answer(BoxAnswer::No);
    EXPECT_FALSE(reading.ReadDiskFile(survey.doc, false));
    EXPECT_THAT(windows.TakeMessages(),
                ElementsAre("FREEZE CHANNEL DATA WILL BE DESTROYED, PROCEED (YES) OR ABORT (NO)"));
    EXPECT_TRUE(survey.Params().m_iFreeze[1]);
    EXPECT_THAT(survey.boards.Take(), testing::IsEmpty());
    EXPECT_TRUE(survey.doc.IsArmed());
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

namespace {

// A tape whose every file is a record of four channels numbered after the position or the number asked for.
class RecordedTapes : public RecordTapes {
public:
    bool HasSelection() const override { return true; }
    Format TapeFormat() const override { return format; }
    void WriteEndOfDataMarks() override {}
    std::uint32_t ReadRelative(CSeisData& record, int position, bool) override
    {
        reads.push_back("relative " + std::to_string(position));
        return Fill(record, 100 + position);
    }
    std::uint32_t ReadByNumber(CSeisData& record, int fileNumber, bool rewindFirst, bool) override
    {
        reads.push_back("file " + std::to_string(fileNumber) + (rewindFirst ? " rewound" : ""));
        return Fill(record, fileNumber);
    }
    void EjectTapes() override { reads.emplace_back("eject"); }

    Format format = Format::Seg2;
    std::uint32_t status = kIoOk;
    std::vector<std::string> reads;

private:
    std::uint32_t Fill(CSeisData& record, int fileNumber) const
    {
        // The reader keeps the format that it was told to read.
        const FileType type = record.m_fileType;
        MakeTestRecord(4, 64, 250'000)->CopyTo(record);
        record.m_fileType = type;
        record.m_nFileNumber = fileNumber;
        return status;
    }
};

std::string LastLogLine(CLogDoc& doc)
{
    const SurveyLog& log = doc.Log();
    return log.LineCount() == 0 ? std::string() : log.LineText(log.LineCount() - 1);
}

} // namespace

TEST(TapeReading, EachCommandReadsTheFileItNamesIntoANewCurrentRecord)
{
    Survey survey(4);
    RecordedTapes tapes;
    survey.services.tapes = &tapes;
    ModalWindows windows;
    const auto run = [&](CommandId id) { survey.frame.Commands().Find(id)->run(survey.doc); };

    run(CommandId::ReadTapeNext);
    run(CommandId::ReadTapePrevious);
    windows.OnDialog([](DialogDriver& ui) {
        EXPECT_EQ(ui.Text("number"), "10");
        ui.Type("number", "4");
        ui.Ok();
    });
    run(CommandId::ReadTapeSkipForward);
    // The count is kept for the next skip.
    windows.OnDialog([](DialogDriver& ui) {
        EXPECT_EQ(ui.Text("number"), "4");
        ui.Ok();
    });
    run(CommandId::ReadTapeSkipBackward);
    windows.OnDialog([](DialogDriver& ui) {
        ui.Type("number", "12");
        ui.SetChecked("rewindFirst");
        ui.Ok();
    });
    run(CommandId::ReadTapeFile);
    windows.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    run(CommandId::ReadTapeSkipForward);
    EXPECT_THAT(tapes.reads, ElementsAre("relative 0", "relative -3", "relative 3", "relative -6", "file 12 rewound"));

    const CSeisData& current = survey.pool.At(survey.Params().m_iCurDataNdx);
    EXPECT_EQ(current.GetDataState(), DataState::ReadFromTape);
    EXPECT_EQ(current.m_nFileNumber, 12);
    EXPECT_EQ(current.m_fileType, FileType::Seg2);
    EXPECT_TRUE(windows.TakeMessages().empty());
}

TEST(TapeReading, ABlankTapeIsNotReadAndAFailedReadIsLogged)
{
    Survey survey(4);
    RecordedTapes tapes;
    survey.services.tapes = &tapes;
    ModalWindows windows;
    const auto run = [&](CommandId id) { survey.frame.Commands().Find(id)->run(survey.doc); };

    tapes.format = RecordTapes::Format::New;
    run(CommandId::ReadTapeNext);
    EXPECT_THAT(windows.TakeMessages(), ElementsAre("IT IS A NEW TAPE"));
    EXPECT_TRUE(tapes.reads.empty());
    EXPECT_EQ(survey.Params().m_iCurDataNdx, -1);

    tapes.format = RecordTapes::Format::SegY;
    tapes.status = 0x40020004;
    run(CommandId::ReadTapeNext);
    EXPECT_THAT(tapes.reads, ElementsAre("relative 0"));
    EXPECT_THAT(LastLogLine(survey.doc), HasSubstr("READ"));
    bool logged = false;
    for (std::size_t line = 0; line < survey.doc.Log().LineCount(); ++line)
        logged |= survey.doc.Log().LineText(line) == "*** ERROR WHILE READING FILE    40020004 FROM TAPE\n";
    EXPECT_TRUE(logged);
    // What was read is shown all the same, marked as read from tape.
    const CSeisData& current = survey.pool.At(survey.Params().m_iCurDataNdx);
    EXPECT_EQ(current.GetDataState(), DataState::ReadFromTape);
    EXPECT_EQ(current.m_fileType, FileType::SegY);

    // Eject asks first.
    windows.Answer(BoxAnswer::No);
    run(CommandId::EjectTape);
    windows.Answer(BoxAnswer::Yes);
    run(CommandId::EjectTape);
    EXPECT_THAT(tapes.reads, ElementsAre("relative 0", "eject"));
}
