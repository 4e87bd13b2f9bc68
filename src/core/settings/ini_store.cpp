#include "core/settings/ini_store.h"

#include "platform/text.h"

#include <fmt/printf.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

// The first element of that name, or null.
template <class Elements, class Member>
auto* FindNamed(Elements& elements, Member member, std::string_view name)
{
    const auto found = std::ranges::find_if(elements, [&](const auto& it) { return EqualNoCase(it.*member, name); });
    return found == elements.end() ? nullptr : &*found;
}

// The bits behind the marker, where there are any, are exact; a text written by hand has only the decimal number.
template <class Real, class Bits>
bool ParseReal(std::string_view text, char marker, Real& value)
{
    if (const std::size_t at = text.find(marker); at != text.npos) {
        if (text.size() == 1)
            return false;
        const std::string_view digits = TrimLeft(text.substr(at + 1));
        std::uint64_t bits = 0;
        if (std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16).ec == std::errc()) {
            value = std::bit_cast<Real>(static_cast<Bits>(bits));
            return true;
        }
    }
    value = static_cast<Real>(LeadingDouble(text));
    return true;
}

} // namespace

const CIniStore::Entry* CIniStore::FindEntry(std::string_view section, std::string_view key) const
{
    const Section* found = FindNamed(m_sections, &Section::name, section);
    return found ? FindNamed(found->entries, &Entry::key, key) : nullptr;
}

CIniStore::Section& CIniStore::GetOrAddSection(std::string_view name, std::string_view comment)
{
    if (Section* found = FindNamed(m_sections, &Section::name, name))
        return *found;
    m_modified = true;
    return m_sections.emplace_back(Section{std::string(name), std::string(comment), {}});
}

bool CIniStore::GetString(std::string_view section, std::string_view key, std::string& value) const
{
    const Entry* entry = FindEntry(section, key);
    if (!entry || entry->value.empty())
        return false;
    value = entry->value;
    return true;
}

bool CIniStore::GetInt(std::string_view section, std::string_view key, int& value) const
{
    std::string text;
    if (!GetString(section, key, text))
        return false;
    value = LeadingInt(text);
    return true;
}

bool CIniStore::GetUInt(std::string_view section, std::string_view key, unsigned& value) const
{
    std::string text;
    if (!GetString(section, key, text))
        return false;
    value = static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

bool CIniStore::GetULong(std::string_view section, std::string_view key, std::uint32_t& value) const
{
    return GetUInt(section, key, value);
}

bool CIniStore::GetFloat(std::string_view section, std::string_view key, float& value) const
{
    std::string text;
    return GetString(section, key, text) && ParseReal<float, std::uint32_t>(text, 'F', value);
}

bool CIniStore::GetDouble(std::string_view section, std::string_view key, double& value) const
{
    std::string text;
    return GetString(section, key, text) && ParseReal<double, std::uint64_t>(text, 'D', value);
}

bool CIniStore::SetString(std::string_view section, std::string_view key, std::string_view value,
                          std::string_view comment)
{
    Entry entry{std::string(key), std::string(value), std::string(comment)};
    auto& entries = GetOrAddSection(section).entries;
    if (Entry* found = FindNamed(entries, &Entry::key, entry.key)) {
        found->value = std::move(entry.value);
        found->comment = std::move(entry.comment);
    } else {
        entries.push_back(std::move(entry));
    }
    m_modified = true;
    return true;
}

bool CIniStore::SetInt(std::string_view section, std::string_view key, int value, std::string_view comment)
{
    return SetString(section, key, std::to_string(value), comment);
}

bool CIniStore::SetUInt(std::string_view section, std::string_view key, unsigned value, std::string_view comment)
{
    return SetString(section, key, std::to_string(value), comment);
}

bool CIniStore::SetULong(std::string_view section, std::string_view key, std::uint32_t value, std::string_view comment)
{
    return SetUInt(section, key, value, comment);
}

bool CIniStore::SetFloat(std::string_view section, std::string_view key, float value, std::string_view comment)
{
    return SetString(section, key, fmt::sprintf("%g   F%x", value, std::bit_cast<std::uint32_t>(value)), comment);
}

bool CIniStore::SetDouble(std::string_view section, std::string_view key, double value, std::string_view comment)
{
    return SetString(section, key, fmt::sprintf("%g   D%x", value, std::bit_cast<std::uint64_t>(value)), comment);
}

bool CIniStore::RemoveKeysWithPrefix(std::string_view section, std::string_view prefix)
{
    Section* found = FindNamed(m_sections, &Section::name, section);
    const auto hasPrefix = [&](const Entry& entry) { return StartsWithNoCase(entry.key, prefix); };
    return found && std::erase_if(found->entries, hasPrefix) > 0;
}
