#pragma once

#include "display/framework/frame_links.h"

class DisplayFrame;
class LiveParams;
class QWidget;

// The spectra window, whole; its context menu chooses the kinds of trace and opens the display boundary.
DisplayFrame* MakeSpectraFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent = nullptr);
