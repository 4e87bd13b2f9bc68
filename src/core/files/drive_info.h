#pragma once

// Questions about the drives of platform/drives.h, by index (0 is A) or by letter (either case). Sizes are in megabytes
// of 1,048,576 bytes; free is what this user may write. A number that cannot be had is -1.

#include <string_view>

enum class DriveType { Unknown, NoRoot, Removable, Fixed, Remote, CdRom };

DriveType GetDriveType(int drive);
DriveType GetPathDriveType(std::string_view path);
bool IsRemoteDrive(std::string_view path);
bool IsDriveMissing(int drive);
// Removable, fixed or remote.
bool IsUsableDrive(int drive);
bool IsDriveWritable(char letter);

float GetDriveSizeMB(int drive);
float GetDriveFreeSpaceMB(int drive);
float GetDriveFreePercent(int drive);
float GetDriveFreePercentByLetter(char letter);

// -1 also when the drive cannot be written.
float GetWritableDriveFreeSpace(int drive);
float GetWritableDriveFreeSpaceByLetter(char letter);
