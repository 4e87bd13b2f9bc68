#pragma once

// A board program is a COFF image for the ADSP-21020 signal processor.

#include "platform/bytes.h"

#include <filesystem>
#include <variant>

// The numbers are shown to the operator.
enum class ImageError {
    CannotOpen = -2000,
    Empty = -2001,
    CannotRead = -2002,
    WrongProcessor = -2003,
    TooLarge = -2004,
    UnknownMemory = -2005
};

struct ProgramSection {
    std::uint32_t memoryCode; // as the loader names the kind of memory
    std::size_t wordSize;     // 5 or 6 bytes
    std::uint32_t address;    // in words
    Bytes data;
};

using ProgramImage = std::vector<ProgramSection>;

std::variant<ProgramImage, ImageError> ParseProgramImage(ByteSpan file);
std::variant<ProgramImage, ImageError> ReadProgramImage(const std::filesystem::path& path);

// What one LOADER command carries.
struct ProgramChunk {
    std::uint32_t memoryCode;
    std::uint32_t firstAddress;
    std::uint32_t lastAddress; // of a compressed chunk
    std::size_t size;          // the bytes of the image that it stands for
    bool compressed;           // then `bytes` is the one word that fills it
    ByteSpan bytes;            // refers to the image
};

std::vector<ProgramChunk> CutIntoChunks(const ProgramImage& image);
// The sum of the bytes that travel.
std::uint32_t ChecksumOf(std::span<const ProgramChunk> chunks);
