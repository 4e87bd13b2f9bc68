#pragma once

class CLogDoc;

// The shot window's display gains as the gain method of the display gains dialog chose: 0 rescales, 1 and 2 adjust
// the gains of all traces or of one, 3 takes the dialog's value. The boards are disarmed meanwhile, and the
// parameters saved.
void AdjustShotDisplayGains(CLogDoc& doc, int method);
