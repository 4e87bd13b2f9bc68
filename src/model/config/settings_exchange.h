#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Moves values between memory and one key of the settings, so that a group of values is listed once for both
// directions. Reading a missing value stores the one in memory as its default.
class SettingsExchange {
public:
    using Values = std::function<void(const SettingsExchange&)>;

    // False after a warning with the given text, when the settings file is unreadable.
    [[nodiscard]] static bool Read(std::string_view unreadable, const Values& values);
    // Makes one write of all the values. False after a warning with the text that fits.
    [[nodiscard]] static bool Store(std::string_view unreadable, std::string_view notWritten, const Values& values);

    bool IsReading() const { return m_reading; }
    SettingsExchange SubKey(std::string_view name) const;

    void operator()(std::string_view name, int& value) const;
    void operator()(std::string_view name, unsigned& value) const;
    void operator()(std::string_view name, bool& flag) const;
    void operator()(std::string_view name, std::string& text) const;
    void operator()(std::string_view name, std::span<std::uint8_t> bytes) const;
    // A count or index that sizes or indexes a table: held to 0 .. max in both directions.
    void Bounded(std::string_view name, int& value, int max) const;

private:
    SettingsExchange(bool reading, std::string key) : m_reading(reading), m_key(std::move(key)) {}

    bool m_reading;
    std::string m_key;
};
