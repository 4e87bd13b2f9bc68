#pragma once

// The blocks of the survey log that describe the set-up. A command writes its block after an accepted change.

class CLogDoc;

// Where geometry comes from. Without a current record, `Record` writes nothing.
enum class LogSource { Params, Record };

void LogHydrophoneSettings(CLogDoc& doc);
void LogSurveyMode(CLogDoc& doc);
void LogSampling(CLogDoc& doc);
void LogFilters(CLogDoc& doc);
void LogNoiseSuppression(CLogDoc& doc);
void LogCorrelation(CLogDoc& doc);
void LogStackMode(CLogDoc& doc);
void LogGainStyle(CLogDoc& doc);
void LogCalibration(CLogDoc& doc);
void LogAcquisitionOptions(CLogDoc& doc);
void LogTriggerSettings(CLogDoc& doc);
void LogSelfTrigger(CLogDoc& doc);
// Also switches saving to disk off, and tells the operator, when a data folder is no longer there.
void LogStorageSettings(CLogDoc& doc);

void LogShotLocation(CLogDoc& doc, LogSource source = LogSource::Params);
void LogGeophoneInterval(CLogDoc& doc, LogSource source = LogSource::Params);
void LogSpread(CLogDoc& doc, LogSource source = LogSource::Params);
void LogRollSettings(CLogDoc& doc, LogSource source = LogSource::Params);
void LogRoll(CLogDoc& doc, bool right);
void LogProfiles(CLogDoc& doc);

// The records and alarms of the current survey line. Without a record there is no summary.
bool HasLineSummary(const CLogDoc& doc);
void LogLineSummary(CLogDoc& doc);
void ResetLineSummary(CLogDoc& doc);
