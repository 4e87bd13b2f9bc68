#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The printer of one window. The mode record and the name offsets are kept as the parameter file has them.
struct PrinterSetup {
    // The name at the start of the mode record, which menus and reports show. At most 31 characters are kept.
    std::string DeviceName() const;
    void SetDeviceName(std::string_view name);

    bool operator==(const PrinterSetup&) const = default;

    std::array<std::uint8_t, 156> devMode{};
    std::array<std::uint8_t, 8> devNames{};
    std::string driver;
    std::string device; // empty until a printer was chosen
    std::string port;
};
