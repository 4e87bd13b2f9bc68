#pragma once

// Where records go, and in which format.

class CLogDoc;
class CParams;

// True after OK, when the storage settings in force are logged; Cancel changes and logs nothing.
bool EditStorageParameters(CLogDoc& doc);

// Lengths that the chosen format or the boards cannot hold are shortened. True when anything was.
bool ClipRecordLengths(CParams& params, int boardsLongest);
