#include "core/settings/hidden_modes.h"

#include "core/settings/registry.h"

namespace {

struct CodeSetting {
    std::string_view name;
    int byDefault;
};

// In the order of UnlockCode.
constexpr CodeSetting kCodes[] = {
    {"Animation", 274038},      {"SalesDemo", 6180377},    {"Debug", 37461}, {"SerialAndTriggerDebugger", 48216},
    {"PcapCustomParams", 8597}, {"StoreHiddenMode", 9358},
};

} // namespace

int GetUnlockCode(UnlockCode code)
{
    auto [name, value] = kCodes[static_cast<int>(code)];
    RegQueryInt(kUnlockCodesKey, name, value);
    return value;
}

bool IsUnlockCode(UnlockCode code, int value)
{
    return value == GetUnlockCode(code) && value != 0;
}

HiddenModes& TheHiddenModes()
{
    static HiddenModes modes;
    return modes;
}
