#pragma once

// The little of SEG-2 that the converter needs. Unlike the controller's reader it keeps every header string as it is
// and sets no limit on the number of traces.

#include "platform/file.h"

#include <stdexcept>

// Its text goes to the console, and the run fails.
struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FileDescriptor {
    std::vector<std::uint32_t> tracePointers;
    std::vector<std::string> strings;
};

struct TraceDescriptor {
    std::uint32_t dataBlockSize; // in bytes
    std::uint32_t sampleCount;
    std::uint8_t formatCode;
    std::vector<std::string> strings;
};

// Each reads at the file's position, leaves it behind what it read, and throws when the file does not hold what its
// counts and pointers promise. A trace's samples must fit its data block, in a format that the standard defines.
FileDescriptor ReadFileDescriptor(File& file);
TraceDescriptor ReadTraceDescriptor(File& file);
std::vector<float> ReadSamples(File& file, const TraceDescriptor& trace);
