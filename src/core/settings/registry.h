#pragma once

// Typed access to the controller's settings (platform/settings.h). A key is a path such as "Layout/QMLine1" and needs
// no opening or closing. A reader stores its default for a missing value, so that the file shows every setting there
// is. Put many writes into one Settings::Batch.

#include "platform/settings.h"

#include <cstdint>
#include <span>

inline constexpr std::string_view kProductVersionKey = "";
// The table of serial ports, and the codes of core/hidden_modes.h.
inline constexpr std::string_view kPortsKey = "Ports";
inline constexpr std::string_view kUnlockCodesKey = "Unlock Codes";

// Either part may be empty.
std::string RegSubKey(std::string_view key, std::string_view name);

// These create the key, and leave it to the caller to report a failure.
[[nodiscard]] bool RegSetDwordValue(std::string_view key, std::string_view name, std::int64_t value);
[[nodiscard]] bool RegSetStringValue(std::string_view key, std::string_view name, std::string_view text);
[[nodiscard]] bool RegSetBinaryValue(std::string_view key, std::string_view name, ByteSpan bytes);

// The value comes in as the default (for bytes the default is zeros). A missing value, and its key, are created with
// it, unless doNotCreate is set: only then can the result be false.
bool RegQueryInt(std::string_view key, std::string_view name, int& value, bool doNotCreate = false);
bool RegQueryUINT(std::string_view key, std::string_view name, unsigned& value, bool doNotCreate = false);
bool RegQueryStr(std::string_view key, std::string_view name, std::string& value, bool doNotCreate = false);
bool RegQueryBinary(std::string_view key, std::string_view name, std::span<std::uint8_t> bytes,
                    bool doNotCreate = false);

// These tell the operator of a failure. Section and subsection may be empty.
bool WriteRegProfileInt(std::string_view section, std::string_view subsection, std::string_view name, int value);
bool WriteRegProfileUINT(std::string_view section, std::string_view subsection, std::string_view name, unsigned value);
bool WriteRegProfileString(std::string_view section, std::string_view subsection, std::string_view name,
                           std::string_view text);

// These create a missing value, but never a missing section.
int GetRegProfileInt(std::string_view section, std::string_view subsection, std::string_view name, int fallback);
unsigned GetRegProfileUINT(std::string_view section, std::string_view subsection, std::string_view name,
                           unsigned fallback);
std::string GetRegProfileString(std::string_view section, std::string_view subsection, std::string_view name,
                                std::string_view fallback = {});

bool WriteRegSectionInt(std::string_view section, std::string_view name, int value);
bool WriteRegSectionUINT(std::string_view section, std::string_view name, unsigned value);
bool WriteRegSectionString(std::string_view section, std::string_view name, std::string_view text);
int GetRegSectionInt(std::string_view section, std::string_view name, int fallback);
unsigned GetRegSectionUINT(std::string_view section, std::string_view name, unsigned fallback);
std::string GetRegSectionString(std::string_view section, std::string_view name, std::string_view fallback = {});

// With everything below it. True also when there is no such key.
[[nodiscard]] bool DeleteRegKeyTree(std::string_view key, std::string_view subKey);
// Deletes all the controller's settings. What describes the host stays: where the surveys are, the drives, the ports,
// the host commands and the unlock codes.
[[nodiscard]] bool DeleteProductKey();

// For start-up: tells the operator now if the settings file cannot be read, and from now on when it cannot be written.
void ReportSettingsProblems();
// A warning about the settings that never makes a worker thread wait for the operator.
void WarnAboutSettings(std::string_view text);
