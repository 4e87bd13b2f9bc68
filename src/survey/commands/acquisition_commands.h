#pragma once

// The commands of the Acquisition menu that set the boards up. Each gives true when a change was accepted; the
// boards are armed again afterwards when they were armed before.

class CLogDoc;

bool EditAcqTiming(CLogDoc& doc);
bool EditAcqFilters(CLogDoc& doc);
// The user offset D of the noise suppression threshold, in percent, as the threshold graph's curve was dragged.
bool SetNoiseSuppressionOffset(CLogDoc& doc, float percent);
bool EditCorrelation(CLogDoc& doc);
// The correlation that the shot window shows, on land. While the acquisition correlates, or no pilot is set, the
// operator may go to the acquisition's correlation first.
bool EditDisplayCorrelation(CLogDoc& doc);
bool EditStackOptions(CLogDoc& doc);
bool ToggleStackPolarity(CLogDoc& doc);
bool EditSurveyMode(CLogDoc& doc);
// Of a record read from a SEG-2 file while one is current; then the boards are left alone.
bool EditGeophoneInterval(CLogDoc& doc);
bool EditCalibrationMode(CLogDoc& doc);
bool EditAdvancedOptions(CLogDoc& doc);
// The unit that fires the others; line and unit count from 0.
bool SetMasterTriggerUnit(CLogDoc& doc, int line, int unit);
