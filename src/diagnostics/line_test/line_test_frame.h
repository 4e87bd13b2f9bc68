#pragma once

#include "display/framework/frame_links.h"

#include <functional>

class DisplayFrame;
class LiveParams;
class QWidget;

// The line test's window, whole. The left and right arrow keys move the read-out from channel to channel.
// `processed` runs on the window's thread after each record, taken or not.
DisplayFrame* MakeLineTestFrame(LiveParams& params, int channels, std::function<void()> processed,
                                const DisplayFrameLinks& links, QWidget* parent = nullptr);
