#pragma once

#include "core/operator/frame_messages.h"
#include "model/record/seis_data.h"

// A saver changes the saved mark of a record that the windows may have drawn already: the windows that show the mark
// hear of it. A mark that stays as it was tells nobody.
inline void ChangeSavedMark(CSeisData& record, DataState state)
{
    if (record.GetDataState() == state)
        return;
    record.SetDataState(state);
    PostToFrame(FrameMsg::SavedMarkChanged{});
}
