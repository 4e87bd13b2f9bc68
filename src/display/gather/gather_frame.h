#pragma once

#include "display/framework/frame_links.h"

#include <string>

class CParams;
class DisplayFrame;
class LiveParams;
class QWidget;

// Gather window n (0 to 2), whole: its keys scroll the traces and its context menu opens the gather parameters.
DisplayFrame* MakeGatherFrame(int window, LiveParams& params, const DisplayFrameLinks& links,
                              QWidget* parent = nullptr);
// "Gather Window %d - Brute Stack" or "Gather Window %d - Offset Ch. %d".
std::string GatherWindowTitle(int window, const CParams& params);
