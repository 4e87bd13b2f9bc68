#include "platform/file.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

namespace {

struct Trace {
    std::vector<std::string> strings;
    std::uint8_t format = 2;
    std::uint32_t sampleCount = 1;
    Bytes samples = {7, 0, 0, 0};
};

void WriteStrings(ByteWriter& out, const std::vector<std::string>& strings)
{
    for (const std::string& text : strings)
        out.U16(text.size() + 3).Text(text, text.size() + 1);
    out.U16(0);
}

Bytes Seg2(const std::vector<Trace>& traces)
{
    ByteWriter out;
    out.U16(0x3A55).U16(1).U16(4 * traces.size()).U16(traces.size()).Seek(32 + 4 * traces.size());
    WriteStrings(out, {"UNITS METERS"});
    for (std::size_t i = 0; i < traces.size(); ++i) {
        const std::size_t start = out.Size();
        out.Seek(32 + 4 * i).U32(start).Seek(start + 32);
        WriteStrings(out, traces[i].strings);
        const std::size_t size = out.Size() - start;
        out.Seek(start)
            .U16(0x4422)
            .U16(size)
            .U32(traces[i].samples.size())
            .U32(traces[i].sampleCount)
            .U8(traces[i].format);
        out.Seek(start + size).Append(traces[i].samples);
    }
    return out.Release();
}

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
    const ProgramRun run = Convert(Seg2({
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
    std::vector<Trace> traces;
    for (int channel = 1; channel <= 1056; ++channel)
        traces.push_back({{"CHANNEL_NUMBER " + std::to_string(channel)}});
    EXPECT_EQ(Convert(Seg2(traces), "big.one.sg2").exitCode, 0);
    EXPECT_THAT(Output("big.1056"), testing::EndsWith("1056\r\n7.000000\r\n"));
}

TEST(Dalgren, LongTracesNeedTheSecondArgument)
{
    const Bytes source = Seg2({{{}, 4, 10'000, Bytes(40'000)}});
    ExpectFailure(Convert(source), "RECORD LENGTH 10000 IS GREATER THAN MAXIMUM RECORD LENGTH 8192");
    EXPECT_EQ(Convert(source, "103.dat", "[16K]").exitCode, 0);
}

TEST(Dalgren, FailsOnAFileCutAnywhere)
{
    const Bytes whole = Seg2({{{"CHANNEL_NUMBER 1"}}});
    for (std::size_t size = 0; size < whole.size(); size += 3)
        ExpectFailure(Convert({whole.begin(), whole.begin() + size}), "READ SOURCE FILE");
    EXPECT_FALSE(fs::exists(TestHome() / "103.001"));
    ExpectFailure(Convert(Seg2({{{}, 4, 1'000'000'000}}), "103.dat", "4000M"), "CANNOT READ SOURCE FILE");
}

TEST(Dalgren, OverwritesNeitherTheSourceNorItsOwnOutput)
{
    const Bytes source = Seg2({{{"CHANNEL_NUMBER 1"}}});
    ExpectFailure(Convert(source, "7.001"), "CANNOT CREATE FILE 7.001");
    EXPECT_EQ(ReadWholeFile(TestHome() / "7.001"), source);

    const Bytes sly = Seg2({{{"CHANNEL_NUMBER dat"}}, {{"CHANNEL_NUMBER /../x"}}});
    ExpectFailure(Convert(sly), "CANNOT CREATE FILE 103 ");
    EXPECT_EQ(ReadWholeFile(TestHome() / "103.dat"), sly);
}

TEST(Dalgren, AFullDiskFailsTheRun)
{
    fs::create_symlink("/dev/full", TestHome() / "103.001");
    ExpectFailure(Convert(Seg2({{{"CHANNEL_NUMBER 1"}}})), "CANNOT WRITE FILE 103.001");
}

TEST(Dalgren, TellsWhatIsWrongWithTheCommandLine)
{
    const Bytes source = Seg2({{{"CHANNEL_NUMBER 1"}}});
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
