#pragma once

// The blocks of the survey log that describe the set-up. A command writes its block after an accepted change.

class CLogDoc;

void LogSurveyMode(CLogDoc& doc);
void LogSampling(CLogDoc& doc);
void LogFilters(CLogDoc& doc);
void LogCorrelation(CLogDoc& doc);
void LogStackMode(CLogDoc& doc);
void LogGainStyle(CLogDoc& doc);
void LogCalibration(CLogDoc& doc);
void LogAcquisitionOptions(CLogDoc& doc);
void LogTriggerSettings(CLogDoc& doc);
void LogSelfTrigger(CLogDoc& doc);
// Also switches saving to disk off, and tells the operator, when the data folder is no longer there.
void LogStorageSettings(CLogDoc& doc);
void LogShotLocation(CLogDoc& doc);
void LogGeophoneInterval(CLogDoc& doc);
// The records, alarms and noise of the line that ends; nothing for a line without records.
void LogLineSummary(CLogDoc& doc);

// The unit's word in the log.
const char* UnitText(int unit);
