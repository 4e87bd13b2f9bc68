#pragma once

// Each topic adds its commands from a file of its own in this folder.

#include "survey/commands/command_table.h"

CommandTable MakeCommandTable();

void AddObserverCommands(CommandTable& table);
void AddShotCommands(CommandTable& table);
void AddWindowCommands(CommandTable& table);
void AddAcquisitionCommands(CommandTable& table);
void AddGeometryCommands(CommandTable& table);
void AddChannelCommands(CommandTable& table);
void AddSurveyCommands(CommandTable& table);
void AddRecordCommands(CommandTable& table);
void AddStorageCommands(CommandTable& table);
void AddScriptCommands(CommandTable& table);
void AddSystemCommands(CommandTable& table);
void AddSpreadCommands(CommandTable& table);
void AddPickingCommands(CommandTable& table);
void AddReportCommands(CommandTable& table);
