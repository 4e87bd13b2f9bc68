#include "core/files/drive_info.h"

#include "core/files/file_helpers.h"
#include "platform/drives.h"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace fs = std::filesystem;

namespace {

constexpr float kUnknown = -1;
constexpr int kDriveCount = 26;
constexpr double kMegabyte = 1 << 20;

int IndexOf(char letter)
{
    return letter >= 'a' ? letter - 'a' : letter - 'A';
}

std::optional<fs::path> FolderOf(int drive)
{
    return drive >= 0 && drive < kDriveCount ? DriveFolder(char('A' + drive)) : std::nullopt;
}

std::optional<DiskSpace> SpaceOf(int drive)
{
    const auto folder = FolderOf(drive);
    const auto space = folder ? QueryDiskSpace(*folder) : std::nullopt;
    return space && space->total > 0 ? space : std::nullopt;
}

DriveType TypeOfVolume(const fs::path& folder)
{
    struct statfs volume {};
    if (statfs(folder.c_str(), &volume) != 0)
        return DriveType::NoRoot;
    switch (static_cast<std::uint32_t>(volume.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case CEPH_SUPER_MAGIC: return DriveType::Remote;
    case ISOFS_SUPER_MAGIC: return DriveType::CdRom;
    default: return DriveType::Fixed;
    }
}

} // namespace

DriveType GetDriveType(int drive)
{
    for (const Drive& listed : ListDrives()) {
        if (IndexOf(listed.letter) != drive)
            continue;
        const DriveType type = TypeOfVolume(listed.folder);
        return type == DriveType::Fixed && listed.removable ? DriveType::Removable : type;
    }
    return DriveType::NoRoot;
}

DriveType GetPathDriveType(std::string_view path)
{
    if (!GetPathDrive(path).empty())
        return GetDriveType(IndexOf(path.front()));
    const std::string folder = GetPathFolder(path);
    return folder.empty() ? DriveType::Unknown : TypeOfVolume(ResolvePath(folder));
}

bool IsRemoteDrive(std::string_view path)
{
    return GetPathDriveType(path) == DriveType::Remote;
}

bool IsDriveMissing(int drive)
{
    return GetDriveType(drive) == DriveType::NoRoot;
}

bool IsUsableDrive(int drive)
{
    const DriveType type = GetDriveType(drive);
    return type == DriveType::Removable || type == DriveType::Fixed || type == DriveType::Remote;
}

bool IsDriveWritable(char letter)
{
    return GetWritableDriveFreeSpaceByLetter(letter) >= 0;
}

float GetDriveSizeMB(int drive)
{
    const auto space = SpaceOf(drive);
    return space ? float(double(space->total) / kMegabyte) : kUnknown;
}

float GetDriveFreeSpaceMB(int drive)
{
    const auto space = SpaceOf(drive);
    return space ? float(double(space->available) / kMegabyte) : kUnknown;
}

float GetDriveFreePercent(int drive)
{
    const auto space = SpaceOf(drive);
    return space ? float(100 * double(space->available) / double(space->total)) : kUnknown;
}

float GetDriveFreePercentByLetter(char letter)
{
    return GetDriveFreePercent(IndexOf(letter));
}

float GetWritableDriveFreeSpace(int drive)
{
    const float free = GetDriveFreeSpaceMB(drive);
    const auto folder = FolderOf(drive);
    return free >= 0 && folder && CanWriteIn(*folder) ? free : kUnknown;
}

float GetWritableDriveFreeSpaceByLetter(char letter)
{
    return GetWritableDriveFreeSpace(IndexOf(letter));
}
