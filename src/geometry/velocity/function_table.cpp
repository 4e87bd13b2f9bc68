#include "geometry/velocity/function_table.h"

#include "platform/drives.h"

std::optional<std::string> AskForFunctionFile(QWidget* parent, FileRequest::Mode mode, const std::string& current,
                                              std::string_view filter, std::string_view extension)
{
    FileRequest request;
    request.mode = mode;
    request.folder = StoredPath(ResolvePath(current).parent_path());
    request.filter = std::string(filter);
    request.defaultExtension = mode == FileRequest::Mode::Save ? std::string(extension) : std::string();
    request.fileName = FunctionFileName(current);
    return AskForFile(parent, request);
}

std::string FunctionFileName(const std::string& storedPath)
{
    return ResolvePath(storedPath).filename().string();
}
