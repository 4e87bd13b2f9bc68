#include "core/object_array.h"

#include "core/messages.h"

void ReportArrayLoadFailure(ArchiveError& error)
{
    if (error.ClaimReport())
        ShowMessageBox("Can Not Open File");
}
