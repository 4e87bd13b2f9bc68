#include "core/settings/registry.h"

#include "core/files/folders.h"
#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "platform/drives.h"
#include "platform/process.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace {

template <class T>
bool Query(std::string_view key, std::string_view name, std::optional<T> stored, T& value, bool doNotCreate)
{
    if (stored)
        value = std::move(*stored);
    else if (!doNotCreate)
        TheSettings().SetDefault(key, name, value);
    return stored || !doNotCreate;
}

bool WriteProfile(std::string_view writer, const std::string& key, std::string_view name, Settings::Value value)
{
    // One cause fails every write that follows, and the operator need only hear of the first.
    static std::atomic<bool> failing = false;
    const bool stored = TheSettings().Set(key, name, std::move(value));
    if (!failing.exchange(!stored) && !stored)
        WarnAboutSettings(fmt::format("{} -- Unable to store value in key {}", writer, name));
    return stored;
}

bool DescribesHost(std::string_view key)
{
    const std::array hostKeys{kDrivesKey, kPortsKey, kCommandsKey, kUnlockCodesKey};
    return std::ranges::any_of(hostKeys, [&](std::string_view hostKey) { return EqualNoCase(key, hostKey); });
}

} // namespace

std::string RegSubKey(std::string_view key, std::string_view name)
{
    return fmt::format("{}{}{}", key, key.empty() || name.empty() ? "" : "/", name);
}

bool RegSetDwordValue(std::string_view key, std::string_view name, std::int64_t value)
{
    return TheSettings().Set(key, name, static_cast<std::int32_t>(value));
}

bool RegSetStringValue(std::string_view key, std::string_view name, std::string_view text)
{
    return TheSettings().Set(key, name, std::string(text));
}

bool RegSetBinaryValue(std::string_view key, std::string_view name, ByteSpan bytes)
{
    return TheSettings().Set(key, name, Bytes(bytes.begin(), bytes.end()));
}

bool RegQueryInt(std::string_view key, std::string_view name, int& value, bool doNotCreate)
{
    return Query(key, name, TheSettings().GetInt(key, name), value, doNotCreate);
}

bool RegQueryUINT(std::string_view key, std::string_view name, unsigned& value, bool doNotCreate)
{
    int bits = static_cast<int>(value);
    const bool found = RegQueryInt(key, name, bits, doNotCreate);
    value = static_cast<unsigned>(bits);
    return found;
}

bool RegQueryStr(std::string_view key, std::string_view name, std::string& value, bool doNotCreate)
{
    return Query(key, name, TheSettings().GetText(key, name), value, doNotCreate);
}

bool RegQueryBinary(std::string_view key, std::string_view name, std::span<std::uint8_t> bytes, bool doNotCreate)
{
    Bytes value(bytes.size());
    if (!Query(key, name, TheSettings().GetBytes(key, name), value, doNotCreate))
        return false;
    std::copy_n(value.begin(), std::min(value.size(), bytes.size()), bytes.begin());
    return true;
}

bool WriteRegProfileInt(std::string_view section, std::string_view subsection, std::string_view name, int value)
{
    return WriteProfile("WriteRegProfileInt", RegSubKey(section, subsection), name, value);
}

bool WriteRegProfileUINT(std::string_view section, std::string_view subsection, std::string_view name, unsigned value)
{
    return WriteProfile("WriteRegProfileUINT", RegSubKey(section, subsection), name, static_cast<std::int32_t>(value));
}

bool WriteRegProfileString(std::string_view section, std::string_view subsection, std::string_view name,
                           std::string_view text)
{
    return WriteProfile("WriteRegProfileString", RegSubKey(section, subsection), name, std::string(text));
}

int GetRegProfileInt(std::string_view section, std::string_view subsection, std::string_view name, int fallback)
{
    if (const std::string key = RegSubKey(section, subsection); TheSettings().HasKey(key))
        RegQueryInt(key, name, fallback);
    return fallback;
}

unsigned GetRegProfileUINT(std::string_view section, std::string_view subsection, std::string_view name,
                           unsigned fallback)
{
    return static_cast<unsigned>(GetRegProfileInt(section, subsection, name, static_cast<int>(fallback)));
}

std::string GetRegProfileString(std::string_view section, std::string_view subsection, std::string_view name,
                                std::string_view fallback)
{
    std::string text(fallback);
    if (const std::string key = RegSubKey(section, subsection); TheSettings().HasKey(key))
        RegQueryStr(key, name, text);
    return text;
}

bool WriteRegSectionInt(std::string_view section, std::string_view name, int value)
{
    return WriteRegProfileInt(section, {}, name, value);
}

bool WriteRegSectionUINT(std::string_view section, std::string_view name, unsigned value)
{
    return WriteRegProfileUINT(section, {}, name, value);
}

bool WriteRegSectionString(std::string_view section, std::string_view name, std::string_view text)
{
    return WriteRegProfileString(section, {}, name, text);
}

int GetRegSectionInt(std::string_view section, std::string_view name, int fallback)
{
    return GetRegProfileInt(section, {}, name, fallback);
}

unsigned GetRegSectionUINT(std::string_view section, std::string_view name, unsigned fallback)
{
    return GetRegProfileUINT(section, {}, name, fallback);
}

std::string GetRegSectionString(std::string_view section, std::string_view name, std::string_view fallback)
{
    return GetRegProfileString(section, {}, name, fallback);
}

bool DeleteRegKeyTree(std::string_view key, std::string_view subKey)
{
    return TheSettings().RemoveKey(RegSubKey(key, subKey));
}

bool DeleteProductKey()
{
    Settings& settings = TheSettings();
    {
        const Settings::Batch batch(settings);
        for (const std::string& key : settings.SubKeys(kProductVersionKey))
            if (!DescribesHost(key))
                settings.RemoveKey(key);
        for (const std::string& name : settings.Names(kProductVersionKey))
            if (!EqualNoCase(name, kParamsPathName))
                settings.Remove(kProductVersionKey, name);
    }
    return settings.Flush();
}

void ReportSettingsProblems()
{
    if (const std::string problem = TheSettings().Problem(); !problem.empty())
        ShowMessageBox(problem + "\nIt is left as it is, and changed settings hold for this run only.", BoxIcon::Error);
    TheSettings().OnWriteFailure(WarnAboutSettings);
}

void WarnAboutSettings(std::string_view text)
{
    // In the survey log and the error log too, where the box leaves no trace.
    if (!FormatLogMessage("*** %s\n", std::string(text)))
        AppendErrorLogLine("*** %s", std::string(text));
    if (!PostSingleMessageBox(text, BoxIcon::Warning))
        ShowMessageBox(text, BoxIcon::Warning);
}
