#include "platform/file.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/seg2_builder.h"

#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

namespace {

ProgramRun Convert(const Bytes& source, const std::string& name = "103.dat", const std::string& maximum = "8K")
{
    WriteWholeFile(TestHome() / name, source);
    return RunProgram({BuildFolder() / "bin/dalgren", name == "103.dat" ? "103" : TestHome() / name, maximum},
                      TestHome());
}

std::string Output(const char* name)
{
    return ReadTextFile(TestHome() / name).value_or("(missing)");
}

void ExpectFailure(const ProgramRun& run, const std::string& message)
{
    EXPECT_EQ(run.exitCode, 255) << run.output;
    EXPECT_THAT(run.output, testing::AllOf(HasSubstr(message), Not(HasSubstr("COMPLETE"))));
}

} // namespace

TEST(Dalgren, WritesSampleTimesFactorInEachFormat)
{
    const ProgramRun run = Convert(BuildSeg2({
        {{"CHANNEL_NUMBER 5", "DESCALING_FACTOR  0.25"}, 2, 2, ByteWriter().I32(-10).I32(4).Release()},
        {{"CHANNEL_NUMBER 12"},
         3,
         5,
         ByteWriter().WriteArray(std::array<std::int16_t, 7>{0x0321, 1, -1, 2, 3, 15, -2}).Release()},
        {{"DESCALING_FACTOR 2e0"}, 4, 1, ByteWriter().F32(1.25f).Release()},
    }));

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.output, HasSubstr("TRACE # 1 -- 2 SAMPLES, MAX VALUE     1.00000 mV, MIN VALUE    -2.50000 mV\n"));
    EXPECT_EQ(Output("103.005"),
              "UNITS METERS\r\nCHANNEL_NUMBER 5\r\nDESCALING_FACTOR  0.25\r\n-2.500000\r\n1.000000\r\n");
    EXPECT_THAT(Output("103.012"),
                testing::EndsWith("12\r\n2.000000\r\n-4.000000\r\n16.000000\r\n3.000000\r\n-65536.000000\r\n"));
    EXPECT_THAT(Output("103"), testing::EndsWith("\n2.500000\r\n"));
}

TEST(Dalgren, ConvertsAllTracesOfTheLargestSystem)
{
    std::vector<Seg2Trace> traces;
    for (int channel = 1; channel <= 1056; ++channel)
        traces.push_back({{"CHANNEL_NUMBER " + std::to_string(channel)}});
    EXPECT_EQ(Convert(BuildSeg2(traces), "big.one.sg2").exitCode, 0);
    EXPECT_THAT(Output("big.1056"), testing::EndsWith("1056\r\n7.000000\r\n"));
}

TEST(Dalgren, LongTracesNeedTheSecondArgument)
{
    const Bytes source = BuildSeg2({{{}, 4, 10'000, Bytes(40'000)}});
    ExpectFailure(Convert(source), "RECORD LENGTH 10000 IS GREATER THAN MAXIMUM RECORD LENGTH 8192");
    EXPECT_EQ(Convert(source, "103.dat", "[16K]").exitCode, 0);
}

