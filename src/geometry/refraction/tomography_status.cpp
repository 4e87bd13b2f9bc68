#include "geometry/refraction/tomography_status.h"

#include "geometry/refraction/tomography_input.h"
#include "platform/drives.h"
#include "widgets/common/notice_dialogs.h"
#include "widgets/message_dialog.h"

#include <fmt/printf.h>

bool CheckTomvarReturnStatus(const std::filesystem::path& statusFile, QWidget* parent)
{
    const TomvarStatus status = ReadTomvarStatus(statusFile);
    const std::string stored = StoredPath(statusFile);
    switch (status.kind) {
    case TomvarStatus::Kind::Done: return true;
    case TomvarStatus::Kind::Missing:
        ShowMessage(parent, fmt::sprintf("Cannot open %s to check TOMVAR.EXE return status", stored));
        return false;
    case TomvarStatus::Kind::Empty:
        ShowMessage(parent, fmt::sprintf("Program failed - %s contains no return message", stored));
        return false;
    case TomvarStatus::Kind::Failed: CErrorDlg(stored, parent).DoModal(); return false;
    }
    return false;
}
