#include "platform/file_lock.h"

#include "platform/home.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace {

Descriptor OpenLockFile(std::string_view name)
{
    return Descriptor(open((RuntimeFolder() / name).concat(".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
}

} // namespace

std::optional<FileLock> FileLock::Take(std::string_view name, Clock::duration timeout)
{
    Descriptor file = OpenLockFile(name);
    const auto deadline = Clock::Now() + timeout;
    while (flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || Clock::Now() >= deadline)
            return std::nullopt;
        Clock::Sleep(20ms);
    }
    return FileLock(std::move(file));
}

bool FileLock::IsHeld(std::string_view name)
{
    const Descriptor file = OpenLockFile(name);
    return flock(file.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}
