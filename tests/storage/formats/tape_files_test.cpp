#include "format_fixture.h"
#include "memory_tape.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

struct TapeFiles : FormatFixture, testing::WithParamInterface<FileType> {
    // Files 1 to 5. Their layouts part a SEG-Y tape into three files, whose traces are as long as SEG-Y's headers.
    void WriteFiveRecords()
    {
        for (int number = 1; number <= 5; ++number) {
            const auto shot = MakeShot(GetParam(), number <= 2 ? 2 : number <= 4 ? 4 : 1, number <= 2 ? 740 : 40);
            shot->m_SegY.newFile = number == 1;
            shot->m_SegD.auxAsData = true;
            ASSERT_TRUE(WriteToTape(*shot, tape, number).Ok());
        }
        tape.WriteFileMarks(GetParam() == FileType::SegY ? 2 : 1);
        tape.Rewind();
        tape.ForgetTape();
    }

    // The number of the file that was read, or -1.
    int Read(int count) { return ReadTapeFileRelative(*record, tape, count) == kIoOk ? record->m_nFileNumber : -1; }

    MemoryTape tape;
    std::unique_ptr<CSeisData> record = MakeUsedRecord(GetParam());
};

} // namespace

INSTANTIATE_TEST_SUITE_P(, TapeFiles, testing::ValuesIn(kFileTypes),
                         [](const auto& info) { return std::string(FileExtension(info.param).substr(1)); });

TEST_P(TapeFiles, ATapeHoldsWhatADiskFileDoes)
{
    const auto shot = MakeShot(GetParam());
    std::vector<int> progress;
    ASSERT_TRUE(WriteToTape(*shot, tape, 12, {.progress = [&](int perMille) { progress.push_back(perMille); }}).Ok());
    EXPECT_THAT(progress, ElementsAre(250, 500, 750, 1000));
    tape.Rewind();
    ASSERT_EQ(Read(0), 12);

    const auto fromDisk = Load(GetParam(), Save(*shot).path);
    EXPECT_EQ(record->m_TimeStamp, shot->m_TimeStamp);
    EXPECT_EQ(record->m_SerialString, fromDisk->m_SerialString);
    EXPECT_EQ(record->m_ChannelNumbers, fromDisk->m_ChannelNumbers);
    for (int trace = 0; trace < 4; ++trace)
        EXPECT_EQ(TraceOf(*record, trace), TraceOf(*fromDisk, trace));
}

TEST_P(TapeFiles, MovesByRecordsInBothDirections)
{
    WriteFiveRecords();
    for (const auto& [count, expected] : {std::pair{0, 1},
                                          {0, 2},
                                          {-2, 2},
                                          {0, 3},
                                          {1, 5},
                                          {-2, 5},
                                          {-3, 4},
                                          {-4, 2},
                                          {0, 3},
                                          {-3, 2},
                                          {2, 5},
                                          {-6, 1}})
        ASSERT_EQ(Read(count), expected) << "after a move of " << count;
    EXPECT_THAT(frame.Boxes(), testing::IsEmpty());
}

TEST_P(TapeFiles, AMoveBeyondEitherEndReadsTheRecordThere)
{
    WriteFiveRecords();
    EXPECT_EQ(Read(20), 5);
    EXPECT_THAT(frame.Boxes(), ElementsAre(StartsWith("At end of media, unable to position tape for read 8020004")));
    EXPECT_EQ(Read(0), -1);
    frame.Clear();
    EXPECT_EQ(Read(-20), 1);
    EXPECT_THAT(frame.Boxes(), ElementsAre(HasSubstr("position tape for")));
}

TEST_P(TapeFiles, FindsARecordByItsNumber)
{
    WriteFiveRecords();
    Read(3);
    std::vector<int> skipped;
    ReadEvent last{};
    const ReadOptions options{.report = [&](ReadEvent event, int value) {
        last = event;
        if (event == ReadEvent::SkippedFile)
            skipped.push_back(value);
    }};
    ASSERT_EQ(ReadTapeFileByNumber(*record, tape, 3, true, options), kIoOk);
    EXPECT_EQ(record->m_nChannels, 4);
    EXPECT_EQ(last, ReadEvent::Done);
    EXPECT_TRUE(IsEndOfData(ReadTapeFileByNumber(*record, tape, 2, false, options)));
    EXPECT_THAT(skipped, ElementsAre(1, 2, 4, 5));
    EXPECT_EQ(last, ReadEvent::EndOfData);
    EXPECT_THAT(frame.Boxes(), ElementsAre(StartsWith("Reached end of data     ")));
}

TEST_P(TapeFiles, EveryWriteIsChecked)
{
    const auto shot = MakeShot(GetParam(), 2, 300);
    WriteToTape(*shot, tape, 1);
    for (std::size_t writes = 0; writes < tape.entries.size(); ++writes) {
        MemoryTape failing;
        failing.writesUntilError = static_cast<int>(writes);
        EXPECT_EQ(WriteToTape(*shot, failing, 1).status, MemoryTape::kMediumError);
        EXPECT_EQ(failing.entries.size(), writes) << "nothing is written after the error";
    }
}

