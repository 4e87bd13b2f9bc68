#include "core/files/file_helpers.h"

#include "platform/drives.h"
#include "platform/file.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Where the directory, the file name and the extension of a path begin.
struct PathMarks {
    std::size_t directory;
    std::size_t name;
    std::size_t extension;
};

PathMarks Mark(std::string_view path)
{
    const std::size_t directory = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    const std::size_t slash = path.find_last_of("\\/");
    const std::size_t name = std::max(directory, slash == path.npos ? 0 : slash + 1);
    const std::size_t dot = path.rfind('.');
    return {directory, name, dot == path.npos || dot < name ? path.size() : dot};
}

std::string Between(std::string_view path, std::size_t from, std::size_t to)
{
    return std::string(path.substr(from, to - from));
}

} // namespace

bool CreateMyDirectory(std::string_view path)
{
    return !MakeFolder(ResolvePath(path));
}

bool FileExists(std::string_view path)
{
    std::error_code error;
    return fs::exists(ResolvePath(path), error);
}

File CreateFullAccessFile(std::string_view path, File::Mode mode)
{
    return File(ResolvePath(path), mode);
}

File CreateFullAccessFileIfDidNotExist(std::string_view path)
{
    return CreateFullAccessFile(path, File::Mode::CreateNew);
}

std::string GetWindowsDrive()
{
    return {kSystemDrive, ':'};
}

std::string GetPathDrive(std::string_view path)
{
    return Between(path, 0, Mark(path).directory);
}

std::string GetPathDirectory(std::string_view path)
{
    const PathMarks marks = Mark(path);
    return Between(path, marks.directory, marks.name);
}

std::string GetPathBaseName(std::string_view path)
{
    const PathMarks marks = Mark(path);
    return Between(path, marks.name, marks.extension);
}

std::string GetPathExtension(std::string_view path)
{
    return Between(path, Mark(path).extension, path.size());
}

std::string GetPathFolder(std::string_view path)
{
    return Between(path, 0, Mark(path).name);
}

std::string GetPathFileName(std::string_view path)
{
    return Between(path, Mark(path).name, path.size());
}

std::string ReplaceFailureText(std::string_view what, std::string_view path, const Replacement& replaced)
{
    const std::string reason = replaced.error.message();
    if (replaced.FolderNotFlushed())
        return std::string(path) + " is written but may not be on the disk: its folder could not be flushed\n" + reason;
    return "Cannot write " + std::string(what) + " " + std::string(path) + "\n" + reason;
}
