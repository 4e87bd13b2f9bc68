#pragma once

#include <string_view>

// Where a long operation of start-up or shutdown reports, and learns that the operator has paused or cancelled it.
// Any thread may call anything. On the GUI thread the two questions also keep the windows alive.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // In the status line, and as a stamped line of the list.
    virtual void ShowStatus(std::string_view text) = 0;
    virtual void ShowStatusOnly(std::string_view text) = 0;
    // With and without a time stamp in the error log. A text may hold several lines, and an empty one is a blank line.
    virtual void AddLine(std::string_view text) = 0;
    virtual void AddPlainLine(std::string_view text) = 0;

    // Once true, always true.
    virtual bool IsCancelled() = 0;
    // Returns IsCancelled().
    virtual bool WaitWhilePaused() = 0;
};
