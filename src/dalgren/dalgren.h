#pragma once

#include <string>
#include <vector>

// dalgren path [maximum]: writes each trace of a SEG-2 file as a text file into the current folder. Gives the exit
// code.
int RunDalgren(const std::vector<std::string>& arguments);
