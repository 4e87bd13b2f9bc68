#include "model/config/settings_exchange.h"

#include "core/operator/messages.h"
#include "core/settings/registry.h"

#include <algorithm>

namespace {

bool Warn(std::string_view text)
{
    ShowMessageBox(text, BoxIcon::Warning);
    return false;
}

} // namespace

bool SettingsExchange::Read(std::string_view unreadable, const Values& values)
{
    if (!TheSettings().IsReadable())
        return Warn(unreadable);
    // Defaults that cannot be written, on a full disk say, are reported by the settings and stop nobody's work.
    const Settings::Batch batch(TheSettings());
    values(SettingsExchange(true, std::string(kProductVersionKey)));
    return true;
}

bool SettingsExchange::Store(std::string_view unreadable, std::string_view notWritten, const Values& values)
{
    if (!TheSettings().IsReadable())
        return Warn(unreadable);
    {
        const Settings::Batch batch(TheSettings());
        values(SettingsExchange(false, std::string(kProductVersionKey)));
    }
    return TheSettings().Flush() || Warn(notWritten);
}

SettingsExchange SettingsExchange::SubKey(std::string_view name) const
{
    return {m_reading, RegSubKey(m_key, name)};
}

void SettingsExchange::operator()(std::string_view name, int& value) const
{
    m_reading ? RegQueryInt(m_key, name, value) : RegSetDwordValue(m_key, name, value);
}

void SettingsExchange::operator()(std::string_view name, unsigned& value) const
{
    m_reading ? RegQueryUINT(m_key, name, value) : RegSetDwordValue(m_key, name, value);
}

void SettingsExchange::operator()(std::string_view name, bool& flag) const
{
    int value = flag;
    (*this)(name, value);
    if (m_reading)
        flag = value != 0;
}

void SettingsExchange::operator()(std::string_view name, std::string& text) const
{
    m_reading ? RegQueryStr(m_key, name, text) : RegSetStringValue(m_key, name, text);
}

void SettingsExchange::operator()(std::string_view name, std::span<std::uint8_t> bytes) const
{
    m_reading ? RegQueryBinary(m_key, name, bytes) : RegSetBinaryValue(m_key, name, bytes);
}

void SettingsExchange::Bounded(std::string_view name, int& value, int max) const
{
    int bounded = std::clamp(value, 0, max);
    (*this)(name, bounded);
    if (m_reading)
        value = std::clamp(bounded, 0, max);
}
