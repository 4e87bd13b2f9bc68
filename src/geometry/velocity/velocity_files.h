#pragma once

// The text files of the velocity analysis: a velocity function (.vfn) is a line "time velocity" a point, in seconds and
// m/s; a top-mute function (.tfn) a line "channel time" an entry, time in ms. Either holds at most ten lines; numbers
// are separated by spaces, commas or tabs. A line without numbers reads as 0 0, and so do the lines that a short file
// lacks.

#include "model/record/velocity_function.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

VelocityFunction ParseVelocityFunction(std::string_view text);
TopMuteFunction ParseTopMuteFunction(std::string_view text);
// The points up to the first velocity of 0 or less.
std::string FormatVelocityFunction(const VelocityFunction& function);
// The entries up to the first negative time.
std::string FormatTopMuteFunction(const TopMuteFunction& function);

// Nothing when the file cannot be read; false when it cannot be written.
std::optional<VelocityFunction> ReadVelocityFile(const std::filesystem::path& file);
bool WriteVelocityFile(const std::filesystem::path& file, const VelocityFunction& function);
std::optional<TopMuteFunction> ReadTopMuteFile(const std::filesystem::path& file);
bool WriteTopMuteFile(const std::filesystem::path& file, const TopMuteFunction& function);
