#pragma once

#include "display/framework/frame_links.h"

class DisplayFrame;
class LiveParams;
class QWidget;

// The noise window, whole; its context menu opens the noise parameters.
DisplayFrame* MakeNoiseFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent = nullptr);
