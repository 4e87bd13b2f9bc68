#pragma once

#include <stdexcept>

// Ends the run with a text in the status file and exit code 0.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Ends the run with a text on standard error and no status file.
struct ComputationError : std::runtime_error {
    ComputationError(const std::string& text, int code) : std::runtime_error(text), exitCode(code) {}
    int exitCode;
};
