#pragma once

// A written record of the computer, so that a problem reported from the field can be matched with its hardware and
// software. Each function writes one titled section, one call of `write` for each line, which ends in `end`. A line
// for which the system has no answer is left out. The mouse and display sections belong on the GUI thread.

#include "core/logging/line_writer.h"

// False when the version cannot be read.
bool PrintOsVersionInfo(const LineWriter& write, std::string_view end);
void PrintMemoryStatus(const LineWriter& write, std::string_view end);
void PrintDiskInfo(const LineWriter& write, std::string_view end);
void PrintWindowsEnvironmentInfo(const LineWriter& write, std::string_view end);
void PrintCpuInfo(const LineWriter& write, std::string_view end);
// The adapters, then the ARP table.
void PrintNetworkInfo(const LineWriter& write, std::string_view end);
void PrintPowerInfo(const LineWriter& write, std::string_view end);
void PrintMouseInfo(const LineWriter& write, std::string_view end);
void PrintKeyboardInfo(const LineWriter& write, std::string_view end);
void PrintSystemInfo(const LineWriter& write, std::string_view end);
void PrintDisplayInfo(const LineWriter& write, std::string_view end);
void PrintFilesVersion(const LineWriter& write, std::string_view end);

// What start-up writes into the error log: all but the disks.
void PrintStartupReport(const LineWriter& write, std::string_view end);
// For a problem report: all but the network and the files.
void PrintSystemReport(const LineWriter& write, std::string_view end);

// A blank and the name of an IANA interface type.
std::string GetInterfaceTypeText(int type);
