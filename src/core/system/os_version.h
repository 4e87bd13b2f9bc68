#pragma once

#include <string>

// Appends a description such as "Debian GNU/Linux 12 (bookworm) 64-bit  Version Linux 6.1.0-18-amd64". Gives the
// kernel's major version times 100 plus its minor version, or 0 when it cannot be read.
int GetOsVersionText(std::string& text, bool* is64Bit = nullptr);
