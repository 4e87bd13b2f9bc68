#include "platform/drives.h"

#include "platform/file.h"
#include "platform/home.h"
#include "platform/settings.h"

#include <fcntl.h>
#include <mntent.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRemovableKey = "Drives/Removable";

// Desktops mount removable volumes below these folders.
std::vector<std::string> MountedRemovableVolumes()
{
    std::vector<std::string> folders;
    FILE* table = setmntent("/proc/self/mounts", "re");
    if (!table)
        return folders;
    mntent entry;
    for (char line[4096]; getmntent_r(table, &entry, line, sizeof line);)
        if (const std::string_view folder = entry.mnt_dir;
            folder.starts_with("/media/") || folder.starts_with("/run/media/"))
            folders.emplace_back(folder);
    endmntent(table);
    return folders;
}

std::optional<std::string> TableEntry(std::string_view key, char letter)
{
    return TheSettings().GetText(key, std::string(1, letter));
}

void GiveLetter(const std::string& volume)
{
    std::optional<char> unused;
    for (char letter = 'Z'; letter > kSystemDrive; --letter) {
        const auto fixed = TableEntry(kDrivesKey, letter);
        const auto removable = TableEntry(kRemovableKey, letter);
        if (fixed == volume || removable == volume)
            return;
        if (!fixed && !removable)
            unused = letter;
    }
    if (unused)
        TheSettings().Set(kRemovableKey, std::string(1, *unused), volume);
}

std::optional<Drive> FindDrive(char letter)
{
    const auto fixed = TableEntry(kDrivesKey, letter);
    if (letter == kSystemDrive) {
        const fs::path folder = fixed ? fs::path(*fixed) : DefaultSystemDriveFolder();
        // A drive that cannot be made is told by the first file that cannot be saved on it. One made in a folder that
        // could not be flushed is flushed again before a record saved on it is called saved (FlushMadeFolders).
        static_cast<void>(MakeFolders(folder));
        return Drive{letter, folder};
    }
    if (fixed)
        return Drive{letter, *fixed};
    if (const auto volume = TableEntry(kRemovableKey, letter);
        volume && std::ranges::count(MountedRemovableVolumes(), *volume))
        return Drive{letter, *volume, true};
    return std::nullopt;
}

fs::path Child(const fs::path& folder, const std::string& name)
{
    std::error_code error;
    if (!fs::exists(folder / name, error))
        for (fs::directory_iterator entry(folder, error), end; entry != end; entry.increment(error))
            if (EqualNoCase(entry->path().filename().native(), name))
                return entry->path();
    return folder / name;
}

fs::path Descend(fs::path path, std::string_view names)
{
    for (const std::string_view name : Tokens(names, "\\/"))
        path = Child(path, std::string(name));
    return path;
}

fs::path OnDrive(char letter, std::string_view names)
{
    const auto folder = DriveFolder(letter);
    const fs::path inside = fs::path("/" + ToUtf8(ReplaceAll(names, "\\", "/"))).lexically_normal();
    return folder ? Descend(*folder, inside.native()) : fs::path();
}

} // namespace

std::vector<Drive> ListDrives()
{
    for (const std::string& volume : MountedRemovableVolumes())
        GiveLetter(volume);
    std::vector<Drive> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (auto drive = FindDrive(letter))
            drives.push_back(std::move(*drive));
    return drives;
}

std::optional<fs::path> DriveFolder(char letter)
{
    if (const auto drive = FindDrive(ToUpper({&letter, 1}).front()))
        return drive->folder;
    return std::nullopt;
}

fs::path ResolvePath(std::string_view stored)
{
    if (stored.empty())
        return {};
    if (stored.front() == '/')
        return Descend("/", stored);
    if (stored.front() == '\\')
        return OnDrive(kSystemDrive, stored);
    if (stored.size() >= 2 && stored[1] == ':')
        return OnDrive(stored.front(), stored.substr(2));
    return Descend(ProgramFolder(), ToUtf8(stored));
}

std::string StoredPath(const fs::path& path)
{
    for (const Drive& drive : ListDrives()) {
        const fs::path inside = path.lexically_normal().lexically_relative(drive.folder);
        const std::string names = inside == "." ? "" : FromUtf8(inside.native());
        const bool spellable = inside == "." || ToUtf8(names) == inside.native();
        if (!inside.empty() && *inside.begin() != ".." && spellable)
            return drive.letter + (":\\" + ReplaceAll(names, "/", "\\"));
    }
    return path.native();
}

std::optional<DiskSpace> QueryDiskSpace(const fs::path& folder)
{
    struct statvfs volume {};
    if (statvfs(folder.c_str(), &volume) != 0)
        return std::nullopt;
    return DiskSpace{volume.f_bavail * volume.f_frsize, volume.f_blocks * volume.f_frsize};
}

bool CanWriteIn(const fs::path& folder)
{
    return !WriteTestFailure(folder);
}

std::error_code WriteTestFailure(const fs::path& folder)
{
    const auto failure = [] { return std::error_code(errno, std::generic_category()); };
    if (folder.empty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    std::string name = folder / ".write-test-XXXXXX";
    const Descriptor file(mkostemp(name.data(), O_CLOEXEC));
    if (!file)
        return failure();
    unlink(name.c_str());
    const ssize_t written = write(file.Get(), "", 1);
    if (written == 1)
        return {};
    return written < 0 ? failure() : std::make_error_code(std::errc::no_space_on_device);
}
