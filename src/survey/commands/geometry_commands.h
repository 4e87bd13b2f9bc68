#pragma once

// Where the shot and the receivers are. All give true when a change was accepted.

class CLogDoc;

enum class RollDirection { RightOrUp, LeftOrDown };
enum class RollCause { Operator, SavedShot };

// In a marine survey this is EditMarineGeometry. `refresh` has the noise monitor redrawn whatever changed.
bool EditGeometry(CLogDoc& doc, bool refresh);
bool EditMarineGeometry(CLogDoc& doc);
// Unless `editable`, the share-out of channels among the profiles is fixed.
bool EditCrosswellGeometry(CLogDoc& doc, bool editable);
bool SetShotLocation(CLogDoc& doc, float location);

bool Roll(CLogDoc& doc, RollDirection direction, RollCause cause);
bool EditRollParameters(CLogDoc& doc);
