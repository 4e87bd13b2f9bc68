#include "model/params/params.h"
#include "survey/commands/topics.h"
#include "survey/current_record.h"
#include "survey/log_doc.h"

namespace {

bool HasBoards(CLogDoc& doc)
{
    return doc.Boards() != nullptr;
}

bool HasSaver(CLogDoc& doc)
{
    return doc.GetServices().saver != nullptr;
}

} // namespace

void AddShotCommands(CommandTable& table)
{
    table.Add(CommandId::ArmDisarm, [](CLogDoc& doc) { doc.ToggleArm(); }).TalksToBoards().EnabledWhen(HasBoards);
    table.Add(CommandId::Disarm, [](CLogDoc& doc) { doc.Disarm(); }).TalksToBoards().EnabledWhen(HasBoards);
    table.Add(CommandId::ClearMemory, [](CLogDoc& doc) { ClearMemory(doc, true); })
        .Guard("CANNOT CLEAR MEMORY WHILE ACQUIRING OR BUSY")
        .EnabledWhen(HasBoards);
    // A trigger while the boards are busy would be lost anyway, so it is refused without a word.
    table.Add(CommandId::ManualTrigger, [](CLogDoc& doc) { doc.TriggerManualShot(); })
        .LoggedGuard("*** NO SHOT: THE BOARDS ARE STILL BUSY WITH THE LAST SHOT. PRESS T AGAIN")
        .EnabledWhen(HasBoards);
    // Sent by the acquisition when the auto-trigger limit is reached.
    table.Add(CommandId::EndAutoTrigger, [](CLogDoc& doc) { doc.EndAutoTriggerMode(); }).TalksToBoards();
    table.Add(CommandId::Save, [](CLogDoc& doc) { SaveCurrentRecord(doc); }).EnabledWhen(HasSaver);
    table.Add(CommandId::StreamerNoiseTest, [](CLogDoc& doc) { doc.RunNoiseTest(); })
        .TalksToBoards()
        .EnabledWhen(HasBoards);
}
