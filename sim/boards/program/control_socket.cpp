#include "sim/boards/program/control_socket.h"

#include "platform/text.h"

#include <algorithm>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>

namespace sim {
namespace {

// `attach` is bind or connect.
Descriptor OpenSocket(const std::filesystem::path& path, int (*attach)(int, const sockaddr*, socklen_t))
{
    sockaddr_un address{.sun_family = AF_UNIX};
    if (path.native().size() >= sizeof address.sun_path)
        throw std::system_error(std::make_error_code(std::errc::filename_too_long), path);
    path.native().copy(address.sun_path, sizeof address.sun_path);

    Descriptor local(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!local || attach(local.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
        throw std::system_error(errno, std::generic_category(), path);
    return local;
}

// A socket file that a simulator left behind when it was killed: nobody listens on it any more.
bool IsLeftBehind(const std::filesystem::path& path)
{
    std::error_code ignored;
    if (!std::filesystem::is_socket(path, ignored))
        return false;
    try {
        OpenSocket(path, connect);
        return false;
    } catch (const std::system_error& failure) {
        return failure.code() == std::errc::connection_refused;
    }
}

// Takes over a socket file left behind, never one that is served or any other file. It listens before it returns, so
// that a simulator starting beside it does not take its socket for one left behind.
Descriptor Listen(const std::filesystem::path& path)
{
    const auto bound = [&] {
        try {
            return OpenSocket(path, bind);
        } catch (const std::system_error& failure) {
            if (failure.code() != std::errc::address_in_use || !IsLeftBehind(path))
                throw;
        }
        std::filesystem::remove(path);
        return OpenSocket(path, bind);
    };
    Descriptor listener = bound();
    if (listen(listener.Get(), SOMAXCONN) < 0)
        throw std::system_error(errno, std::generic_category(), path);
    return listener;
}

bool SendLine(const Descriptor& socket, std::string line)
{
    line += '\n';
    return send(socket.Get(), line.data(), line.size(), MSG_NOSIGNAL) == std::ssize(line);
}

// False when the other end has gone.
bool ReceiveMore(const Descriptor& socket, std::string& text)
{
    char buffer[4096];
    const ssize_t count = recv(socket.Get(), buffer, sizeof buffer, 0);
    if (count > 0)
        text.append(buffer, count);
    return count > 0 || (count < 0 && errno == EINTR);
}

} // namespace

ControlServer::ControlServer(std::filesystem::path path, Handler handler)
    : m_path(std::move(path)), m_handler(std::move(handler)), m_listener(Listen(m_path))
{}

ControlServer::~ControlServer()
{
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

std::vector<int> ControlServer::Handles() const
{
    std::vector<int> handles{m_listener.Get()};
    for (const Client& client : m_clients)
        handles.push_back(client.socket.Get());
    return handles;
}

void ControlServer::Serve(int handle)
{
    const auto client = std::ranges::find(m_clients, handle, [](const Client& each) { return each.socket.Get(); });
    if (client != m_clients.end()) {
        if (!Answer(*client))
            m_clients.erase(client);
    } else if (Descriptor socket{accept4(handle, nullptr, nullptr, SOCK_CLOEXEC)}) {
        m_clients.push_back({std::move(socket)});
    }
}

bool ControlServer::Answer(Client& client)
{
    if (!ReceiveMore(client.socket, client.unread))
        return false;
    for (std::size_t end; (end = client.unread.find('\n')) != std::string::npos; client.unread.erase(0, end + 1)) {
        std::string answer;
        try {
            answer = TrimRight("ok " + m_handler(std::string_view(client.unread).substr(0, end)));
        } catch (const std::exception& refusal) {
            answer = std::string("error ") + refusal.what();
        }
        if (!SendLine(client.socket, answer))
            return false;
    }
    return true;
}

std::string SendControlCommand(const std::filesystem::path& path, std::string_view command)
{
    const Descriptor socket = OpenSocket(path, connect);
    std::string answer;
    for (bool open = SendLine(socket, std::string(command)); open && !answer.ends_with('\n');)
        open = ReceiveMore(socket, answer);
    if (!answer.starts_with("ok"))
        throw std::runtime_error(std::string(command) + ": " +
                                 (answer.empty() ? "no answer" : std::string(Trim(answer))));
    return std::string(Trim(answer.substr(2)));
}

} // namespace sim
