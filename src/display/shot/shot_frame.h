#pragma once

#include "display/framework/frame_links.h"

class DisplayFrame;
class LiveParams;
class QWidget;

using ShotFrameLinks = DisplayFrameLinks;

// The shot window, whole: its frame, view and window, with the window's thread started and its settings read.
DisplayFrame* MakeShotFrame(LiveParams& params, const ShotFrameLinks& links, QWidget* parent = nullptr);
