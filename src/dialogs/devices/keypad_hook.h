#pragma once

// A console's keypad has arrows, digits, a point and FUNC, which sends Scroll Lock. The hook makes up for the rest:
//
//     FUNC, then an arrow             Home, Page Up, End, Page Down
//     FUNC, then a digit or point     that key with Ctrl, except in an edit field
//     left arrow in an edit field     backspace
//     point on a button               presses it
//     Alt+U                           the menu bar; outside an edit field, its menu 7

// GUI thread.
bool InstallKeypadHook();
// False when none was installed.
bool RemoveKeypadHook();
