#pragma once

// The small dialogs of the spread display: what it shows, how the units are wired to their cables, and where the PC is.

#include "widgets/zov_dialog.h"

#include <functional>

struct CGeometrySetting;
enum class CableType : std::int32_t;

// One box for each drawing option. Apply and OK write them back and call `applied`; Cancel writes nothing further.
// The walking figure and the extended menus are offered only in the animation mode.
class CGeometryToolbarSetting : public CZovDialog {
public:
    CGeometryToolbarSetting(CGeometrySetting& options, bool animationMode, std::function<void()> applied,
                            QWidget* parent = nullptr);
};

class CGeophoneCableDlg : public CZovDialog {
public:
    CGeophoneCableDlg(CableType& cable, QWidget* parent = nullptr);
};

// The PC's position along the line, in the display unit.
class CPcLocationDlg : public CZovDialog {
public:
    CPcLocationDlg(float& location, QWidget* parent = nullptr);
};
