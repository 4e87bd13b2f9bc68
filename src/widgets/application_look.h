#pragma once

#include <QIcon>

// Call once the application object exists: the style, colours, font, icon and number format that the programs share,
// whatever the desktop's own are. Qt scales them to the screen's density by itself.
void SetUpApplicationLook();

QIcon ProgramIcon();
