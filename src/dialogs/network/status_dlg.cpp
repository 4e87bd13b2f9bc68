#include "dialogs/network/status_dlg.h"

#include "core/settings/hidden_modes.h"
#include "dialogs/network/board_marker.h"
#include "dialogs/network/screen_text.h"
#include "network/slave_driver.h"
#include "widgets/controls/status_controls.h"

#include <QStyle>
#include <QTextDocument>

namespace {

constexpr int kTabStopCharacters = 10;

} // namespace

CStatusDlg::CStatusDlg(CSlaveDriver& driver, BoardSelection board, QWidget* parent)
    : CZovDialog("Acquisition Board Status", parent), m_driver(driver),
      m_selection(ClampBoard(driver.Network().Config(), board)), m_line(m_selection.line), m_board(m_selection.board),
      m_before(new BoardMarker), m_after(new BoardMarker), m_self(new BoardMarker), m_text(new CStatusEdit),
      m_worker(*this, "board status", [this] {
          const BoardSelection asked{m_line, m_board};
          const StatusPageOptions options{.nonZeroOnly = m_nonZeroOnly, .debugLevel = TheHiddenModes().debugLevel};
          return [this, refresh = RefreshBoardStatus(m_driver, asked, options)] { Show(refresh); };
      })
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    StatusAlarmState& state = driver.StatusState();
    state.dialogOpen = true;

    Form& form = Body();
    Form& top = form.Row();
    top.Add("boardsBefore", m_before);
    top.Button("previous", "<<", [this] { Select(PreviousBoard(m_driver.Network().Config(), m_selection, true)); });
    m_title = &top.Label("title", "").Centered();
    top.Button("next", ">>", [this] { Select(NextBoard(m_driver.Network().Config(), m_selection)); });
    top.Add("boardsAfter", m_after);

    auto& nonZeroOnly = form.Check("nonZeroOnly", "Show Net Info Not Zero Values Only", false);
    nonZeroOnly.VisibleWhen([] { return TheHiddenModes().debugLevel >= 1; }).OnChange([this, &nonZeroOnly] {
        m_nonZeroOnly = nonZeroOnly.Value();
        m_worker.Wake();
    });
    Form& middle = form.Row();
    middle.Add("thisBoard", m_self);
    // The whole width of the page's rules, and so of the judgements between them, without scrolling sideways.
    const int rule = m_text->fontMetrics().horizontalAdvance(QString(kStatusPageRuleWidth + 1, '-'));
    const int margins = 2 * (m_text->frameWidth() + static_cast<int>(m_text->document()->documentMargin()));
    m_text->setMinimumSize(rule + margins + m_text->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 420);
    // The labels carry as many tabs as put their values in one column with stops ten characters apart.
    m_text->setTabStopDistance(m_text->fontMetrics().horizontalAdvance(QString(kTabStopCharacters, ' ')));
    middle.Add("status", m_text);

    Form& bottom = form.Row();
    m_noErrors = &bottom.Check("noErrors", "Do not show error again", !state.postOnError);
    m_noWarnings = &bottom.Check("noWarnings", "Do not show warning again", !state.postOnWarning);
    bottom.Button("blink", "Blink This Board Power Led For 15 sec", [this] {
        m_worker.Post([this, board = m_selection]() -> BoardWorker::Delivery {
            // The blinking light is the answer that the operator looks for.
            static_cast<void>(m_driver.Init().BlinkPowerLedCmd(board.line, board.board));
            return {};
        });
    });

    OkButton().SetText("Close");
    CancelButton().Show(false);
    m_worker.SetPeriod(kRefreshPeriod);
}

CStatusDlg::~CStatusDlg()
{
    m_worker.Stop();
    StatusAlarmState& state = m_driver.StatusState();
    // The check boxes take effect when the dialog closes.
    state.postOnError = !m_noErrors->Value();
    state.postOnWarning = !m_noWarnings->Value();
    state.dialogOpen = false;
}

void CStatusDlg::OnInitDialog()
{
    ShowTitle();
    m_worker.Start();
    m_worker.Wake();
}

void CStatusDlg::Select(BoardSelection board)
{
    board = ClampBoard(m_driver.Network().Config(), board);
    if (board == m_selection)
        return;
    m_selection = board;
    m_line = board.line;
    m_board = board.board;
    ShowTitle();
    m_text->SetText("");
    m_worker.Wake();
}

void CStatusDlg::ShowTitle()
{
    m_title->Set(StatusDialogTitle(m_driver.Network().Config(), m_selection));
}

void CStatusDlg::Show(const StatusRefresh& refresh)
{
    // An answer for a board that is no longer shown; the refresh for the new one is on its way.
    if (refresh.selection != m_selection || isMinimized())
        return;
    m_before->Show(refresh.before);
    m_after->Show(refresh.after);
    m_self->Show(refresh.self);
    m_text->SetAlarm(refresh.self != StatusLevel::Ok);
    m_text->SetText(ForScreen(refresh.text));
}
