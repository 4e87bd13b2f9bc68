#pragma once

// The pictures of the spread display, drawn in code on a transparent ground. Sizes are in logical pixels.

#include "model/record/record_types.h"

#include <QImage>

enum class UnitLook { Normal, Error, Inactive, Warning };
enum class BatteryLook { Good, Low, Fair, Empty };

namespace SpreadPictures {

QImage Unit(UnitLook look);                      // 48 x 40
QImage Flag(int type);                           // by m_iFlagType
QImage Selection();                              // 8 x 8
QImage Channel(ChannelMode mode, bool highGain); // 8 x 8; null for a mode that is not drawn
QImage FrozenMark(bool highGain);                // 4 x 8
QImage ThresholdMarker(bool dragging);           // 8 x 8
QImage Battery(BatteryLook look);                // 32 x 28
QImage Shot(int type, bool grey);                // by m_iShotType
QImage PC(int type, bool grey);                  // by m_iPCType
QImage Figure(int frame);                        // 16 x 22, frames 0 to 2
QImage AnimationStrip();                         // 249 x 28

} // namespace SpreadPictures
