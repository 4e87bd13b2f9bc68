#include "platform/clock.h"
#include "survey/commands/topics.h"
#include "survey/dialogs/operator_log_dialog.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"

#include <fmt/printf.h>

namespace {

void AddOperatorNote(CLogDoc& doc)
{
    const std::tm t = Clock::Local().fields;
    const std::string stamp = fmt::sprintf("%02d:%02d:%02d %02d/%02d/%02d", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mon + 1,
                                           t.tm_mday, t.tm_year % 100);
    std::string note;
    if (CNoteDlg(stamp, note, &doc.Frame()).DoModal())
        doc.LogLine("Note: %s at %s", note, stamp);
}

} // namespace

void AddObserverCommands(CommandTable& table)
{
    table.Add(CommandId::OperatorNote, AddOperatorNote);
    table.Add(CommandId::EditSurveyDescription, [](CLogDoc& doc) { doc.SetOperatorLog(); });
}
