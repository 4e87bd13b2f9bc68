#pragma once

// Files and folders by their stored paths (platform/drives.h). Who else may use them is left to the user's umask.

#include "platform/file.h"

#include <string>
#include <string_view>

// True also when the folder is there already. Creates no parent.
[[nodiscard]] bool CreateMyDirectory(std::string_view path);
bool FileExists(std::string_view path);

File CreateFullAccessFile(std::string_view path, File::Mode mode = File::Mode::Create);
// Leaves a file that exists alone, and gives a closed File.
File CreateFullAccessFileIfDidNotExist(std::string_view path);

// "C:"
std::string GetWindowsDrive();

// The parts of "C:\1000\1.dat":
std::string GetPathDrive(std::string_view path);     // "C:"
std::string GetPathDirectory(std::string_view path); // "\1000\"
std::string GetPathBaseName(std::string_view path);  // "1"
std::string GetPathExtension(std::string_view path); // ".dat"
std::string GetPathFolder(std::string_view path);    // "C:\1000\"
std::string GetPathFileName(std::string_view path);  // "1.dat"

// What the operator is told of a file that a replacement did not make safe, `what` naming it ("the parameter file"):
// that it could not be written, or that it is written but its folder could not be flushed. The reason ends the text.
std::string ReplaceFailureText(std::string_view what, std::string_view path, const Replacement& replaced);
