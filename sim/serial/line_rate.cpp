// Apart from serial_peer.cpp: the kernel's termios2, which carries the speed as a number, cannot share a file with the
// C library's termios.

#include "sim/serial/serial_peer.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace sim {

int LineRateOf(int descriptor)
{
    termios2 line{};
    if (ioctl(descriptor, TCGETS2, &line) != 0)
        return 0;
    return static_cast<int>(line.c_ospeed);
}

} // namespace sim
