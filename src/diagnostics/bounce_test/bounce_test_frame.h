#pragma once

#include "diagnostics/bounce_test/bounce_test_window.h"
#include "display/framework/frame_links.h"

class DisplayFrame;
class LiveParams;
class QWidget;

// The bounce test's window, whole. The left and right arrow keys move the read-out from channel to channel.
DisplayFrame* MakeBounceTestFrame(LiveParams& params, BounceTestWindow::Links window, const DisplayFrameLinks& links,
                                  QWidget* parent = nullptr);
