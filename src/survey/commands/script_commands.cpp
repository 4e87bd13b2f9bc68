#include "survey/commands/script_commands.h"

#include "core/operator/messages.h"
#include "dialogs/processing/processing_dialogs.h"
#include "dialogs/processing/qc_correlate_dlg.h"
#include "display/display_windows.h"
#include "model/params/params.h"
#include "processing/processing_block.h"
#include "survey/commands/setting_sequence.h"
#include "survey/commands/topics.h"
#include "survey/current_record.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "widgets/message_dialog.h"

namespace {

// Every script of both lists, offered for reuse in the editors.
CCmdScriptArray AllScripts(const CParams& p)
{
    CCmdScriptArray all;
    all.AppendCopies(p.m_CmdScriptArray1);
    all.AppendCopies(p.m_CmdScriptArray2);
    return all;
}

ScriptEditContext DataContext(CLogDoc& doc, const CCmdScriptArray& all)
{
    return {ScriptMode::Data,
            [&doc](int enable, CCmdScript* script, CGenericCmd* command) {
                return RunDataFilteringScript(doc, enable, script, command);
            },
            &all};
}

ScriptEditContext DisplayContext(CLogDoc& doc, const CCmdScriptArray& all)
{
    return {ScriptMode::Display,
            [&doc](int enable, CCmdScript* script, CGenericCmd* command) {
                return RunDisplayScript(doc, enable, script, command);
            },
            &all};
}

// The editors of one of the two script lists, on the script in force of that list. Every script of both is offered
// for reuse; the parameter files are saved after.
void WithScriptList(CLogDoc& doc, ScriptMode mode, const std::function<void(ScriptSelector&)>& use)
{
    CParams& p = doc.Params();
    const CCmdScriptArray all = AllScripts(p);
    const bool display = mode == ScriptMode::Display;
    ScriptSelector selector(doc.Frame().ScriptEditors(), display ? p.m_CmdScriptArray2 : p.m_CmdScriptArray1,
                            display ? p.m_CmdScript2 : p.m_CmdScript1,
                            display ? DisplayContext(doc, all) : DataContext(doc, all));
    use(selector);
    doc.SaveParameterFiles();
}

std::optional<int> AskShotWindow(CLogDoc& doc, QcAction action)
{
    // Without a shot window there is no answer.
    DisplayWindows* displays = doc.GetServices().displays;
    if (!displays)
        return std::nullopt;
    switch (action) {
    case QcAction::Correlate: return displays->Send(WindowKind::Shot, DisplayCmd::QcCorrelate{});
    case QcAction::Spike: return displays->Send(WindowKind::Shot, DisplayCmd::QcSpike{});
    case QcAction::Filter: return displays->Send(WindowKind::Shot, DisplayCmd::QcFilter{});
    }
    return std::nullopt;
}

void EditQcCorrelation(CLogDoc& doc)
{
    static bool open = false;
    CParams& p = doc.Params();
    if (p.m_nClateMode == StackMode::BeforeCorrelation || p.m_nClateMode == StackMode::AfterCorrelation) {
        PostMessageBox("CORRELATION MODE IS ON. YOU MUST FIRST TURN OFF THIS OPTION IN ORDER TO DO QC CORRELATION");
        return;
    }
    if (open)
        return;
    open = true;
    QcCorrelateHost host{p, doc.Frame().ScriptEditors()};
    host.askShotWindow = [&doc](QcAction action) { return AskShotWindow(doc, action); };
    host.updateShotDisp = [&doc] {
        if (DisplayWindows* displays = doc.GetServices().displays)
            displays->UpdateShotDisp();
    };
    host.saveParameterFiles = [&doc] { doc.SaveParameterFiles(); };
    CQcCorrelateDlg(std::move(host), &doc.Frame()).DoModal();
    open = false;
}

// A fit needs a shot as recorded: one read from a file only as SEG-2, and nothing that processing has changed.
bool MayFitThreshold(const CSeisData* record)
{
    if (!record)
        return false;
    if (IsReadFromFile(record->GetDataState()) && record->m_fileType != FileType::Seg2)
        return false;
    return !record->IsEmpty() && record->m_processingState == ProcessingState::Stacked;
}

void EditNoiseSuppression(CLogDoc& doc)
{
    CParams& p = doc.Params();
    if (p.IsMarine())
        return;
    const DisarmedScope disarmed(doc);
    CNoiseSuppressionFilter& filter = p.m_NoiseSuppressionFilter;
    CNoiseSuppressionFilter edited = filter;
    const ThresholdGraphSource source = MakeThresholdGraphSource(doc);
    CNoiseSuppressionMultiChannelDlg dialog(edited, source, {}, &doc.Frame());
    if (!dialog.DoModal())
        return;
    filter.CopyFrom(edited);
    filter.TakeGraphFrom(edited);
    Send(doc, {&BoardCommands::SetNoiseSuppression});
    doc.LogLine("%s", filter.GetDescription());
    doc.SaveParameterFiles();
    PostFrameCommand(CommandId::RedrawGeometry);
}

} // namespace

