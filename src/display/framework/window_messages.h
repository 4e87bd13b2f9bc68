#pragma once

#include "display/display_commands.h"
#include "model/record/data_element_pool.h"

#include <QPoint>
#include <QSize>
#include <variant>

// What reaches a display window's thread.
namespace WindowMsg {

// A record to show. The hold carries the window's in-use bit, which the sender set.
struct NewRecord {
    RecordHold record;
    int fileNumber = 0;
};

struct Command {
    DisplayCommand command;
};

// The view has a new size; nothing is drawn until the first one.
struct Resized {
    QSize size;
    double pixelRatio = 1.0;
};

struct PointerMoved {
    QPoint at;
};
struct PointerLeft {};

// Sent by the window to itself, so that a burst of changes is drawn once.
struct Render {};

// Whether the view can be seen: false when it is hidden, minimized or covered by other windows.
struct Shown {
    bool shown = true;
};

} // namespace WindowMsg

using WindowMessage =
    std::variant<WindowMsg::NewRecord, WindowMsg::Command, WindowMsg::Resized, WindowMsg::PointerMoved,
                 WindowMsg::PointerLeft, WindowMsg::Render, WindowMsg::Shown>;
