#pragma once

// Where the programs keep their own things. HALVORN_HOME=dir moves the first three to dir/config, dir/run and dir/C.

#include <filesystem>

// $XDG_CONFIG_HOME/halvorn
std::filesystem::path ConfigFolder();
// $XDG_RUNTIME_DIR/halvorn, for locks and sockets. Created when missing.
std::filesystem::path RuntimeFolder();
// ~/Halvorn: drive C: unless the drive table says otherwise.
std::filesystem::path DefaultSystemDriveFolder();

std::filesystem::path ProgramFile();
// Holds the board program, the filters and the other files that come with a program: the folder of the program file,
// or HALVORN_PROGRAM_DIR.
std::filesystem::path ProgramFolder();