bool ApplyScriptToProcessing(CCmdScript& target, int enable, const CCmdScript* script, const CGenericCmd* command)
{
    if (script && command) {
        // The command under test stands in for the script's current one.
        CCmdScript copy = *script;
        const int current = copy.GetCurrentIndex();
        if (copy.GetAt(current)) {
            copy.RemoveAt(current);
            copy.InsertAt(current, command->Clone());
        } else {
            copy.Add(command->Clone());
        }
        target = std::move(copy);
    } else if (script) {
        target = CCmdScript(*script);
    } else if (command) {
        CCmdScript single;
        auto copy = command->Clone();
        if (enable)
            copy->SetEnable(true);
        single.SetName(command->GetName().empty() ? command->GetDisplayName() : command->GetName());
        single.Add(std::move(copy));
        target = std::move(single);
    } else {
        target = CCmdScript();
        target.SetUserValue(0);
        return false;
    }
    if (enable)
        target.SetUserValue(1);
    return true;
}

std::string FilteringAnswerText(int answer)
{
    switch (answer) {
    case 0: return "Data Filtering Not Done Because Data Has Already Been Processed";
    case 98:
    case 99: return "Data Filtering Failed Because Some Parameters Are Invalid";
    case 100: return "Data Filtering Not Done Because Data Has Already Been Filtered";
    case -4: return "No Data Buffer Available For Filtering";
    case -3: return "Data Filtering canceled. Still busy writting data. Please Filtering again";
    case -2:
    case -1: return "Data Filtering Failed Because Some Filtering Parameters Are Invalid (ie: invalid channels, etc..)";
    default: return {};
    }
}

int RunDataFilteringScript(CLogDoc& doc, int enable, CCmdScript* script, CGenericCmd* command)
{
    CParams& p = doc.Params();
    const int applied = ApplyScriptToProcessing(p.m_CmdScript1, enable, script, command) ? 1 : 0;
    DisplayWindows* displays = doc.GetServices().displays;
    if (displays)
        if (const auto answer = displays->Send(WindowKind::Shot, DisplayCmd::QcFilter{true}))
            if (const std::string text = FilteringAnswerText(*answer); !text.empty())
                PostSingleMessageBox(text, BoxIcon::Error);
    p.m_CmdScript1.SetUserValue(script ? script->GetUserValue() : 1);
    return applied;
}

int RunDisplayScript(CLogDoc& doc, int enable, CCmdScript* script, CGenericCmd* command)
{
    CParams& p = doc.Params();
    // The script may be the one in force itself.
    const std::optional<CCmdScript> given = script ? std::optional<CCmdScript>(*script) : std::nullopt;
    const int applied = ApplyScriptToProcessing(p.m_CmdScript2, enable, given ? &*given : nullptr, command) ? 1 : 0;
    if (DisplayWindows* displays = doc.GetServices().displays)
        displays->UpdateShotDisp();
    p.m_CmdScript2.SetUserValue(given ? given->GetUserValue() : 1);
    return applied;
}

ThresholdGraphSource MakeThresholdGraphSource(CLogDoc& doc)
{
    ThresholdGraphSource source;
    source.halfAcquisitionSamples = doc.Params().m_nAcqLen / 2;
    source.offerCompute = MayFitThreshold(GetCurrentRecord(doc));
    source.withCurrentBlock = [&doc](const std::function<void(const ProcessingBlock&)>& use) {
        // The hold keeps the element from being reused, and the lock a board's trigger from clearing it meanwhile.
        const RecordHold record = doc.GetServices().pool.Hold(doc.Params().m_iCurDataNdx, InUse::kDocument);
        if (!record)
            return false;
        const auto lock = record->Lock();
        ProcessingBlock block;
        if (record->IsEmpty() || record->GetProcessingBlock(block) != ProcessResult::Done)
            return false;
        use(block);
        return true;
    };
    source.showGraph = [&doc](const CNoiseSuppressionFilter& fitted) {
        doc.Params().m_NoiseSuppressionFilter.TakeGraphFrom(fitted);
    };
    return source;
}

bool HandleScriptHotKey(CLogDoc& doc, const ScriptHotKey& key)
{
    CParams& p = doc.Params();
    if (p.IsMarine())
        return false;
    const CCmdScriptArray all = AllScripts(p);
    ScriptSelector selector(doc.Frame().ScriptEditors(), p.m_CmdScriptArray2, p.m_CmdScript2, DisplayContext(doc, all));
    if (!selector.HandleHotKey(key))
        return false;
    doc.SaveParameterFiles();
    return true;
}

void AddScriptCommands(CommandTable& table)
{
    const auto onLand = [](CLogDoc& doc) { return !doc.Params().IsMarine(); };
    const auto choose = [](ScriptMode mode) {
        return [mode](CLogDoc& doc) { WithScriptList(doc, mode, [](ScriptSelector& list) { list.SelectScript(); }); };
    };
    table.Add(CommandId::DataFilteringScript, choose(ScriptMode::Data)).EnabledWhen(onLand);
    table.Add(CommandId::DisplayScript, choose(ScriptMode::Display)).EnabledWhen(onLand);
    table
        .Add(CommandId::EditSelectedDisplayScript,
             [](CLogDoc& doc) {
                 WithScriptList(doc, ScriptMode::Display, [](ScriptSelector& list) { list.EditSelectedScript(); });
             })
        .EnabledWhen(onLand);
    table.Add(CommandId::QcCorrelate, EditQcCorrelation);
    table.Add(CommandId::NoiseSuppression, EditNoiseSuppression)
        .Guard("CANNOT CHANGE NOISE SUPPRESSION PARAMETERS WHILE ACQUIRING OR BUSY");
}
