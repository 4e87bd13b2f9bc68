#include "model/params/groups/storage_params.h"

#include "core/files/drive_info.h"
#include "core/files/file_helpers.h"
#include "platform/drives.h"

bool IsDataPathAvailable(std::string_view path)
{
    if (path.empty())
        return false;
    const std::string drive = GetPathDrive(path);
    if (drive.empty())
        return CanWriteIn(ResolvePath(path));
    return GetWritableDriveFreeSpaceByLetter(drive.front()) >= 0;
}
