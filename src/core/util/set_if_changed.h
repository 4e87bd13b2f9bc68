#pragma once

#include <utility>

// Stores the value and answers whether it differs from the one held before: the setters of settings answer so, and
// their owners redo only what a change asks for.
template <class T>
bool SetIfChanged(T& member, T value)
{
    return std::exchange(member, std::move(value)) != member;
}