TEST(Dalgren, FailsOnAFileCutAnywhere)
{
    const Bytes whole =
        BuildSeg2({{{"CHANNEL_NUMBER 1"}}, {{"CHANNEL_NUMBER 2"}, 1, 2, Seg2Samples<std::int16_t>({1, 2})}});
    // A trace gets its file only once all of it is read: the first one's is whole, the cut one has none.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        ExpectFailure(Convert({whole.begin(), whole.begin() + size}), "READ SOURCE FILE");
        EXPECT_FALSE(fs::exists(TestHome() / "103.002")) << size;
        if (fs::exists(TestHome() / "103.001")) {
            EXPECT_THAT(Output("103.001"), testing::EndsWith("CHANNEL_NUMBER 1\r\n7.000000\r\n")) << size;
        }
    }
    ExpectFailure(Convert(BuildSeg2({{{}, 4, 1'000'000'000}}), "103.dat", "4000M"),
                  "DATA BLOCK OF 4 BYTES IS TOO SMALL FOR 1000000000 SAMPLES");
}

TEST(Dalgren, OverwritesNeitherTheSourceNorItsOwnOutput)
{
    const Bytes source = BuildSeg2({{{"CHANNEL_NUMBER 1"}}});
    ExpectFailure(Convert(source, "7.001"), "CANNOT CREATE FILE 7.001");
    EXPECT_EQ(ReadWholeFile(TestHome() / "7.001"), source);

    const Bytes sly = BuildSeg2({{{"CHANNEL_NUMBER dat"}}, {{"CHANNEL_NUMBER /../x"}}});
    ExpectFailure(Convert(sly), "CANNOT CREATE FILE 103 ");
    EXPECT_EQ(ReadWholeFile(TestHome() / "103.dat"), sly);
}

TEST(Dalgren, AFullDiskFailsTheRun)
{
    fs::create_symlink("/dev/full", TestHome() / "103.001");
    ExpectFailure(Convert(BuildSeg2({{{"CHANNEL_NUMBER 1"}}})), "CANNOT WRITE FILE 103.001");
}

TEST(Dalgren, TellsWhatIsWrongWithTheCommandLine)
{
    const Bytes source = BuildSeg2({{{"CHANNEL_NUMBER 1"}}});
    WriteWholeFile(TestHome() / "data.old", source);
    const std::string dalgren = BuildFolder() / "bin/dalgren";
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {{}, 3, "The path and file name of the SEG2 file is refered to as the source \n"},
        {{"a", "b", "c"}, 1, "\nIMPROPER AGRUMENTS FOR DALGRENI FUNCTION\n"},
        {{"missing"}, 5, "FILE missing.dat DOES NOT EXIST \n"},
        {{"data"}, 5, "FILE data.dat DOES NOT EXIST \n"},
        {{"line.7/data"}, 5, "FILE line.7/data.dat DOES NOT EXIST \n"},
        {{"data.old"}, 0, "FILE CONVERSION COMPLETE!\n"},
    };
    for (auto [arguments, exitCode, message] : cases) {
        arguments.insert(arguments.begin(), dalgren);
        const ProgramRun run = RunProgram(arguments, TestHome());
        EXPECT_EQ(run.exitCode, exitCode) << arguments.back();
        EXPECT_THAT(run.output, testing::StartsWith("DALGREN v1.3    TYPE DALGREN FOR HELP \n\n"));
        EXPECT_THAT(run.output, HasSubstr(message));
    }
    EXPECT_EQ(Output("data.001"), "UNITS METERS\r\nCHANNEL_NUMBER 1\r\n7.000000\r\n");

    WriteWholeFile(TestHome() / "103.dat", ByteWriter().U16(0x3A54).Seek(32).Release());
    ExpectFailure(RunProgram({dalgren, "103"}, TestHome()), "UNKNOWN RECORD DESCRIPTION ID -- 14932\n");
}

// Each format code of the standard is read as it defines it, or refused with its number; samples must fit their data
// block, so that no descriptor is read as samples. Whatever is refused ends with a message and no COMPLETE.
TEST(Dalgren, ReadsEveryFormatAsTheStandardDefinesItOrRefusesIt)
{
    const struct {
        Seg2Trace trace;
        const char* output; // the samples in millivolts, or nothing when it is refused
        const char* message = "";
    } cases[] = {
        {{{"CHANNEL_NUMBER 1"}, 1, 3, Seg2Samples<std::int16_t>({-3, 5, 32767})},
         "-3.000000\r\n5.000000\r\n32767.000000\r\n"},
        {{{"CHANNEL_NUMBER 1"}, 2, 2, Seg2Samples<std::int32_t>({-70000, 9})}, "-70000.000000\r\n9.000000\r\n"},
        {{{"CHANNEL_NUMBER 1"}, 4, 2, Seg2Samples<float>({0.5f, -1.25f})}, "0.500000\r\n-1.250000\r\n"},
        {{{"CHANNEL_NUMBER 1"}, 5, 2, Seg2Samples<double>({0.5, -1e6})}, "0.500000\r\n-1000000.000000\r\n"},
        {{{}, 0, 1}, nullptr, "UNKNOWN DATA FORMAT CODE 0"},
        {{{}, 6, 1, Bytes(8)}, nullptr, "UNKNOWN DATA FORMAT CODE 6"},
        {{{}, 9, 1, Bytes(8)}, nullptr, "UNKNOWN DATA FORMAT CODE 9"},
        {{{}, 2, 3, Bytes(8)}, nullptr, "DATA BLOCK OF 8 BYTES IS TOO SMALL FOR 3 SAMPLES OF FORMAT 2"},
        {{{}, 5, 2, Bytes(12)}, nullptr, "DATA BLOCK OF 12 BYTES IS TOO SMALL FOR 2 SAMPLES OF FORMAT 5"},
        {{{}, 1, 4'000'000, Bytes(4)}, nullptr, "DATA BLOCK OF 4 BYTES IS TOO SMALL FOR 4000000 SAMPLES"},
    };
    for (const auto& c : cases) {
        std::error_code ignored;
        fs::remove(TestHome() / "103.001", ignored);
        // A second trace after the first, whose descriptor a short data block would otherwise read as samples.
        const ProgramRun run = Convert(BuildSeg2({c.trace, {{"CHANNEL_NUMBER 2"}}}), "103.dat", "8M");
        if (c.output) {
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_THAT(Output("103.001"), testing::EndsWith(std::string("CHANNEL_NUMBER 1\r\n") + c.output));
        } else {
            ExpectFailure(run, c.message);
        }
    }
}

TEST(Dalgren, AFolderWithADotInItsNameIsNoExtension)
{
    fs::create_directories(TestHome() / "line.7");
    WriteWholeFile(TestHome() / "line.7/103.dat", BuildSeg2({{{"CHANNEL_NUMBER 1"}}}));
    const ProgramRun run = RunProgram({BuildFolder() / "bin/dalgren", "line.7/103"}, TestHome());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Output("103.001"), "UNITS METERS\r\nCHANNEL_NUMBER 1\r\n7.000000\r\n");
}

// A table whose pointers, counts or sizes lead outside the file, or onto the wrong block, ends with a message; a data
// block larger than its samples is no fault, and the samples are the right ones.
TEST(Dalgren, ATableThatPointsAnywhereEndsWithAMessageOrTheRightSamples)
{
    const Bytes whole =
        BuildSeg2({{{"CHANNEL_NUMBER 1"}, 2, 1, Seg2Samples<std::int32_t>({-9})}, {{"CHANNEL_NUMBER 2"}}});
    const std::uint32_t first = ByteReader(whole).Seek(32).U32();
    const auto size = static_cast<std::uint32_t>(whole.size());
    const struct {
        const char* lie;
        std::size_t at;
        std::uint32_t value;
        int width;           // bytes
        const char* message; // nothing when the file converts
    } cases[] = {
        {"second trace beyond the end", 36, size, 4, "CAN'T READ SOURCE FILE -- "},
        {"second trace at the file descriptor", 36, 0, 4, "UNKNOW TRACE DESCRIPTION ID"},
        {"first trace inside the pointer block", 32, 34, 4, "CAN'T READ SOURCE FILE"},
        {"65,535 traces in a block of two pointers", 6, 0xFFFF, 2, "CAN'T READ SOURCE FILE"},
        {"a pointer block beyond the end", 4, 0xFFFC, 2, "CAN'T READ SOURCE FILE"},
        {"a trace descriptor shorter than its fixed part", first + 2, 8, 2, "CANNOT READ SOURCE FILE"},
        {"a trace descriptor beyond the end", first + 2, 0xFFFF, 2, "CANNOT READ SOURCE FILE"},
        {"a string that runs past its block", first + 32, 0xFFFF, 2, "CANNOT READ SOURCE FILE"},
        {"4,294,967,295 samples", first + 8, 0xFFFFFFFF, 4, "RECORD LENGTH 4294967295 IS GREATER"},
        {"a data block of 4 GB for one sample", first + 4, 0xFFFFFFFF, 4, nullptr},
    };
    for (const auto& c : cases) {
        Bytes file = whole;
        for (int i = 0; i < c.width; ++i)
            file[c.at + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
        std::error_code ignored;
        fs::remove(TestHome() / "103.001", ignored);
        fs::remove(TestHome() / "103.002", ignored);
        const ProgramRun run = Convert(file, "103.dat", "8M");
        if (c.message) {
            EXPECT_EQ(run.exitCode, 255) << c.lie << "\n" << run.output;
            EXPECT_THAT(run.output, testing::AllOf(HasSubstr(c.message), Not(HasSubstr("COMPLETE")))) << c.lie;
        } else {
            EXPECT_EQ(run.exitCode, 0) << c.lie << "\n" << run.output;
            EXPECT_THAT(Output("103.001"), testing::EndsWith("CHANNEL_NUMBER 1\r\n-9.000000\r\n")) << c.lie;
            EXPECT_THAT(Output("103.002"), testing::EndsWith("CHANNEL_NUMBER 2\r\n7.000000\r\n")) << c.lie;
        }
    }
}
