#pragma once

// Service modes, each switched on by a code. The codes are settings of the key "Unlock Codes".

#include <atomic>
#include <string_view>

enum class UnlockCode {
    Animation,                // compared with "Animation" of kDemoSection, and with a typed start channel
    SalesDemo,                // with "Mode" of kDemoSection
    Debug,                    // with "Debug" of kDemoSection, and with a typed start channel
    SerialAndTriggerDebugger, // with that debugger's code value
    PcapCustomParams,         // with "PcapUseCustomParams"
    StoreHiddenMode,          // with a typed end channel, to keep a mode for later starts
};

inline constexpr std::string_view kDemoSection = "Demo";
inline constexpr int kUnlockedDebugLevel = 4;

int GetUnlockCode(UnlockCode code);
// 0, the default of every stored value, unlocks nothing.
bool IsUnlockCode(UnlockCode code, int value);

struct HiddenModes {
    std::atomic<bool> animation = false; // simulation without boards
    std::atomic<bool> salesDemo = false; // tasks that need boards go on without them
    std::atomic<int> debugLevel = 0;
};

HiddenModes& TheHiddenModes();
