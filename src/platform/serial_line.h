#pragma once

// The settings key "Ports" says which device a COM port is (COM3="/dev/ttyUSB0"). COM1 is /dev/ttyS0 by default.

#include "platform/descriptor.h"

#include <filesystem>
#include <optional>
#include <string_view>

// The numbers are stored.
enum class Parity { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class StopBits { One = 0, OneAndAHalf = 1, Two = 2 };

struct LineSettings {
    int baudRate = 9600;
    int byteSize = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
};

// Ports count from 1.
std::filesystem::path SerialDevicePath(int port);
// The device of a port named as a printer's port is, "COM2" or "LPT1:", without regard to case; LPT1 is /dev/lp0 by
// default. Nothing for any other name: a printer writes only to a port of the table.
std::optional<std::filesystem::path> PrinterPortPath(std::string_view name);

// For this descriptor alone, raw, non-blocking and without flow control, with DTR and RTS up until it is closed. What
// had arrived before is discarded. An empty descriptor, with errno set, on failure.
Descriptor OpenSerialLine(const std::filesystem::path& device, const LineSettings& settings);

// True once the driver has accepted every byte; it may still be sending them.
bool WriteSerialLine(int descriptor, std::string_view bytes, Clock::duration timeout);

// Drops what has not been sent, for which closing would otherwise wait.
void DiscardSerialOutput(int descriptor);
