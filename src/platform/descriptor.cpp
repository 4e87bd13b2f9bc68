#include "platform/descriptor.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>

WakeUp::WakeUp() : m_descriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WakeUp::Raise()
{
    eventfd_write(Get(), 1);
}

void WakeUp::Clear()
{
    eventfd_t count;
    eventfd_read(Get(), &count);
}

WaitResult WaitUntilReadable(int descriptor, const WakeUp& wakeUp, Clock::duration timeout)
{
    const auto real = std::max(Clock::Real(timeout), 0ns);
    const timespec limit{real / 1s, (real % 1s).count()};
    pollfd watched[] = {{wakeUp.Get(), POLLIN}, {descriptor, POLLIN}};
    while (ppoll(watched, 2, &limit, nullptr) < 0 && errno == EINTR) {
    }
    return watched[0].revents ? WaitResult::Woken : watched[1].revents ? WaitResult::Ready : WaitResult::TimedOut;
}
