#pragma once

class CLogDoc;

// The velocity analysis of the last shot; refused while there is none.
void RunVelocityAnalysis(CLogDoc& doc);
