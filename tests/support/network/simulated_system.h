#pragma once

#include "model/config/init_info.h"
#include "network/slave_driver.h"
#include "sim/boards/board_simulator.h"
#include "support/network/fake_cards.h"
#include "support/network/recorded_progress.h"

// The real driver on simulated boards in one process, with a fake card for each line.
//
//     SimulatedSystem system("--line 4,r --running");
//     ASSERT_TRUE(system.FindBoards());
//     system.Driver().Status().GetQuarvelExtendedInfo();
class SimulatedSystem {
public:
    // Takes the simulator's options. The clock runs faster by `speed`, which shortens the time-outs too.
    explicit SimulatedSystem(std::string_view options, double speed = 10);
    ~SimulatedSystem();

    // Start-up as far as the board check: enough for boards that are "--running".
    std::optional<BoardCheck> FindBoards();
    // Uploads the stand-in program.
    bool Upload();
    // Drops the driver without a word to the boards, and makes a new one on the stored layout.
    void RestartController();

    CSlaveDriver& Driver() { return *m_driver; }

    CInitInfo config;
    RecordedProgress progress;
    FakeCards cards;
    sim::BoardSimulator boards;

private:
    std::optional<CSlaveDriver> m_driver;
    std::optional<CSlaveDriver::ProgressScope> m_reporting;
};

// Writes the stand-in program to drive C: and gives its stored path.
std::string StandInProgramFile();
