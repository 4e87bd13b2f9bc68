// process_keeper LOG PROGRAM [ARGUMENT...]
//
// Runs a program for a test, with its output in LOG.out and LOG.err. When standard input ends, as it does however the
// test ends, the program and everything that it started are ended too, detached processes included.
// Prints "started PID" and, when the program has ended, "ended CODE" (128 + the signal for one that was killed).

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int kPollMs = 20;
constexpr auto kTimeToTidyUp = 2s;

[[noreturn]] void BecomeProgram(const std::string& log, char** command)
{
    constexpr int kWriting = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(open("/dev/null", O_RDONLY | O_CLOEXEC), STDIN_FILENO);
    dup2(open((log + ".out").c_str(), kWriting, 0666), STDOUT_FILENO);
    dup2(open((log + ".err").c_str(), kWriting, 0666), STDERR_FILENO);
    execvp(command[0], command);
    std::perror(command[0]);
    _exit(127);
}

// Orphans among the descendants become children, so this reaches all of them in the end.
std::vector<pid_t> Children()
{
    std::vector<pid_t> children;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        std::string status;
        std::getline(std::ifstream(entry.path() / "stat"), status);
        const std::size_t nameEnd = status.rfind(')');
        pid_t parent = 0;
        if (nameEnd != std::string::npos && std::sscanf(&status[nameEnd], ") %*c %d", &parent) == 1 &&
            parent == getpid())
            children.push_back(std::stoi(status));
    }
    return children;
}

// False when no child is left.
bool CollectEnded(pid_t program)
{
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(-1, &status, WNOHANG)) > 0)
        if (ended == program)
            dprintf(STDOUT_FILENO, "ended %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return ended == 0;
}

void EndAll(pid_t program)
{
    const auto deadline = std::chrono::steady_clock::now() + kTimeToTidyUp;
    std::set<pid_t> asked;
    while (CollectEnded(program)) {
        for (const pid_t child : Children()) {
            if (std::chrono::steady_clock::now() > deadline)
                kill(child, SIGKILL);
            else if (asked.insert(child).second)
                kill(child, SIGTERM);
        }
        std::this_thread::sleep_for(10ms);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    // A signal to the test's process group must not end the keeper before its work is done.
    setsid();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t program = fork();
    if (program < 0)
        return 1;
    if (program == 0)
        BecomeProgram(argv[1], argv + 2);

    std::signal(SIGPIPE, SIG_IGN);
    dprintf(STDOUT_FILENO, "started %d\n", program);
    for (pollfd test{STDIN_FILENO, POLLIN, 0}; poll(&test, 1, kPollMs) <= 0;)
        CollectEnded(program);
    EndAll(program);
}
