#pragma once

#include "diagnostics/bounce_test/bounce_plot.h"
#include "diagnostics/bounce_test/bounce_stat_dlg.h"
#include "display/framework/display_window.h"
#include "platform/mailbox.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The bounce test's window: each test record that the acquisition routes here is fitted by the geophone test plot
// and drawn. The window holds the record it fits by the notice's hold alone, so the previous record goes back to the
// pool as the next one comes. A record that cannot be fitted is still answered, so the test loop that waits for it
// goes on. The plot lives on the window's thread; other threads reach it through Visit, by the window's mailbox.
class BounceTestWindow : public DisplayWindow {
public:
    struct Links {
        int channels = 0; // the system's
        BouncePlotOptions options;
        std::string fitLine;
        // Window thread, after every record, fitted or not.
        std::function<void()> processed;
        // Window thread, after a record that changed the results: the plot writes its file here.
        std::function<void(const CPlotLineRudTest&)> recorded;
        // Window thread, the fit's progress in percent; false stops the fit.
        std::function<bool(int percent)> proceed;
    };
    BounceTestWindow(DisplayView& view, Links links);
    ~BounceTestWindow() override;

    // Any thread: runs `visit` on the window's thread and waits for it. False once the window has stopped.
    bool Visit(const std::function<void(CPlotLineRudTest&)>& visit);
    // Any thread: the window has taken a record and has results to show.
    bool HasResults() const { return m_hasResults.load(); }
    // The survey-log lines of the report; none before the first result.
    std::vector<std::string> ReportLines();

protected:
    int OnNewRecord(WindowMsg::NewRecord& message) override;
    int OnCommand(DisplayCommand& command) override;
    bool Paint(QPainter& painter, const QRect& rect) override;
    void OpenOwnMailboxes() override;
    void CloseOwnMailboxes() override;

private:
    struct PlotVisit {
        std::function<void(CPlotLineRudTest&)> visit;
    };

    Links m_links;
    CPlotLineRudTest m_plot;
    RecordHold m_record;
    Mailbox<PlotVisit> m_visits;
    std::atomic<bool> m_hasResults = false;
};

// The statistics dialog's view of the window's plot, reached through the window's mailbox.
class BounceWindowStats final : public BounceStatSource {
public:
    explicit BounceWindowStats(BounceTestWindow& window) : m_window(window) {}

    std::vector<BounceStatRow> Rows() override;
    void SortRows(int key, int counter) override;
    bool WriteReport(std::ostream& out) override;

private:
    BounceTestWindow& m_window;
};

// The file of the latest record's results, rewritten after every record, in the folder of the interactive tests. The
// name is made on the first write of a run and kept in `stored`. False when it could not be written.
bool WriteGeophoneCsv(const CPlotLineRudTest& plot, std::string& stored);
