#include "platform/file.h"
#include "sim/boards/board_simulator.h"
#include "sim/boards/program/cable.h"
#include "sim/boards/program/control_socket.h"
#include "sim/boards/stand_in_program.h"
#include "sim/boards/words.h"

#include <csignal>
#include <deque>
#include <fmt/format.h>
#include <poll.h>
#include <sys/signalfd.h>

namespace {

constexpr std::string_view kUsage =
    R"(Simulated acquisition boards. sim/with-boards makes their network and starts this program.

boardsim [options]             serves line N on the interface boardsN, and prints "ready" when it does
boardsim --count [options]     prints the number of lines
boardsim --send COMMAND...     sends a command to the boards that are running
boardsim --write-program FILE  writes the stand-in board program

The control socket is the file named by BOARDSIM_CONTROL. Options:
)";

const char* ControlPath()
{
    return std::getenv("BOARDSIM_CONTROL");
}

// Must come before any thread is started.
Descriptor CatchStopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, signal);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    return Descriptor(signalfd(-1, &signals, SFD_CLOEXEC));
}

// Serves the control channel until the request to stop.
void Watch(const Descriptor& stop, std::optional<sim::ControlServer>& control)
{
    // Entry 0 is the request to stop, and the rest is the control channel. Each line serves its own cable.
    for (std::vector<pollfd> watched;; watched.clear()) {
        watched.push_back({stop.Get(), POLLIN});
        for (const int handle : control ? control->Handles() : std::vector<int>())
            watched.push_back({handle, POLLIN});

        poll(watched.data(), watched.size(), -1);
        if (watched[0].revents)
            return;
        for (int i = 1; i < std::ssize(watched); ++i)
            if (watched[i].revents)
                control->Serve(watched[i].fd);
    }
}

void Serve(const sim::Options& options)
{
    const Descriptor stop = CatchStopSignals();
    std::deque<sim::Cable> cables;
    for (std::size_t line = 1; line <= options.lines.size(); ++line)
        cables.emplace_back(fmt::format("boards{}", line));
    sim::BoardSimulator boards(options, [&](int line, Bytes frame) { cables[line - 1].Write(std::move(frame)); });
    // The lines' threads answer through the boards, so they end before the boards go, however this function ends.
    const struct StopLines {
        std::deque<sim::Cable>& cables;
        ~StopLines()
        {
            for (sim::Cable& cable : cables)
                cable.Stop();
        }
    } stopLines{cables};
    for (int line = 1; line <= std::ssize(cables); ++line)
        cables[line - 1].Serve([&boards, line](std::vector<Bytes> frames) { boards.Answer(line, std::move(frames)); });
    std::optional<sim::ControlServer> control;
    if (ControlPath())
        control.emplace(ControlPath(), [&](std::string_view command) { return boards.Command(command); });
    fmt::print("ready\n");
    std::fflush(stdout);

    Watch(stop, control);
}

void Run(const std::vector<std::string_view>& arguments)
{
    const std::vector rest(arguments.begin() + !arguments.empty(), arguments.end());
    sim::Words words(arguments);
    if (words.Take("--help")) {
        fmt::print("{}{}", kUsage, sim::kOptionsHelp);
    } else if (words.Take("--count")) {
        fmt::print("{}\n", sim::ParseOptions(rest).lines.size());
    } else if (words.Take("--send")) {
        if (!ControlPath())
            throw std::runtime_error("BOARDSIM_CONTROL is not set");
        fmt::print("{}\n", sim::SendControlCommand(ControlPath(), fmt::format("{}", fmt::join(rest, " "))));
    } else if (words.Take("--write-program")) {
        if (const std::string_view file = words.Next(); !WriteWholeFile(file, sim::StandInProgram()))
            throw std::runtime_error(fmt::format("cannot write {}", file));
    } else {
        Serve(sim::ParseOptions(arguments));
    }
}

} // namespace

int main(int argc, char** argv)
{
    try {
        Run({argv + 1, argv + argc});
        return 0;
    } catch (const std::exception& error) {
        fmt::print(stderr, "boardsim: {}\n", error.what());
        return 1;
    }
}
