#pragma once

#include <string>

// The text of the hot key description dialog: the keys of each window, and the global ones. Some keys are the land
// survey's only.
std::string HotKeyDescription(bool marine);
