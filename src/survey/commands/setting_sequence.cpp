#include "survey/commands/setting_sequence.h"

#include "display/display_windows.h"
#include "model/params/params.h"
#include "model/record/data_element_pool.h"
#include "survey/commands/geometry_log.h"
#include "survey/current_record.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "widgets/message_dialog.h"
#include "widgets/zov_dialog.h"

namespace {

constexpr const char* kUnfreezeWhileEmpty =
    "SOME CHANNELS ARE STILL FROZEN.\nDO YOU WANT TO UNFREEZE AND CLEAR THOSE CHANNELS?\n\tYES (CLEAR ALL "
    "CHANNELS)\n\tNO (CONTINUE WITHOUT CLEARING FROZEN CHANNEL)";
constexpr const char* kUnfreezeToo =
    "SOME CHANNELS ARE STILL FROZEN.\nDO YOU WANT TO UNFREEZE AND CLEAR THOSE CHANNELS AS WELL?\n\tYES (CLEAR ALL "
    "CHANNELS)\n\tNO (CLEAR NON FROZEN CHANNEL ONLY)";

} // namespace

void Send(CLogDoc& doc, std::initializer_list<BoardCommand> commands)
{
    BoardCommands* boards = doc.Boards();
    if (!boards)
        return;
    doc.PublishParams();
    for (const BoardCommand command : commands)
        (boards->*command)();
}

void RefreshChannelWindows(CLogDoc& doc)
{
    DisplayWindows* displays = doc.GetServices().displays;
    if (!displays)
        return;
    displays->Send(WindowKind::Shot, DisplayCmd::DefaultParams{});
    displays->Post(WindowKind::Spectral, DisplayCmd::DefaultParams{});
    displays->Post(WindowKind::Noise, DisplayCmd::DefaultParams{});
    displays->Post(WindowKind::NoiseMonitor, DisplayCmd::NewSettings{});
}

void RefreshRolledWindows(CLogDoc& doc)
{
    DisplayWindows* displays = doc.GetServices().displays;
    if (!displays)
        return;
    displays->Send(WindowKind::Shot, DisplayCmd::RemapChannels{});
    displays->Post(WindowKind::Spectral, DisplayCmd::DefaultParams{});
    displays->Post(WindowKind::Noise, DisplayCmd::DefaultParams{});
    displays->Post(WindowKind::NoiseMonitor, DisplayCmd::NewSettings{});
}

bool Accepted(CZovDialog&& dialog)
{
    return dialog.DoModal();
}

void UnfreezeAllChannels(CLogDoc& doc)
{
    doc.Params().UnfreezeAllChannels();
    Send(doc, {&BoardCommands::SetFreezeChanls});
    doc.SaveParameterFiles();
    LogSpread(doc);
}

bool ConfirmMemoryClear(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    const bool frozen = p.IsAnyChannelFrozen();
    const bool memoryClear = GetCurrentDataState(doc) == DataState::MemoryClear;
    const bool dataInMemory = !memoryClear || p.m_iStackCount > 0;
    QWidget* parent = &doc.Frame();

    bool unfreeze = false;
    bool clear = false;
    if (!dataInMemory && frozen)
        unfreeze = Confirm(parent, kUnfreezeWhileEmpty);
    if (dataInMemory) {
        if (ShowMessage(parent, CLogDoc::kClearMemoryQuestion, {BoxButtons::YesNo, BoxIcon::Warning}) != BoxAnswer::Yes)
            return false;
        clear = true;
        unfreeze = frozen && Confirm(parent, kUnfreezeToo);
    }
    if (unfreeze)
        UnfreezeAllChannels(doc);
    if (unfreeze || clear) {
        Send(doc, {&BoardCommands::ClearAcqMemory});
        ForgetStack(doc);
    }
    return true;
}
