#pragma once

#include "display/framework/frame_links.h"

class DisplayFrame;
class LiveParams;
class QWidget;

// The aux shot window, whole: the aux channels of each record, apart from the data channels.
DisplayFrame* MakeAuxShotFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent = nullptr);
// The pilot window, whole: the last shot's pilot, with the shot window's keys on the pilot settings.
DisplayFrame* MakePilotFrame(LiveParams& params, const DisplayFrameLinks& links, QWidget* parent = nullptr);
