#include "run_fixture.h"

#include "core/files/folders.h"
#include "platform/drives.h"

#include <fmt/printf.h>
#include <fstream>
#include <sstream>

namespace {

TestBoardBlock Decoded(ByteSpan bytes)
{
    ByteReader in(bytes);
    TestBoardBlock block;
    block.outputDriveMask = in.I32();
    block.inputMask = in.I32();
    block.constant = in.I32();
    block.driveMask = in.I32();
    block.signalType = in.I32();
    block.amplitude = in.F32();
    block.sweep1 = in.I32();
    block.frequency = in.F32();
    block.sweep3 = in.F32();
    block.sweep4 = in.F32();
    block.sweep5 = in.I32();
    block.startAtTrigger = in.I32();
    block.startNow = in.I32();
    block.outputDrive = in.I32();
    return block;
}

} // namespace

bool FakeBoards::Note(const std::string& call)
{
    const std::lock_guard lock(mutex);
    m_calls.push_back(call);
    return !failing.contains(call);
}

bool FakeBoards::SetActiveChanls()
{
    if (activeChannels) {
        const std::string modes = activeChannels();
        const std::lock_guard lock(mutex);
        activeSent.push_back(modes);
    }
    return Note("SetActiveChanls");
}

bool FakeBoards::SetTestBoardParam(ByteSpan bytes)
{
    const bool taken = Take(bytes);
    const std::lock_guard lock(mutex);
    if (taken && onBlock)
        onBlock(Decoded(bytes), -1, -1);
    return taken;
}

bool FakeBoards::Take(ByteSpan bytes)
{
    EXPECT_EQ(bytes.size(), TestBoardBlock::kSize);
    const std::lock_guard lock(mutex);
    m_calls.push_back("SetTestBoardParam");
    std::optional<double> after;
    if (trigger)
        after = std::chrono::duration<double, std::milli>(Clock::Now() - *trigger).count();
    const bool refused = blocksRefusedFrom >= 0 && std::ssize(m_blocks) >= blocksRefusedFrom;
    m_blocks.push_back({Decoded(bytes), after});
    return !refused;
}

bool FakeBoards::SetTestRelay(std::uint32_t word)
{
    const std::lock_guard lock(mutex);
    relayWords.push_back(word);
    m_calls.push_back("SetTestRelay");
    return !failing.contains("SetTestRelay");
}

bool FakeBoards::SetTestBoardParamTo(ByteSpan bytes, int line, int board)
{
    const bool taken = Take(bytes);
    const std::lock_guard lock(mutex);
    m_calls.back() = fmt::sprintf("SetTestBoardParamTo %d %d", line, board);
    if (taken && onBlock)
        onBlock(Decoded(bytes), line, board);
    return taken;
}

bool FakeBoards::SetPhoneTest(bool on, int line, int board)
{
    return Note(fmt::sprintf("SetPhoneTest %d %d %d", on, line, board));
}

std::vector<SentBlock> FakeBoards::Blocks()
{
    const std::lock_guard lock(mutex);
    return m_blocks;
}

std::vector<std::string> FakeBoards::Calls()
{
    const std::lock_guard lock(mutex);
    return m_calls;
}

FakeHost::FakeHost()
{
    Resize(3);
    boards.activeChannels = [this] { return Modes(*live.Snapshot()); };
}

void FakeHost::Resize(int count)
{
    CBrenloSegment& line = system.m_Lines[0];
    line.m_nNumQuarvels = line.m_nNumSlaves = line.m_nNumBrenlos = count;
    system.m_nNumQuarvels = system.m_nNumSlaves = system.m_nNumBrenlos = count;
    line.m_nNumChannels = system.m_nNumChannels = count * kChannelsPerBoard;
    for (int i = 0; i < count; ++i) {
        line.m_Boards[i].m_nChannels = kChannelsPerBoard;
        line.m_Units[i].m_nNumBoards = 1;
    }
    live.Live().Initialize(1024, system.m_nNumChannels, system);
    live.Publish();
}

void FakeHost::ChangeParams(const std::function<void(CParams&)>& change)
{
    const std::lock_guard lock(mutex);
    change(live.Live());
    live.Publish();
}

std::optional<Clock::time_point> FakeHost::ManualShot()
{
    ++shots;
    const Clock::time_point now = Clock::Now();
    {
        const std::lock_guard lock(boards.mutex);
        boards.trigger = now;
    }
    if (onShot)
        onShot();
    if (recordsArrive && driver)
        driver->NewDataEvent().Set();
    return now;
}

RunTest::RunTest()
{
    EXPECT_TRUE(AssignLogDrive());
    // The boards' settle time and the record pass quickly; their order stays.
    Clock::SetSpeed(20);
}

RunTest::~RunTest()
{
    Clock::SetSpeed(1);
}

std::filesystem::path RunTest::WriteScript(const std::string& text)
{
    const std::filesystem::path path = TestHome() / "script.tst";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::unique_ptr<CTestBoardDriver> RunTest::MakeDriver(const std::filesystem::path& script, bool lastTestOnly,
                                                      TestRunMode mode)
{
    const std::optional<ScriptTests> tests = ReadScriptTests(script, mode);
    TestRunChoice choice{.mode = mode,
                         .lastTestOnly = lastTestOnly,
                         .script = script,
                         .testLines = tests ? tests->testLines : 0,
                         .selected = tests ? tests->listed : std::vector<ScriptTest>{}};
    auto driver = std::make_unique<CTestBoardDriver>(host, std::move(choice));
    host.driver = driver.get();
    return driver;
}

std::string RunTest::AnalysisScript() const
{
    std::ifstream in(
        ResolvePath(MakeFolderFilePath(CTestDriver::TestResultsFolder(), CTestDriver::kAnalysisScriptName)),
        std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Modes(const CParams& params)
{
    static constexpr std::string_view kLetters = "DAP.xW";
    std::string letters;
    for (int i = 0; i < params.m_nChannels; ++i)
        letters += kLetters.at(static_cast<std::size_t>(params.m_iChanlMode[i]));
    return letters;
}
