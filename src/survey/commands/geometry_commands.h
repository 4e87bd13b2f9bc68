#pragma once

#include <cstdint>

// Where the shot and the receivers are. All give true when a change was accepted.

class CLogDoc;
class CSeisData;
enum class DataState : std::int32_t;

enum class RollDirection { RightOrUp, LeftOrDown };
enum class RollCause { Operator, SavedShot };

// In a marine survey this is EditMarineGeometry. `refresh` has the noise monitor redrawn whatever changed.
bool EditGeometry(CLogDoc& doc, bool refresh);
bool EditMarineGeometry(CLogDoc& doc);
// Unless `editable`, the share-out of channels among the profiles is fixed.
bool EditCrosswellGeometry(CLogDoc& doc, bool editable);
bool SetShotLocation(CLogDoc& doc, float location);

bool Roll(CLogDoc& doc, RollDirection direction, RollCause cause);
// As the parameters ask, after a record was saved automatically.
void RollAfterAutoSave(CLogDoc& doc);
// For a record read from a SEG-2 file only the shot increment, which the file keeps.
bool EditRollParameters(CLogDoc& doc);

// The current record when it was read from a SEG-2 file: then the geometry commands edit that record's geometry.
CSeisData* GetCurrentSeg2FileRecord(CLogDoc& doc);
// The boards take the spread's channels, freezing and gains after a dialog of the whole spread changed them.
void SendSpread(CLogDoc& doc);
// The state of the memory as the geometry dialog takes it: a stack on the boards counts as unsaved data.
DataState MemoryForGeometry(CLogDoc& doc);
