#pragma once

// Stored files and dialogs name places as "C:\1000\1.dat". The drive table says which folder a letter stands for:
// the values of the settings key "Drives" (C="/data/seismic"), C: by default, and the mounted removable volumes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

inline constexpr char kSystemDrive = 'C';
inline constexpr std::string_view kDrivesKey = "Drives";

struct Drive {
    char letter;
    std::filesystem::path folder;
    bool removable = false;
};

// In the order of their letters. The folder of C: is created when missing. A removable volume gets the first free
// letter and keeps it in the table (key "Drives/Removable"), so a survey finds its disk again.
std::vector<Drive> ListDrives();
// Nothing for an unknown letter or a volume that is not mounted.
std::optional<std::filesystem::path> DriveFolder(char letter);

// The real place of a stored path. Both kinds of slash separate, and a name that exists in another case is matched.
//   "C:\1000\1.dat"    on that drive; ".." stops at its root. An empty path, which nothing opens, for an unknown drive
//   "\1000"            on C:
//   "/srv/data\1.dat"  a path of the host, its bytes taken as they are
//   "FILTERS\a.pq_"    from the program folder
std::filesystem::path ResolvePath(std::string_view stored);
// The way back: with a letter if the place lies on a drive, else as a path of the host.
std::string StoredPath(const std::filesystem::path& path);

struct DiskSpace {
    std::uint64_t available; // to this user
    std::uint64_t total;
};

std::optional<DiskSpace> QueryDiskSpace(const std::filesystem::path& folder);
// Tries it with a temporary file, and leaves nothing.
bool CanWriteIn(const std::filesystem::path& folder);
// The same, with the reason why not; none when a file can be written in the folder.
std::error_code WriteTestFailure(const std::filesystem::path& folder);
