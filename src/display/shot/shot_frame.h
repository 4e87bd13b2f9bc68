#pragma once

class DataElementPool;
class DisplayFrame;
class LiveParams;
class QWidget;

// The shot window, whole: its frame, view and window, with the window's thread started and its settings read.
DisplayFrame* MakeShotFrame(LiveParams& params, DataElementPool* pool, QWidget* parent = nullptr);
