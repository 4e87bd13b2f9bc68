#pragma once

#include <optional>

class QKeyEvent;

// The keys that test and step processing commands, on the keypad or the main keyboard.
enum class ProcessingKey {
    TestScript,  // * or 8
    StepUp,      // + or =
    StepDown,    // - or _
    TestCommand, // / or ?
};

std::optional<ProcessingKey> ProcessingKeyOf(const QKeyEvent& event);

// How the modifiers of a key change a step.
struct StepModifiers {
    bool second = false; // Ctrl: the second parameter
    bool fast = false;   // Shift: a hundred steps
    bool alt = false;    // Alt: the script is tested afterwards
};

StepModifiers StepModifiersOf(const QKeyEvent& event);

inline constexpr int kFastSteps = 100;
