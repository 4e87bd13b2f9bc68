#include "dialogs/network/net_stat_dlg.h"

#include "network/slave_driver.h"
#include "network/status/status_report.h"

#include <QFontDatabase>
#include <QLabel>

CNetStatDlg::CNetStatDlg(CSlaveDriver& driver, QWidget* parent)
    : CZovDialog("Ethernet Statistics ", parent), m_driver(driver), m_worker(*this, "ethernet statistics", [this] {
          const bool got = m_driver.Status().GetEthernetPacketStatistic();
          return got ? BoardWorker::Delivery([this] { ShowStatistics(); }) : BoardWorker::Delivery();
      })
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    Form& form = Body();
    Form& top = form.Row();
    top.Button("previous", "<<", [this] { Select(PreviousBoard(m_driver.Network().Config(), m_selection)); });
    m_title = &top.Label("title", "").Centered();
    top.Button("next", ">>", [this] { Select(NextBoard(m_driver.Network().Config(), m_selection)); });

    Form& refresh = form.Row();
    refresh.Button("refreshNow", "Refresh Now", [this] { m_worker.Wake(); });
    m_auto = &refresh.Check("autoRefresh", "Auto Refresh in ms", false).OnChange([this] { TakeAutoRefresh(); });
    m_interval = &refresh.Number("interval", "", kDefaultIntervalMs).Range(0, 99'999'999).OnChange([this] {
        TakeAutoRefresh();
    });

    Form& ports = form.Row();
    for (int port = 0; port < 2; ++port) {
        const std::string name = fmt::sprintf("ethernet%d", port + 1);
        m_ports[port] = &ports.Group(fmt::sprintf("Ethernet%d", port + 1)).Label(name, "");
        auto* label = static_cast<QLabel*>(m_ports[port]->Widget());
        label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 34);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    OkButton().SetText("Close");
    CancelButton().Show(false);
}

CNetStatDlg::~CNetStatDlg()
{
    m_worker.Stop();
}

void CNetStatDlg::OnInitDialog()
{
    Select(m_selection);
    ShowStatistics();
    m_worker.Start();
    m_worker.Wake();
}

void CNetStatDlg::Select(BoardSelection board)
{
    m_selection = ClampBoard(m_driver.Network().Config(), board);
    m_title->Set(BoardLabel(m_driver.Network().Config(), m_selection));
    ShowStatistics();
    m_worker.Wake();
}

void CNetStatDlg::TakeAutoRefresh()
{
    // A bad interval leaves the one before in force.
    const bool on = m_auto->Value();
    m_worker.SetPeriod(on ? std::optional<Clock::duration>(std::chrono::milliseconds(m_interval->Value()))
                          : std::nullopt);
    if (on)
        m_worker.Wake();
}

void CNetStatDlg::ShowStatistics()
{
    const PacketStatistics statistics = m_driver.Status().Records().Statistics(m_selection.line, m_selection.board);
    for (int port = 0; port < 2; ++port) {
        std::string text;
        for (const std::string& line : FormatPortStatistics(statistics[port]))
            text += line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        m_ports[port]->Set(text);
    }
}
