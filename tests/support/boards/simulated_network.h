#pragma once

#include "platform/descriptor.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The program boardsim behind real network cards (line1, line2, ...) in a namespace of their own, for as long as this
// object lives. Programs come and go on that network while the boards keep running:
//
//     SimulatedNetwork network("--line 4,r --line 1,1,1 --empty-card");
//     RunProgram(network.Inside({BuildFolder() / "bin/QV"}));
//     network.Command("set 1 2 battery 9.09");
class SimulatedNetwork {
public:
    // The options of sim/with-boards. Throws std::runtime_error when the boards do not come up.
    explicit SimulatedNetwork(std::string_view options = {});
    SimulatedNetwork(const SimulatedNetwork&) = delete;
    ~SimulatedNetwork();

    // The command line that runs a command on this network. The process that it starts becomes the command.
    std::vector<std::string> Inside(const std::vector<std::string>& command) const;

    // A line of the control language of docs/simulator.md. Gives the answer; throws when it is refused.
    std::string Command(std::string_view text) const;

private:
    void Stop();

    std::filesystem::path m_control;
    Descriptor m_lifeline; // the namespace's first process ends when this is closed
    int m_process = -1;
};

// As Command, for a program that itself runs under sim/with-boards or Inside a SimulatedNetwork.
std::string CommandBoards(std::string_view text);
