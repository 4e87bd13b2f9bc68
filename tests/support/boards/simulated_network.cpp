#include "support/boards/simulated_network.h"

#include "platform/text.h"
#include "sim/boards/program/control_socket.h"
#include "support/harness/tools.h"

#include <atomic>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<std::string> WithEnvironment(const std::filesystem::path& control)
{
    return {"env", "BOARDSIM=" + (BuildFolder() / "bin/boardsim").string(), "BOARDSIM_CONTROL=" + control.string()};
}

// With a socket as its standard input and output. -1 when it does not start.
int Spawn(std::vector<std::string> command, const Descriptor& socket)
{
    std::vector<char*> arguments;
    for (std::string& word : command)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket.Get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, socket.Get(), STDOUT_FILENO);
    pid_t process = -1;
    const int error = posix_spawnp(&process, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error ? -1 : process;
}

} // namespace

SimulatedNetwork::SimulatedNetwork(std::string_view options)
{
    static std::atomic<int> count;
    m_control = std::filesystem::temp_directory_path() / fmt::format("boardsim.{}.{}", getpid(), ++count);

    std::vector<std::string> command = WithEnvironment(m_control);
    command.push_back(SourceFolder() / "sim/with-boards");
    for (const std::string_view option : Tokens(options))
        command.emplace_back(option);
    command.insert(command.end(), {"--", "sh", "-c", "echo && read never || true"});

    int ends[2] = {-1, -1};
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    m_lifeline = Descriptor(ends[0]);
    m_process = Spawn(command, Descriptor(ends[1]));
    if (char ready = 0; read(m_lifeline.Get(), &ready, 1) != 1) {
        Stop();
        throw std::runtime_error("the simulated boards did not come up");
    }
}

SimulatedNetwork::~SimulatedNetwork()
{
    Stop();
}

void SimulatedNetwork::Stop()
{
    m_lifeline = Descriptor();
    if (m_process > 0)
        waitpid(m_process, nullptr, 0);
}

std::vector<std::string> SimulatedNetwork::Inside(const std::vector<std::string>& command) const
{
    std::vector<std::string> whole = WithEnvironment(m_control);
    whole.insert(whole.end(),
                 {"nsenter", "--target", std::to_string(m_process), "--user", "--net", "--preserve-credentials", "--"});
    whole.insert(whole.end(), command.begin(), command.end());
    return whole;
}

std::string SimulatedNetwork::Command(std::string_view text) const
{
    return sim::SendControlCommand(m_control, text);
}

std::string CommandBoards(std::string_view text)
{
    const char* control = std::getenv("BOARDSIM_CONTROL");
    return sim::SendControlCommand(control ? control : "", text);
}
