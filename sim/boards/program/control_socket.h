#pragma once

// The control channel: a local socket that takes a command a line, and answers each with a line that is "ok", "ok"
// and the answer, or "error" and the reason. It is a file, so it is reached from any network namespace.

#include "platform/descriptor.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sim {

class ControlServer {
public:
    // Gives the answer, or throws to refuse.
    using Handler = std::function<std::string(std::string_view command)>;

    // Throws std::system_error when the socket cannot be made. A socket file that nobody serves any more, left by a
    // simulator that was killed, is taken over.
    ControlServer(std::filesystem::path path, Handler handler);
    ~ControlServer();

    // To poll.
    std::vector<int> Handles() const;
    // Serves one of them that has become readable.
    void Serve(int handle);

private:
    struct Client {
        Descriptor socket;
        std::string unread;
    };

    bool Answer(Client& client);

    std::filesystem::path m_path;
    Handler m_handler;
    Descriptor m_listener;
    std::vector<Client> m_clients;
};

// Sends one command and gives its answer. Throws std::runtime_error when it is refused or nobody listens.
std::string SendControlCommand(const std::filesystem::path& path, std::string_view command);

} // namespace sim
