#pragma once

// The survey log's blocks about the spread, the roll and the crosswell profiles.

class CLogDoc;
class CSeisData;

// Of the next record, or of a record read from a file when one is given.
void LogSpread(CLogDoc& doc, const CSeisData* record = nullptr);
void LogRoll(CLogDoc& doc, bool rightOrUp);
void LogRollSettings(CLogDoc& doc, const CSeisData* record = nullptr);
void LogProfiles(CLogDoc& doc);
