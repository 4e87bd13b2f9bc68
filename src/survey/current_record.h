#pragma once

// The shot in memory: the data element that CParams::m_iCurDataNdx names.

#include "model/record/data_element_pool.h"

class CLogDoc;

// Null when there is none.
CSeisData* GetCurrentRecord(const CLogDoc& doc);
// Memory clear when there is none.
DataState GetCurrentDataState(const CLogDoc& doc);

// A hold on the current record for one who will change it. While a saver still has the record, a copy in a free
// element becomes current instead, so that the saver writes what was shot. Empty when there is no record, or no
// element for the copy.
RecordHold HoldCurrentRecordForChange(CLogDoc& doc);

// Empties the current record and the pilot.
void ClearCurrentDataElement(CLogDoc& doc);
// The same, asked for from another thread when `element` was current: nothing once another record has become current
// since, for that is a later shot, nor when the record is empty already.
void ClearCurrentDataElementIfStill(CLogDoc& doc, int element);
// The controller forgets the stack: its count, and the record that held it. Nothing while there is no current record.
void ResetStackCount(CLogDoc& doc);
// That, and the current record is emptied.
void ForgetStack(CLogDoc& doc);
// Clears the boards' memory too. False when the operator declines.
bool ClearMemory(CLogDoc& doc, bool askWhenUnsaved);

// True when the record was handed to the saver. The next file number is used up only then.
bool SaveCurrentRecord(CLogDoc& doc);
