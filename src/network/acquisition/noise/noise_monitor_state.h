#pragma once

// Whether a shot is being acquired, for the noise display and the status bar. Triggered: the boards record a shot;
// Acquiring: they are busy with it afterwards (sending it, resuming), or an arming left them busy.
enum class NoiseMonitorState : int { Idle = 0, Disarmed = 1, Armed = 2, Triggered = 3, Acquiring = 4 };
