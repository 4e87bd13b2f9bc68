#include "format_fixture.h"
#include "memory_tape.h"
#include "storage/formats/disk_names.h"
#include "storage/formats/seg2/seg2.h"
#include "support/harness/disk_limit.h"
#include "support/harness/tools.h"
#include "support/records/seg2_builder.h"

#include <fmt/printf.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

struct DiskFiles : FormatFixture {
    static void ExpectJudgeAccepts(const WriteResult& saved)
    {
        ASSERT_TRUE(saved.Ok());
        const ProgramRun run = RunPython("tests/storage/formats/decode_records.py", {ResolvePath(saved.path)});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
    }
};

} // namespace

TEST_F(DiskFiles, IndependentDecodersReadSeg2AndSegD)
{
    ExpectJudgeAccepts(Save(*MakeShot(FileType::Seg2)));
    const auto shot = MakeShot(FileType::SegD, 4, 2048);
    ExpectJudgeAccepts(Save(*shot));
    shot->m_SegD = {.format = 8048, .revision = 0};
    ExpectJudgeAccepts(Save(*shot));
}

TEST_F(DiskFiles, SegyioReadsThreeRecordsInOneFileAndSoDoWe)
{
    const auto shot = MakeShot(FileType::SegY);
    Save(*shot, 12);
    shot->m_SegY.newFile = false;
    const WriteResult second = Save(*shot, 13);
    ExpectJudgeAccepts(Save(*shot, 14));

    const auto record = Load(FileType::SegY, second.path);
    EXPECT_EQ(record->m_SegY.readPosition, second.segYReadPosition);
    for (const int number : {13, 14}) {
        ASSERT_EQ(ReadFromDisk(*record, second.path), kIoOk);
        EXPECT_EQ(record->m_nFileNumber, number);
    }
    EXPECT_EQ(ReadFromDisk(*record, second.path), kNoFurtherRecord);
    EXPECT_NEAR(record->GetTraceData(1)[9], TestSignal(1, 9), 0.01) << "the last record stays";
    EXPECT_THAT(frame.Boxes(), testing::IsEmpty());
}

