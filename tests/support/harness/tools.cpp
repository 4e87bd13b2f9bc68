#include "support/harness/tools.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::filesystem::path SourceFolder()
{
    return QV_SOURCE_FOLDER;
}

std::filesystem::path BuildFolder()
{
    return QV_BUILD_FOLDER;
}

namespace {

// Reads what is there on a pipe into `to`; false once the pipe has ended.
bool Drain(int pipe, std::string& to)
{
    char buffer[4096];
    const ssize_t got = read(pipe, buffer, sizeof buffer);
    if (got > 0)
        to.append(buffer, static_cast<std::size_t>(got));
    return got > 0 || (got < 0 && errno == EINTR);
}

} // namespace

// Started by posix_spawn rather than QProcess, whose children start on the parent's memory in a way that
// ThreadSanitizer loses track of.
ProgramRun RunProgram(const std::vector<std::string>& command, const std::filesystem::path& folder,
                      const std::string& input)
{
    std::vector<char*> arguments;
    for (const std::string& word : command)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    int in[2], out[2], err[2];
    if (command.empty() || pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return {-1, {}, {}};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = -1;
    const int error = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (const int end : {in[0], out[1], err[1]})
        close(end);

    ProgramRun run{-1, {}, {}};
    if (error) {
        for (const int end : {in[1], out[0], err[0]})
            close(end);
        return run;
    }
    // A child that ends without reading all its input must not end this process with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    int toChild = in[1];
    if (input.empty()) {
        close(toChild);
        toChild = -1;
    }
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd watched[3] = {{out[0], static_cast<short>(outOpen ? POLLIN : 0), 0},
                             {err[0], static_cast<short>(errOpen ? POLLIN : 0), 0},
                             {toChild, POLLOUT, 0}};
        if (poll(watched, toChild >= 0 ? 3 : 2, -1) < 0 && errno != EINTR)
            break;
        if (watched[0].revents)
            outOpen = Drain(out[0], run.output);
        if (watched[1].revents)
            errOpen = Drain(err[0], run.errors);
        if (toChild >= 0 && watched[2].revents) {
            const ssize_t sent = write(toChild, input.data() + written, input.size() - written);
            if (sent > 0)
                written += static_cast<std::size_t>(sent);
            if (sent < 0 || written == input.size()) {
                close(toChild);
                toChild = -1;
            }
        }
    }
    if (toChild >= 0)
        close(toChild);
    close(out[0]);
    close(err[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ProgramRun RunPython(const std::filesystem::path& script, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"/usr/bin/python3", "-B", SourceFolder() / script});
    return RunProgram(arguments);
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
