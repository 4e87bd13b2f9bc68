#pragma once

#include <QImage>

class QWidget;

enum class CaptureMode { ClientArea = 0, WholeWindow = 1 };

// What the screen shows there, cut to the screen's edges. A null image when nothing is left, or the desktop forbids it.
QImage CaptureScreenRect(const QRect& rect);

// Where the desktop forbids reading the screen, the window draws itself instead, without its frame.
QImage CaptureWindowBitmap(QWidget* window, CaptureMode mode);
