#pragma once

#include "display/framework/frame_links.h"

class DisplayFrame;
class LiveParams;
class QWidget;

// The trigger window, whole; its context menu opens the cycle time and gun energy parameters.
DisplayFrame* MakeTriggerFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent = nullptr);
