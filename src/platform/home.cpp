#include "platform/home.h"

#include <cstdlib>
#include <optional>

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> FolderIn(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return std::nullopt;
    std::error_code ignored;
    return fs::absolute(value, ignored);
}

fs::path UserHome()
{
    return FolderIn("HOME").value_or("/");
}

} // namespace

fs::path ConfigFolder()
{
    if (const auto home = FolderIn("HALVORN_HOME"))
        return *home / "config";
    return FolderIn("XDG_CONFIG_HOME").value_or(UserHome() / ".config") / "halvorn";
}

fs::path RuntimeFolder()
{
    fs::path folder = ConfigFolder() / "run";
    if (const auto home = FolderIn("HALVORN_HOME"))
        folder = *home / "run";
    else if (const auto runtime = FolderIn("XDG_RUNTIME_DIR"))
        folder = *runtime / "halvorn";
    // Locks and sockets need not outlast a power cut, so the folder is made without flushing the one it is made in. One
    // that cannot be made is told by the first lock or socket that cannot be made in it.
    std::error_code told;
    fs::create_directories(folder, told);
    return folder;
}

fs::path DefaultSystemDriveFolder()
{
    if (const auto home = FolderIn("HALVORN_HOME"))
        return *home / "C";
    return UserHome() / "Halvorn";
}

fs::path ProgramFile()
{
    std::error_code ignored;
    return fs::read_symlink("/proc/self/exe", ignored);
}

fs::path ProgramFolder()
{
    return FolderIn("HALVORN_PROGRAM_DIR").value_or(ProgramFile().parent_path());
}
