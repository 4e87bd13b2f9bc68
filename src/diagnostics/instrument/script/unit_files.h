#pragma once

#include <string>

// Each acquisition unit has a file extension of its own, ".001" for the first (index 0): the DSP self-tests of the
// units leave their results in "AutoTest" with that extension in the TempCom folder.
std::string UnitFileExtension(int unitIndex);
std::string DspResultFileName(int unitIndex);
