#include "survey/commands/topics.h"

CommandTable MakeCommandTable()
{
    CommandTable table;
    AddObserverCommands(table);
    AddShotCommands(table);
    AddWindowCommands(table);
    AddAcquisitionCommands(table);
    AddGeometryCommands(table);
    AddChannelCommands(table);
    AddSurveyCommands(table);
    AddRecordCommands(table);
    AddStorageCommands(table);
    AddScriptCommands(table);
    AddSystemCommands(table);
    AddSpreadCommands(table);
    AddPickingCommands(table);
    AddReportCommands(table);
    return table;
}
