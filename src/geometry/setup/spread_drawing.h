#pragma once

class QPainter;
class QRect;
class SpreadTable;

// The spread along a line: the shot as a red triangle above it, each recorded phone as a black one below it with its
// channel number, and the offsets from the shot to the phones beside it. A shot far outside the spread is drawn nearer,
// with a dotted line to the spread.
void DrawSpread(QPainter& painter, const QRect& area, const SpreadTable& table);
