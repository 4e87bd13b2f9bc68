#include "sim/boards/program/control_socket.h"
#include "support/harness/test_home.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

// What a simulator killed while serving leaves: a bound socket file that nobody listens on.
void LeaveSocketFile(const std::filesystem::path& path)
{
    sockaddr_un address{.sun_family = AF_UNIX};
    path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
}

bool Reachable(const std::filesystem::path& path)
{
    sockaddr_un address{.sun_family = AF_UNIX};
    path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

std::string Echo(std::string_view command)
{
    return std::string(command);
}

} // namespace

TEST(ControlSocket, TakesOverOnlyASocketFileThatNobodyServes)
{
    const std::filesystem::path path = TestHome() / "control";
    LeaveSocketFile(path);
    if (HasFatalFailure())
        return;
    {
        sim::ControlServer server(path, Echo);
        // A second simulator on the same name would take the controller's boards away from the first.
        EXPECT_THROW(sim::ControlServer(path, Echo), std::system_error);
        EXPECT_TRUE(std::filesystem::is_socket(path));
        EXPECT_TRUE(Reachable(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    std::ofstream(path) << "kept";
    EXPECT_THROW(sim::ControlServer(path, Echo), std::system_error);
    std::string kept;
    std::ifstream(path) >> kept;
    EXPECT_EQ(kept, "kept");
}
