#include "survey/commands/geophone_commands.h"

#include "core/operator/messages.h"
#include "diagnostics/cable/cable_params_dlg.h"
#include "diagnostics/geophone_select/real_time_test_select.h"
#include "diagnostics/instrument_tests/untested_channels.h"
#include "dialogs/network/network_commands.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "survey/commands/setting_sequence.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "widgets/message_dialog.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

constexpr const char* kUnfreezeFirst =
    "SOME CHANNELS ARE FROZEN. DO YOU WANT TO UNFREEZE THOSE CHANNELS AND PROCEED WITH THE TEST?\n\n\tYES (CLEAR ALL "
    "CHANNELS AND PROCEED.)\n\tNO (ABORT THE TEST.)";
constexpr const char* kMixedSystem =
    "WARNING: MIXED SYSTEM: SOME BRENLOS WITH TEST BOARDS, SOME NOT.\n\nRESISTANCE ESTIMATE WILL BE BIASED. CONTINUE?";

// The interactive test shows its window maximised; the window that was active before gets its size back afterwards.
class MaximisedChild {
public:
    explicit MaximisedChild(QMdiArea& area) : m_window(area.activeSubWindow())
    {
        m_restore = m_window && !m_window->isMaximized();
        if (m_restore)
            m_window->showMaximized();
    }
    ~MaximisedChild()
    {
        if (m_restore && m_window)
            m_window->showNormal();
    }
    MaximisedChild(const MaximisedChild&) = delete;
    MaximisedChild& operator=(const MaximisedChild&) = delete;

private:
    QPointer<QMdiSubWindow> m_window;
    bool m_restore = false;
};

} // namespace

TestBoardPresence TestBoardPresenceOf(const CInitInfo& config)
{
    std::vector<BoardInfo> boards;
    for (int line = 0; line < config.GetNumLines(); ++line) {
        const CBrenloSegment& segment = config.m_Lines[line];
        for (int board = 0; board < segment.m_nNumQuarvels; ++board)
            if (segment.m_Boards[board].m_nChannels > 0)
                boards.push_back(segment.m_Boards[board].m_BoardInfo);
    }
    return GetTestBoardPresence(boards);
}

void OpenCableParameters(CLogDoc& doc, QWidget* parent)
{
    // A run started next reads the parameters that are published, so the new set is published before it is saved.
    OpenCableParametersDialog(
        doc.Params().m_CableParams,
        [&doc] {
            doc.PublishParams();
            doc.SaveParameterFiles();
        },
        parent);
}

void RunGeophoneTests(CLogDoc& doc, const GeophoneTestRuns& runs)
{
    CParams& p = doc.Params();
    QWidget* parent = &doc.Frame();
    if (p.IsAnyChannelFrozen()) {
        if (!Confirm(parent, kUnfreezeFirst))
            return;
        UnfreezeAllChannels(doc);
    }
    // The boards are armed again on every way out.
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc))
        return;
    p.BuildDeadChannelList();

    const TestBoardPresence testBoards = TestBoardPresenceOf(doc.Config());
    CRealTimeTestSelect select(
        testBoards, [&doc](QWidget* over) { OpenCableParameters(doc, over); }, parent);
    select.m_interactiveMode = p.m_iGeophoneTestSel;
    if (!select.DoModal())
        return;
    if (!runs.boardsConnected || !runs.boardsConnected()) {
        PostMessageBox(kNeedsBoards);
        return;
    }
    doc.PublishParams();
    if (select.GetChoice() != CRealTimeTestSelect::kBasicInteractive) {
        runs.scripted(select.GetChoice() == CRealTimeTestSelect::kBasicScripted ? TestRunMode::GeophoneBasic
                                                                                : TestRunMode::GeophoneAdvanced);
        return;
    }
    if (AnyChannelNotTested(p, doc.Config()) && !Confirm(parent, kUntestedChannelsQuestion))
        return;
    if (testBoards == TestBoardPresence::Some && !Confirm(parent, kMixedSystem))
        return;
    const MaximisedChild maximised(doc.Frame().Area());
    p.m_iGeophoneTestSel = select.m_interactiveMode;
    doc.PublishParams();
    runs.interactive();
}
