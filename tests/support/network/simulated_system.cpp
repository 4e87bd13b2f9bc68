#include "support/network/simulated_system.h"

#include "core/files/folders.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "sim/boards/stand_in_program.h"

SimulatedSystem::SimulatedSystem(std::string_view options, double speed)
    : boards(sim::ParseOptions(options), [this](int line, ByteSpan frame) { cards[line - 1].Inject(frame); })
{
    Clock::SetSpeed(speed);
    for (std::size_t line = 1; line <= sim::ParseOptions(options).lines.size(); ++line) {
        FakeCard& card = cards.Add();
        card.keepSent = false;
        card.onSend = [this, line](ByteSpan frame) {
            std::vector<Bytes> frames;
            frames.emplace_back(frame.begin(), frame.end());
            boards.Answer(static_cast<int>(line), std::move(frames));
        };
    }
    std::filesystem::create_directories(ResolvePath(MakeParamsFilePath(kDiagnosticFolder)));
    RestartController();
}

SimulatedSystem::~SimulatedSystem() = default;

void SimulatedSystem::RestartController()
{
    m_reporting.reset();
    m_driver.reset();
    EXPECT_TRUE(config.ReadQuarvelLayoutFromIniFile());
    m_driver.emplace(config, cards);
    m_reporting.emplace(*m_driver, progress);
}

std::optional<BoardCheck> SimulatedSystem::FindBoards()
{
    if (!m_driver->FindLinesOnAllNetworkCards() || !m_driver->CreateStatusAndResponseThreads())
        return std::nullopt;
    return m_driver->CheckAllBoards();
}

bool SimulatedSystem::Upload()
{
    return m_driver->LoadSeismicCode(StandInProgramFile());
}

std::string StandInProgramFile()
{
    const std::string path = "C:\\Tarnix.exe";
    WriteWholeFile(ResolvePath(path), sim::StandInProgram());
    return path;
}
