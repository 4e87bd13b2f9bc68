#pragma once

// Starting a new survey log, and the steps of a new survey's set-up that belong to the spread.

class CLogDoc;

// Ends the running line and goes on in a new log file. True unless the log or the crosswell profiles could not be set
// up; with a new survey type the controller restarts afterwards.
bool NewSurvey(CLogDoc& doc);
// The summary of the line that ends, in its log; nothing for a line without records.
bool EndOfLine(CLogDoc& doc);
// The same, then the next line in a log file of its own. False when the operator kept the line, or its log could not
// be opened.
bool NewLineLog(CLogDoc& doc);

// Steps of the first start's set-up (CLogDoc::OnNewDocument). Each gives false when the set-up is to stop.
// Crosswell surveys first share the channels out among the profiles.
bool SetUpCrosswellGeometry(CLogDoc& doc);
// Marine surveys lay the streamer out.
bool SetUpMarineGeometry(CLogDoc& doc);
// Land surveys: the geophone interval dialog, and then the spread sent to the boards and logged.
bool SetUpGeophoneInterval(CLogDoc& doc);
bool SetUpSpread(CLogDoc& doc);
