#pragma once

// The shot in memory: the data element that CParams::m_iCurDataNdx names.

#include "model/record/data_element_pool.h"

class CLogDoc;

// Null when there is none.
CSeisData* GetCurrentRecord(const CLogDoc& doc);
// Null unless it was read from a file, or from a SEG-2 file.
CSeisData* GetCurrentFileRecord(const CLogDoc& doc);
CSeisData* GetCurrentSeg2FileRecord(const CLogDoc& doc);
DataState GetCurrentDataState(const CLogDoc& doc);

// A hold on the current record for one who will change it. While a saver still has the record, a copy in a free
// element becomes current instead. Empty when there is no record, or no element for the copy.
RecordHold HoldCurrentRecordForChange(CLogDoc& doc);

// Empties the current record and the pilot, and has the windows show that.
void ClearCurrentDataElement(CLogDoc& doc);
// The next shot starts a new stack.
void ResetStack(CLogDoc& doc);

// Asks "Proceed will clear memory ...". Yes clears the current record.
bool AskToClearMemory(CLogDoc& doc);
// Before a change of settings: asks only if that would lose something. False when the operator declines.
bool ConfirmMemoryClear(CLogDoc& doc);
// Clears the boards' memory too. False when the operator declines.
bool ClearMemory(CLogDoc& doc, bool askWhenUnsaved);

// True when the record was handed to the media manager.
bool SaveCurrentRecord(CLogDoc& doc);
bool ReadNextDiskFile(CLogDoc& doc);
