#pragma once

// A console's keypad has arrows, digits, a point and FUNC, which sends Scroll Lock. The hook makes up for the rest:
//
//     FUNC, then an arrow             Home, Page Up, End, Page Down, also while the arrow is held
//     FUNC, then a digit or point     that key with Ctrl, except in an edit field
//     left arrow in an edit field     backspace
//     point on a button               presses it; on a list it does nothing
//     Alt+U                           the menu bar; outside an edit field, its menu 7
//
// It is an event filter on the application, and sees the keys before any window does.

// GUI thread, once a QApplication exists. False when it was installed already.
bool InstallKeypadHook();
// False when none was installed.
bool RemoveKeypadHook();
