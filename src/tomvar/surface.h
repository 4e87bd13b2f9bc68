#pragma once

#include "tomvar/survey.h"

// For each column, the number of rows that lie in the air: above a smooth line through the receivers and sources.
std::vector<int> SurfaceRows(const Survey& survey);

template <class Value>
void ClearAboveSurface(const Grid& grid, std::span<const int> surfaceRows, std::vector<Value>& cells)
{
    for (int column = 0; column < grid.nx; ++column)
        for (int row = 0; row < surfaceRows[column]; ++row)
            cells[grid.Index(row, column)] = 0;
}
