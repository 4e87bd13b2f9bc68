#pragma once

// What the menus and hot keys do to the shot window without a dialog. Each changes the parameter set on the GUI
// thread and tells the window; without a shot window only the parameter set changes.

class DisplayWindows;

// The window takes the parameter set's settings, then prints.
void PrintShotDisp(DisplayWindows& windows);

// Fixed gains, raised or lowered by 3 dB on every trace; or every trace given the gain of the first.
void IncreaseShotDispGain(DisplayWindows& windows);
void DecreaseShotDispGain(DisplayWindows& windows);
void ApplyShotDispGainToAll(DisplayWindows& windows);

void SetShotDispFixedGain(DisplayWindows& windows);
void SetShotDispAgc(DisplayWindows& windows);
void SetShotDispNormalize(DisplayWindows& windows);
// For a change of survey mode: fixed gains, and only the shot window is told.
void ResetShotDispToFixedGain(DisplayWindows& windows);
