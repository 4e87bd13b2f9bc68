#include "diagnostics/instrument/script/unit_files.h"

#include <fmt/format.h>

std::string UnitFileExtension(int unitIndex)
{
    return fmt::format(".{:03d}", unitIndex + 1);
}

std::string DspResultFileName(int unitIndex)
{
    return "AutoTest" + UnitFileExtension(unitIndex);
}