TEST_P(TapeFiles, AShortOrMissingBlockFailsTheRead)
{
    WriteToTape(*MakeShot(GetParam(), 2, 300), tape, 1);
    const auto whole = tape.entries;
    for (std::size_t index = 0; index < whole.size(); ++index) {
        tape.entries = whole;
        if (auto& block = tape.entries[index])
            block->resize(block->size() / 2);
        for (const std::size_t blocks : {whole.size(), index}) {
            if (!whole[index] && blocks > index)
                continue;
            tape.entries.resize(blocks);
            tape.Rewind();
            tape.ForgetTape();
            EXPECT_EQ(Read(0), -1) << "block " << index << " of " << blocks;
        }
    }
}

using CutShortTape = FormatFixture;

// A SEG-2 or SEG-D record that a mark or the end of the data cuts short is told in words, by both programs' reader. (A
// SEG-Y reel runs its records together: a mark in one is the end of the data.)
TEST_F(CutShortTape, ARecordCutShortIsToldInWords)
{
    for (const FileType type : {FileType::Seg2, FileType::SegD}) {
        MemoryTape tape;
        WriteToTape(*MakeShot(type, 2, 300), tape, 1);
        const auto whole = tape.entries;
        for (const bool byMark : {true, false}) {
            SCOPED_TRACE(std::string(FileExtension(type)) + (byMark ? " by a mark" : " by the end of the data"));
            // The last block of the last trace is lost.
            tape.entries.assign(whole.begin(), whole.end() - 2);
            if (byMark)
                tape.entries.emplace_back(std::nullopt);
            tape.Rewind();
            tape.ForgetTape();
            frame.Clear();
            EXPECT_NE(ReadTapeFileRelative(*MakeUsedRecord(type), tape, 0), kIoOk);
            EXPECT_THAT(frame.Boxes(),
                        ElementsAre(byMark ? "Unable to read tape: the record is cut short by a file mark"
                                           : "Unable to read tape: the record is cut short where the "
                                             "recorded data end"));
        }
    }
}

using SegDTape = FormatFixture;

// A tape has no size to check a header against: the record length that three damaged bytes state is refused before
// the record's buffers grow to it.
TEST_F(SegDTape, ADamagedRecordLengthReservesNoMemory)
{
    const Bytes lengths[] = {{0xFF, 0xFF, 0xFF}, {0x0F, 0x42, 0x40}, {0x00, 0x40, 0x00}};
    for (const Bytes& length : lengths) {
        MemoryTape tape;
        ASSERT_TRUE(WriteToTape(*MakeShot(FileType::SegD, 2, 300), tape, 1).Ok());
        std::ranges::copy(length, tape.entries[0]->begin() + 46);
        tape.Rewind();
        tape.ForgetTape();
        const auto record = MakeUsedRecord(FileType::SegD);
        EXPECT_NE(ReadTapeFileRelative(*record, tape, 0), kIoOk);
        EXPECT_LE(std::int64_t{record->AllocatedSamples()} * record->AllocatedChannels(), 1'000'000);
    }
}

using SegYTape = FormatFixture;

TEST_F(SegYTape, ASampleFormatThatIsNotReadIsRefusedByName)
{
    MemoryTape tape;
    ASSERT_TRUE(WriteToTape(*MakeShot(FileType::SegY, 2, 100), tape, 1).Ok());
    ASSERT_EQ(tape.entries[1]->size(), 400u);
    (*tape.entries[1])[25] = 3;
    tape.Rewind();
    tape.ForgetTape();
    const auto record = MakeUsedRecord(FileType::SegY);
    EXPECT_EQ(ReadTapeFileRelative(*record, tape, 0), kBadFormat);
    EXPECT_THAT(frame.Boxes(), ElementsAre(StartsWith("SEG-Y SAMPLE FORMAT 3 (2-byte integers) IS NOT READ")));
}

using Seg2Tape = FormatFixture;

TEST_F(Seg2Tape, BlocksAndPreamble)
{
    MemoryTape tape;
    const auto shot = MakeShot(FileType::Seg2, 1, 300);
    shot->m_SurveyFolder = kFolder;
    WriteToTape(*shot, tape, 15);
    ASSERT_EQ(tape.entries.size(), 7u);
    EXPECT_THAT(
        std::string(AsText(*tape.entries[0])),
        testing::MatchesRegex(std::to_string(tape.entries[1]->size()) +
                              " {5}-1 {6}992 {5}[ 0-9]{2}/[A-Z]{3}/[0-9]{4} [0-9:]{8} {4}15.DAT {10}C:.1000 {71}rn"));
    EXPECT_EQ(tape.entries[2]->size(), 4u);
    EXPECT_EQ(tape.entries[4]->size(), 992u);
    EXPECT_EQ(tape.entries[5]->size(), 208u);
    EXPECT_EQ(tape.entries[6], std::nullopt);

    std::ranges::copy(std::string("20000"), tape.entries[0]->begin() + 16);
    tape.Rewind();
    EXPECT_EQ(ReadTapeFileRelative(*shot, tape, 0), kBadFormat);
    EXPECT_THAT(frame.Boxes(), ElementsAre(testing::MatchesRegex("INVALID FILE PREAMBLE [0-9]+ 20000")));
}
