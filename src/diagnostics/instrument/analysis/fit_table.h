#pragma once

// The tables of the bounce fit and the phone and line analyses: several columns a row, each judged against its
// reference and half-width.

#include <array>

struct FitColumn {
    const char* format;
    double reference;
    double halfWidth;
};

// What a table adds up over its value rows.
struct FitTable {
    int rows = 0;
    std::array<double, 5> sums{};
};
