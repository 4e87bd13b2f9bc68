#pragma once

#include <filesystem>

class QWidget;

// On the GUI thread, at the end of a tomvar run: true when its status file says it is done. Otherwise the operator
// is shown why, with the whole file when tomvar wrote one.
bool CheckTomvarReturnStatus(const std::filesystem::path& statusFile, QWidget* parent);
