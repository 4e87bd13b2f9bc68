#include "core/operator/object_array.h"

#include "core/operator/messages.h"

void ReportArrayLoadFailure(ArchiveError& error)
{
    if (error.ClaimReport())
        ShowMessageBox("Can Not Open File");
}
