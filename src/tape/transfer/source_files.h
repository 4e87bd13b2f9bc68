#pragma once

// The record files of a disk folder that a transfer reads, in the order of the file number in each name.

#include "model/record/record_types.h"

#include <string>
#include <system_error>
#include <vector>

struct SourceFile {
    std::string path; // as stored, "C:\1000\12.dat"
    std::string name; // "12.dat"
    int number = 0;   // the first number in the title, or -1 for a title without one
};

struct SourceFiles {
    std::vector<SourceFile> files;
    std::error_code error; // the folder could not be read to its end: the files are not all there are
};

// The files of `type` in the folder: those whose title holds a number from `first` on and, unless `last` is 0, up to
// `last`, by that number (names of one number by name), then those without a number, by name.
SourceFiles ListSourceFiles(const std::string& folder, FileType type, int first, int last);

// The first run of digits in a file's title: 12 for "12.dat", "a12.dat" and "12a.dat", 4 for "0004.dat"; -1 for none.
int NumberInTitle(const std::string& name);
