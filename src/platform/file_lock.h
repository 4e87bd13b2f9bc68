#pragma once

#include "platform/descriptor.h"

#include <optional>
#include <string_view>

// A named lock between the user's programs. It ends with its holder, however that ends, and no child inherits it.
class FileLock {
public:
    // Nothing when another holder keeps it past the time-out.
    static std::optional<FileLock> Take(std::string_view name, Clock::duration timeout = 0ms);
    static bool IsHeld(std::string_view name);

private:
    explicit FileLock(Descriptor file) : m_file(std::move(file)) {}

    Descriptor m_file;
};