// Another system's file: segyio writes the positions with a coordinate scalar of -10, which divides them.
TEST_F(DiskFiles, ReadsSegyiosFileWithItsCoordinateScalarAndRefusesAFormatItDoesNotReadByName)
{
    const std::string path = "C:\\1000\\41.sgy";
    const auto write = [&](int format) {
        const ProgramRun run =
            RunPython("tests/storage/formats/make_segy.py", {ResolvePath(path), std::to_string(format)});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
    };
    write(1);
    const auto record = MakeUsedRecord(FileType::SegY);
    record->m_SegY.headersFollow = true;
    ASSERT_EQ(ReadFromDisk(*record, path), kIoOk);
    EXPECT_EQ(record->m_nFileNumber, 41);
    EXPECT_EQ(record->m_nSampleIntervalNs, 500'000);
    EXPECT_EQ(record->m_nDelayMs, 16);
    EXPECT_FLOAT_EQ(record->m_fSourceLocation, -7.5f);
    EXPECT_THAT(record->m_ReceiverLocations, ElementsAre(testing::FloatEq(123.4f), testing::FloatEq(135.9f)));
    for (int trace = 0; trace < 2; ++trace)
        EXPECT_THAT(TraceOf(*record, trace), ElementsAre(0.5f, -2.25f, 1000.0f * (trace + 1)));

    // segyio's own default: IEEE floats, read to the same values.
    write(5);
    const auto floats = MakeUsedRecord(FileType::SegY);
    ASSERT_EQ(ReadFromDisk(*floats, path), kIoOk);
    EXPECT_EQ(floats->m_SegY.sampleFormat, 5);
    EXPECT_EQ(floats->m_nSampleIntervalNs, 500'000);
    EXPECT_EQ(floats->m_nDelayMs, 16);
    EXPECT_EQ(floats->m_fSourceLocation, record->m_fSourceLocation);
    EXPECT_EQ(floats->m_ReceiverLocations, record->m_ReceiverLocations);
    for (int trace = 0; trace < 2; ++trace)
        EXPECT_THAT(TraceOf(*floats, trace), ElementsAre(0.5f, -2.25f, 1000.0f * (trace + 1)));

    write(3);
    record->m_SegY.headersFollow = true;
    EXPECT_EQ(ReadFromDisk(*record, path), kBadFormat);
    EXPECT_THAT(frame.Boxes(), ElementsAre("SEG-Y SAMPLE FORMAT 3 (2-byte integers) IS NOT READ: ONLY 4-BYTE IBM AND "
                                           "IEEE FLOATS AND 4-BYTE INTEGERS ARE"));
}

// Positions that are not whole units keep every digit that the record holds: the trace states a divisor as its
// coordinate scalar, the smallest that gives each position back, and a whole position keeps a scalar of 1.
TEST_F(DiskFiles, SegYPositionsKeepTheirFractionsInTheCoordinateScalar)
{
    const auto shot = MakeShot(FileType::SegY, 5);
    shot->m_fSourceLocation = 12.5f;
    const float receivers[] = {100.0f, -7.25f, 0.1f, 1234.5677f, 250'000.0f};
    std::ranges::copy(receivers, shot->m_ReceiverLocations.begin());
    const WriteResult saved = Save(*shot);
    ASSERT_TRUE(saved.Ok());

    const ProgramRun run = RunPython("tests/storage/formats/segy_positions.py", {ResolvePath(saved.path)});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, "-10 125 1000\n"
                          "-100 1250 -725\n"
                          "-10 125 1\n"
                          "-10000 125000 12345677\n"
                          "-10 125 2500000\n");

    const auto record = Load(FileType::SegY, saved.path);
    EXPECT_EQ(record->m_fSourceLocation, 12.5f);
    for (int trace = 0; trace < 5; ++trace)
        EXPECT_EQ(record->m_ReceiverLocations[trace], receivers[trace]) << trace;

    shot->m_fSourceLocation = -10;
    std::ranges::copy(std::array{100.0f, -20.0f, 0.0f, 3.0f, 40.0f}, shot->m_ReceiverLocations.begin());
    const ProgramRun whole = RunPython("tests/storage/formats/segy_positions.py", {ResolvePath(Save(*shot, 13).path)});
    EXPECT_EQ(whole.output, "1 -10 100\n1 -10 -20\n1 -10 0\n1 -10 3\n1 -10 40\n");
}

// A record that was spilled to disk must reach the tape as it would have from memory.
TEST_F(DiskFiles, ARecordThatIsReadAndSavedAgainGivesTheSameFile)
{
    for (const FileType type : kFileTypes) {
        const auto shot = MakeShot(type, 2);
        shot->m_processingState = ProcessingState::Correlated;
        shot->m_Notes = {{0, "the record's note\nin two lines"}, {1, "the pilot's"}};
        shot->m_DisplayScales[0] = 61;
        shot->m_fShotIncrement = 2.5f;
        shot->m_nAgcWindow = 250;
        shot->m_nDelayMs = type == FileType::SegD ? 4 : -1005;
        const WriteResult saved = Save(*shot);
        const Bytes original = BytesOf(saved.path);
        EXPECT_EQ(saved.bytes, std::ssize(original));

        const auto record = Load(type, saved.path);
        EXPECT_EQ(record->m_nFileNumber, 12);
        EXPECT_EQ(record->m_SerialString, type == FileType::SegY ? "" : kGpsString);
        std::filesystem::remove(ResolvePath(saved.path));
        EXPECT_EQ(BytesOf(Save(*record).path), original) << saved.path;
    }
}

TEST_F(DiskFiles, ATakenNameGetsALetter)
{
    const auto shot = MakeShot(FileType::Seg2, 1, 10);
    WriteWholeFile(ResolvePath("C:\\1000\\12.DAT"), {});
    EXPECT_EQ(GetFileName(*shot, "C:\\1000\\", 12, segY), "C:\\1000\\12a.dat");
    EXPECT_EQ(Save(*shot).title, "12a");
    EXPECT_THAT(frame.LogLines(), ElementsAre("C:\\1000\\12.dat already exists!!! - make new file name 12a.dat\n"));
    EXPECT_EQ(Save(*shot, 12, {.profile = kTapeProgramProfile}).title, "a12");

    for (char letter = 'b'; letter <= 'x'; ++letter)
        ASSERT_TRUE(Save(*shot).Ok());
    EXPECT_EQ(GetFileName(*shot, kFolder, 12, segY), std::nullopt);
    EXPECT_FALSE(Save(*shot).Ok());
    EXPECT_THAT(frame.Boxes(), ElementsAre("FILE NOT SAVED - UNABLE MAKE NEW SEG2 FILE NAME"));
}

// A SEG-Y file set aside under its temporary name keeps its records, and so its name: a new file takes the next
// letter, the name shown before the save is the one saved, and the log says what holds the name.
TEST_F(DiskFiles, ANameHeldByASegYFileSetAsideGetsALetter)
{
    const auto shot = MakeShot(FileType::SegY);
    const WriteResult first = Save(*shot);
    std::filesystem::rename(ResolvePath(first.path), RecordFolder::TemporaryPathOf(first.path));
    frame.Clear();

    EXPECT_EQ(GetFileName(*shot, kFolder, 12, segY), "C:\\1000\\12a.sgy");
    EXPECT_EQ(Save(*shot).path, "C:\\1000\\12a.sgy");
    EXPECT_THAT(frame.LogLines(), ElementsAre("C:\\1000\\12.sgy.partial holds the records of an unfinished save - make "
                                              "new file name 12a.sgy\n"));
}

// Whoever looks into the folder while a record is written, or after a write that was cut off, sees no half record.
TEST_F(DiskFiles, ARecordGetsItsNameOnlyWhenItIsWhole)
{
    for (const FileType type : {FileType::Seg2, FileType::SegD}) {
        const auto shot = MakeShot(type);
        const std::string path = std::string(kFolder) + "\\5" + std::string(FileExtension(type));
        // A file takes many traces in one write, so the report of the last of them may be the first one.
        int reports = 0;
        const WriteResult saved = Save(*shot, 5, {.progress = [&](int) {
            ++reports;
            EXPECT_FALSE(exists(ResolvePath(path)));
            EXPECT_TRUE(exists(RecordFolder::TemporaryPathOf(path)));
        }});
        ASSERT_TRUE(saved.Ok());
        EXPECT_GT(reports, 0);
        EXPECT_EQ(saved.path, path);
        EXPECT_TRUE(exists(ResolvePath(path)));
        EXPECT_FALSE(exists(RecordFolder::TemporaryPathOf(path)));
    }
}

TEST_F(DiskFiles, OnAFullDiskNothingOfTheRecordStays)
{
    for (const FileType type : kFileTypes) {
        const auto shot = MakeShot(type);
        const WriteResult whole = Save(*shot, 1, {.startSegYFile = true});
        for (const std::int64_t room : {std::int64_t{10}, whole.bytes / 2, whole.bytes - 1}) {
            const DiskLimit limit(room);
            const WriteResult saved = Save(*shot);
            EXPECT_EQ(saved.status, IoStatus{EFBIG});
            EXPECT_FALSE(exists(ResolvePath(saved.path)));
            EXPECT_FALSE(exists(RecordFolder::TemporaryPathOf(saved.path)));
        }
    }
    EXPECT_THAT(frame.Boxes(), testing::Contains("File too large").Times(9));
}

TEST_F(DiskFiles, ASegYFileNeverGetsOutOfStep)
{
    const auto shot = MakeShot(FileType::SegY);
    Save(*shot);
    const WriteResult first = Save(*shot);
    EXPECT_EQ(first.title, "12a");
    const auto file = ResolvePath(first.path);
    shot->m_SegY.newFile = false;
    {
        const DiskLimit limit(first.bytes + 5000);
        EXPECT_FALSE(Save(*shot, 13).Ok());
    }
    EXPECT_EQ(file_size(file), first.bytes) << "a failed record is cut off";

    Save(*shot, 13);
    resize_file(file, first.bytes + 5000);
    EXPECT_EQ(Save(*shot, 14).segYReadPosition, first.bytes) << "so is what a power cut left";

    int number = 15;
    for (const auto& other :
         {MakeShot(FileType::SegY, 5), MakeShot(FileType::SegY, 5, 999), MakeShot(FileType::SegY, 5, 999, 500'000)}) {
        other->m_SegY.newFile = false;
        EXPECT_EQ(Save(*other, number).title, std::to_string(number));
        EXPECT_EQ(Save(*other, number + 1).title, std::to_string(number));
        number += 2;
    }

    shot->m_SegY.reelName = "..\\escape";
    EXPECT_EQ(Save(*shot, 30).path, "C:\\1000\\30.sgy");
}

// A SEG-Y file that cannot take the next record of its reel is not written to: the record begins a new file, and the
// survey log says which file would not take it, and why.
TEST_F(DiskFiles, ASegYFileThatCannotTakeTheRecordIsToldAndANewOneBegun)
{
    const std::string path = "C:\\1000\\12.sgy";
    const std::string layout = "4 traces of 1000 samples every 250 us in format 1";
    const auto shot = MakeShot(FileType::SegY);
    const struct {
        const char* name;
        std::function<void()> leave; // what 12.sgy is
        std::string why;
    } cases[] = {
        {"a folder", [&] { create_directory(ResolvePath(path)); },
         "cannot be read (" + std::generic_category().message(EISDIR) + ")"},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(ResolvePath(path).c_str(), 0600), 0); }, "is a pipe"},
        {"headers cut short", [&] { ASSERT_TRUE(WriteWholeFile(ResolvePath(path), Bytes(3000))); },
         "has headers that are cut short"},
        {"a binary header of nothing", [&] { ASSERT_TRUE(WriteWholeFile(ResolvePath(path), Bytes(3600))); },
         "has a binary header that states no layout which is read"},
        {"records of another layout", [&] { ASSERT_TRUE(Save(*MakeShot(FileType::SegY, 5)).Ok()); },
         "holds records of 5 traces of 1000 samples every 250 us in format 1, not of " + layout},
        {"a whole trace after its records",
         [&] {
             const WriteResult first = Save(*shot);
             resize_file(ResolvePath(first.path), first.bytes + 4240);
         },
         "ends in 4240 bytes that are not a part of a record of " + layout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        remove_all(ResolvePath(kFolder));
        create_directories(ResolvePath(kFolder));
        segY = {};
        c.leave();
        frame.Clear();
        shot->m_SegY.newFile = false;
        const WriteResult next = Save(*shot, 13);
        shot->m_SegY.newFile = true;
        EXPECT_TRUE(next.Ok());
        EXPECT_EQ(next.path, "C:\\1000\\13.sgy");
        EXPECT_THAT(frame.LogLines(), ElementsAre("*** " + path + " " + c.why + ": file 13 begins a new SEG-Y file\n"));
    }
}

TEST_F(DiskFiles, SegDTracesHaveTheLengthThatTheHeaderStates)
{
    const struct {
        int revision, intervalNs, samples, expected;
        FormatProfile profile = {};
    } cases[] = {
        {1, 62'500, 1000, 1008},    {1, 4'000'000, 1001, 1001},   {1, 62'500, 16099, 16096},
        {1, 250'000, 20000, 16100}, {0, 250'000, 4000, 4096},     {0, 250'000, 1000, 1228},
        {0, 250'000, 16000, 15976}, {0, 8'000'000, 16000, 12787}, {0, 1'000'000, 600, 1024, kTapeProgramProfile},
    };
    for (const auto& [revision, intervalNs, samples, expected, profile] : cases) {
        const auto shot = MakeShot(FileType::SegD, 2, samples, intervalNs);
        shot->m_SegD.revision = revision;
        const auto record = Load(FileType::SegD, Save(*shot, 12345, {profile}).path, {profile});
        ASSERT_EQ(record->m_nSamples, expected);
        EXPECT_EQ(record->m_nFileNumber, revision == 1 ? 12345 : 2345);

        const auto last = TraceOf(*record, 1);
        const int kept = std::min(samples, expected);
        EXPECT_EQ(record->GetChannelNumber(1), 1);
        EXPECT_FLOAT_EQ(last[kept - 1] * record->m_ScaleFactors[1], TestSignal(0, kept - 1) * 0.25f);
        EXPECT_THAT(std::vector(last.begin() + kept, last.end()), Each(0.0f));
    }
}

// A reader takes the interval from the header: a record whose interval the header cannot state is refused whole, on
// disk and on tape, by the controller and the tape program alike.
TEST_F(DiskFiles, AnIntervalThatTheFormatCannotStateIsNotWritten)
{
    const struct {
        FileType type;
        int intervalNs;
    } cases[] = {
        {FileType::SegD, 20'833}, {FileType::SegD, 31'250}, {FileType::SegD, 16'000'000},
        {FileType::SegD, 93'750}, {FileType::SegY, 500},    {FileType::SegY, 20'833},
    };
    for (const auto& c : cases) {
        for (const FormatProfile& profile : {kControllerProfile, kTapeProgramProfile}) {
            const auto shot = MakeShot(c.type, 2, 100, c.intervalNs);
            EXPECT_EQ(Save(*shot, 40, {profile}).status, kIntervalNotStated) << c.intervalNs;
            MemoryTape tape;
            EXPECT_EQ(WriteToTape(*shot, tape, 40, {profile}).status, kIntervalNotStated) << c.intervalNs;
            EXPECT_TRUE(tape.entries.empty());
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(ResolvePath(kFolder)));
}

TEST_F(DiskFiles, SegDCountsEveryTraceThatItWrites)
{
    const auto shot = MakeShot(FileType::SegD);
    shot->m_ChannelFlags = {0, ChannelFlag::kPresent | ChannelFlag::kWacker, ChannelFlag::kAux, ChannelFlag::kPresent};
    shot->m_Filters = {CFilt{FilterType::HighCut, 500, 12}, CFilt{FilterType::HighCut, 250, 24}};
    const auto record = Load(FileType::SegD, Save(*shot).path);
    EXPECT_THAT(record->m_ChannelNumbers, ElementsAre(1, 7, 3, 5));
    EXPECT_THAT(record->m_ChannelFlags, ElementsAre(1, 1, 3, 3));
    EXPECT_THAT(record->m_Filters, ElementsAre(CFilt{FilterType::HighCut, 250, 36}, CFilt{}));
}

TEST_F(DiskFiles, TheTapeProgramWritesIntegersAndLongerTraces)
{
    for (const FileType type : {FileType::Seg2, FileType::SegY}) {
        const auto saved =
            Save(*MakeShot(type, 2, 20000), 12, {.profile = kTapeProgramProfile, .integerSamples = true});
        const auto record = Load(type, saved.path);
        ASSERT_EQ(record->m_nSamples, 20000);
        EXPECT_EQ(record->GetTraceData(1)[19999], std::round(TestSignal(1, 19999)));
        EXPECT_EQ(record->m_SerialString, "");
    }
}

TEST_F(DiskFiles, CrosswellDepthsSurviveSegY)
{
    const auto shot = MakeShot(FileType::SegY, 2);
    shot->m_Crosswell = {true, 101, 5, 30'500, 30'400, 30'600};
    shot->m_ReceiverDepths = {10'000, 12'000};
    shot->m_ProfileNumbers = {1, 2};
    const std::string path = Save(*shot).path;
    const Bytes bytes = BytesOf(path);
    ByteReader second(ByteSpan(bytes).subspan(3600 + 4240), std::endian::big);
    EXPECT_EQ(second.I32(), 102);
    EXPECT_EQ(second.Seek(60).I32(), -18'500);
    EXPECT_EQ(second.Seek(68).I16(), -1000);

    const auto record = Load(FileType::SegY, path, {.crosswellSurvey = true});
    EXPECT_EQ(record->m_Crosswell.depthAfter, 30'600);
    EXPECT_EQ(record->m_ReceiverDepths, shot->m_ReceiverDepths);
    EXPECT_EQ(record->m_ProfileNumbers, shot->m_ProfileNumbers);
    EXPECT_EQ(record->m_SkewsNs, shot->m_SkewsNs);
}

TEST_F(DiskFiles, ASeg2NoteIsCutToWhatItsBlockCanState)
{
    const auto shot = MakeShot(FileType::Seg2, 2);
    shot->m_Notes = {{0, std::string(100'000, 'f')}, {1, std::string(100'000, 't')}};
    const auto record = Load(FileType::Seg2, Save(*shot).path);
    EXPECT_GT(record->GetNote(0).size(), 60'000u);
    EXPECT_GT(record->GetNote(1).size(), 60'000u);
    EXPECT_EQ(TraceOf(*record, 1), TraceOf(*shot, 1));
}

TEST_F(DiskFiles, ReadsAnotherInstrumentsSeg2)
{
    const auto strings = [](ByteWriter& out, std::initializer_list<std::string_view> texts) {
        for (const std::string_view text : texts)
            out.U16(text.size() + 3).Text(text, text.size() + 1);
    };
    ByteWriter out;
    out.U16(0x3A55).U16(1).U16(8).U16(2).Seek(11).U8(2).Text("\r\n", 2).Seek(32).U32(200).U32(400);
    strings(out, {"ACQUISITION_DATE 7-mar-2012", "ACQUISITION_DATE 07/13/2012", "ACQUISITION_TIME 8:30", "CLIENT x"});
    out.Seek(200).U16(0x4422).U16(160).U32(10).U32(4).U8(3).Seek(232);
    strings(out, {"LINE_ID A", "SAMPLE_INTERVAL\t0.000125", "STACK 0", "NOTE DISPLAY_SCALE 5000\r\nwet\r\nsoil"});
    out.Seek(360).U16(0x4321).I16(1).I16(-1).I16(2).I16(-2);
    out.Seek(400).U16(0x4422).U16(64).U32(8).U32(2).U8(2).Seek(432);
    strings(out, {"CHANNEL_NUMBER 9", "LINE_ID B"});
    out.Seek(464).I32(-7).I32(8);
    WriteWholeFile(ResolvePath("C:\\1000\\31b.sg2"), out.Data());

    const auto record = Load(FileType::Seg2, "C:\\1000\\31b.sg2", {.defaultScale = 2});
    EXPECT_THAT(TraceOf(*record, 0), ElementsAre(2, -4, 16, -32));
    EXPECT_THAT(TraceOf(*record, 1), ElementsAre(-7, 8, 0, 0));
    EXPECT_THAT(record->m_ChannelNumbers, ElementsAre(1, 9));
    EXPECT_THAT(record->m_ScaleFactors, Each(2));
    EXPECT_EQ(record->m_nFileNumber, 31);
    EXPECT_EQ(record->m_nSampleIntervalNs, 125'000);
    EXPECT_EQ(record->m_LineId, "A");
    EXPECT_EQ(record->m_DisplayScales[0], 3);
    EXPECT_EQ(record->m_Notes, (std::map<int, std::string>{{1, "wet \nsoil"}}));
    RecordHeader expected;
    EXPECT_TRUE(expected.SetLocalTime(2012, 3, 7, 8, 30, 0));
    EXPECT_EQ(record->m_TimeStamp, expected.m_TimeStamp);
}

// The standard fixes no order of the strings: each keyword is taken wherever it stands, and one that a file does not
// state gives its default, not the previous file's value.
TEST_F(DiskFiles, Seg2StringsCountInAnyOrder)
{
    const std::vector<std::string> fileStrings = {"ACQUISITION_DATE 07/MAR/2024", "ACQUISITION_TIME 14:05:59",
                                                  "NOTE a test line", "UNITS METERS"};
    const auto traceStrings = [](int trace) {
        return std::vector<std::string>{fmt::sprintf("CHANNEL_NUMBER %d", trace + 3),
                                        "DELAY -0.020",
                                        fmt::sprintf("DESCALING_FACTOR %g", 0.5 * (trace + 1)),
                                        "NOTE DISPLAY_SCALE 24",
                                        fmt::sprintf("RECEIVER_LOCATION %g", 12.5 * trace),
                                        "SAMPLE_INTERVAL 0.0005",
                                        "SOURCE_LOCATION -7.5",
                                        "STACK 4",
                                        "STACKED 9"}; // no keyword: a keyword is a whole word
    };
    const auto reversed = [](std::vector<std::string> strings) {
        std::ranges::reverse(strings);
        return strings;
    };
    const struct {
        std::uint8_t format;
        Bytes samples;
    } formats[] = {{2, Seg2Samples<std::int32_t>({-3, 0, 1000})}, {4, Seg2Samples<float>({-3, 0, 1000})}};
    for (const bool reverse : {false, true}) {
        for (const auto& [format, samples] : formats) {
            std::vector<Seg2Trace> traces;
            for (int trace = 0; trace < 2; ++trace) {
                const auto strings = traceStrings(trace);
                traces.push_back({reverse ? reversed(strings) : strings, format, 3, samples});
            }
            WriteWholeFile(ResolvePath("C:\\1000\\8.dat"),
                           BuildSeg2(traces, reverse ? reversed(fileStrings) : fileStrings));
            auto record = Load(FileType::Seg2, "C:\\1000\\8.dat");
            // Saved again, the file reads back the same.
            record = Load(FileType::Seg2, Save(*record, 9).path);
            const std::string name = fmt::sprintf("format %d%s", format, reverse ? " reversed" : "");
            EXPECT_EQ(record->m_nSampleIntervalNs, 500'000) << name;
            EXPECT_EQ(record->m_nDelayMs, -20) << name;
            EXPECT_TRUE(record->m_bMetric) << name;
            EXPECT_EQ(record->m_fSourceLocation, -7.5f) << name;
            EXPECT_THAT(record->m_ReceiverLocations, ElementsAre(0.0f, 12.5f)) << name;
            EXPECT_THAT(record->m_ScaleFactors, ElementsAre(0.5f, 1.0f)) << name;
            EXPECT_THAT(record->m_ChannelNumbers, ElementsAre(3, 4)) << name;
            EXPECT_THAT(record->m_StackCounts, ElementsAre(4, 4)) << name;
            EXPECT_THAT(TraceOf(*record, 1), ElementsAre(-3, 0, 1000)) << name;
            RecordHeader expected;
            EXPECT_TRUE(expected.SetLocalTime(2024, 3, 7, 14, 5, 59));
            EXPECT_EQ(record->m_TimeStamp, expected.m_TimeStamp) << name;

            // A file that states no positions and no units, read into the same record.
            WriteWholeFile(ResolvePath("C:\\1000\\10.dat"),
                           BuildSeg2({{{"SAMPLE_INTERVAL 0.001"}, format, 3, samples}}, {}));
            ASSERT_EQ(ReadFromDisk(*record, "C:\\1000\\10.dat"), kIoOk);
            EXPECT_FALSE(record->m_bMetric) << name;
            EXPECT_EQ(record->m_fSourceLocation, 0.0f) << name;
            EXPECT_EQ(record->m_ReceiverLocations.at(0), 0.0f) << name;
            EXPECT_EQ(record->m_ScaleFactors.at(0), ReadOptions().defaultScale) << name;
        }
    }
}

TEST(Seg2Text, Seconds)
{
    for (const auto& [ns, text] : {std::pair{0, "0.0"},
                                   {20833, "0.000020833"},
                                   {-312'500, "-0.0003125"},
                                   {312'501, "0.000313"},
                                   {16'000'000, "0.016"},
                                   {2'000'000'000, "2.0"}})
        EXPECT_EQ(FormatSeconds(ns), text);
}
