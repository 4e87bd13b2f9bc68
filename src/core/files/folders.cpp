#include "core/files/folders.h"

#include "core/files/file_helpers.h"
#include "core/settings/registry.h"
#include "platform/drives.h"
#include "platform/home.h"

#include <mutex>

namespace {

constexpr std::string_view kRecentSection = "Recent Surveys";
constexpr std::string_view kRecentName = "Survey1";

struct Folders {
    std::mutex mutex;
    std::string params; // empty for the default
    std::string notSavedSubFolder;
};

Folders& TheFolders()
{
    static Folders folders;
    return folders;
}

std::string Get(std::string Folders::*member)
{
    const std::lock_guard lock(TheFolders().mutex);
    return TheFolders().*member;
}

void Set(std::string Folders::*member, std::string_view value)
{
    const std::lock_guard lock(TheFolders().mutex);
    TheFolders().*member = value;
}

std::string DefaultParent()
{
    return MakeFolderFilePath(GetWindowsDrive(), "HalvornSurveysAndSettings");
}

} // namespace

bool AssignLogDrive()
{
    std::string chosen;
    RegQueryStr(kProductVersionKey, kParamsPathName, chosen);
    if (chosen.size() >= 2 && CreateMyDirectory(chosen)) {
        Set(&Folders::params, TrimRight(chosen, "\\/"));
        return true;
    }
    Set(&Folders::params, {});
    // A parent that cannot be made fails the folder below it as well.
    static_cast<void>(CreateMyDirectory(DefaultParent()));
    return CreateMyDirectory(GetParamsFolder());
}

std::string GetParamsFolder()
{
    const std::string chosen = Get(&Folders::params);
    return chosen.empty() ? MakeFolderFilePath(DefaultParent(), "QV") : chosen;
}

std::string GetTempComFolder()
{
    return MakeParamsFilePath("TempCom");
}

std::string GetDataNotSavedFolder()
{
    const std::string folder = MakeParamsFilePath("Seismic Data Not Saved");
    const std::string subFolder = Get(&Folders::notSavedSubFolder);
    return subFolder.empty() ? folder : MakeFolderFilePath(folder, subFolder);
}

void SetDataNotSavedSubFolder(std::string_view name)
{
    Set(&Folders::notSavedSubFolder, name);
}

std::string GetProgramFolder()
{
    return std::string(TrimRight(StoredPath(ProgramFolder()), "\\"));
}

std::string MakeFolderFilePath(std::string_view folder, std::string_view name, std::string_view extension)
{
    const bool separated = folder.ends_with('\\') || folder.ends_with('/');
    return std::string(folder).append(separated ? "" : "\\").append(name).append(extension);
}

std::string MakeParamsFilePath(std::string_view name)
{
    return MakeFolderFilePath(GetParamsFolder(), name);
}

std::string MakeProgramFilePath(std::string_view name)
{
    return MakeFolderFilePath(GetProgramFolder(), name);
}

std::optional<std::string> GetRecentSurveyPath()
{
    const std::string name = GetRegSectionString(kRecentSection, kRecentName);
    if (name.empty())
        return std::nullopt;
    return MakeFolderFilePath(MakeParamsFilePath(kSurveyParametersFolder), name);
}

bool StoreRecentSurvey(std::string_view fileName)
{
    return WriteRegSectionString(kRecentSection, kRecentName, fileName);
}
