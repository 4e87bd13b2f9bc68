#pragma once

#include "display/framework/display_window.h"
#include "display/framework/print_job.h"
#include "display/gather/gather_file.h"
#include "display/gather/gather_plot.h"
#include "model/record/velocity_function.h"
#include "numeric/moveout.h"

#include <atomic>
#include <memory>
#include <mutex>

class CInitInfo;
class LiveParams;

// A gather window: one trace of every shot, side by side and newest on the right, kept in the window's gather file so
// that a gather can span thousands of shots. The trace is a fixed channel's (a common offset gather) or, in brute
// stack mode, the moveout-corrected traces of each shot summed into the common midpoints that it covers. Only the
// traces on the screen or the page are read back.
class GatherWindow : public DisplayWindow {
public:
    GatherWindow(DisplayView& view, int window, LiveParams& params, const CInitInfo* system = nullptr);
    ~GatherWindow() override;

    void SetPrinterFactory(PrinterFactory factory) { m_printerFactory = std::move(factory); }

    // Any thread.
    int Number() const { return m_window; }
    std::int64_t TraceCount() const { return m_file->Count(); }
    std::optional<GatherTrace> Trace(std::int64_t index) const { return m_file->Read(index); }
    std::int64_t FirstShown() const;
    bool IsPrinting() const { return m_printJob.IsRunning(); }
    std::int64_t PrintedMark() const { return m_printed->load(); }

protected:
    int OnNewRecord(WindowMsg::NewRecord& message) override;
    int OnCommand(DisplayCommand& command) override;
    bool Paint(QPainter& painter, const QRect& rect) override;
    void OnStopping() override;

private:
    void OpenFile(const CParams& params, bool mayAsk);
    // Adds the shot's moveout-corrected traces to the midpoints behind the newest, in the file.
    void AddToStack(const CSeisData& record, const CParams& params);
    // The record's velocity for every sample, kept while the shots bring the same function.
    const std::vector<float>& StackVelocities(const CSeisData& record);
    void Scroll(DisplayCmd::ScrollTraces::To to);
    // Traces [first, end); a continuous print prints whole pages only, unless `everything`.
    void Print(const CParams& params, std::int64_t first, std::int64_t end, bool continuous, bool everything);
    void PrintContinuously(const CParams& params, bool everything);

    const int m_window;
    LiveParams& m_params;
    const CInitInfo* m_system;
    PrinterFactory m_printerFactory;
    std::shared_ptr<GatherFile> m_file = std::make_shared<GatherFile>();
    CPlotGather m_screen;
    bool m_opened = false;
    int m_equalisationDb = 0;
    int m_stacked = 0; // positions behind the newest that later shots still add to
    // The velocity function of the last shots, and each stacked position's moveout of its source trace with it: the
    // function, the streamer's offsets and the record length seldom change, so that most shots only fetch and add.
    struct PlannedMoveout {
        int source = -1;
        MoveoutTrace geometry;
        MoveoutPlan plan;
    };
    struct StackMoveout {
        VelocityFunction function{};
        int samples = -1, intervalNs = 0;
        std::vector<float> velocities;
        std::vector<PlannedMoveout> byPosition; // by the position behind the newest
    } m_moveout;
    int m_capacity = 1;
    PrintJob m_printJob;
    std::shared_ptr<std::atomic<std::int64_t>> m_printed = std::make_shared<std::atomic<std::int64_t>>(0);
    std::shared_ptr<std::atomic<int>> m_pageCapacity = std::make_shared<std::atomic<int>>(1);

    mutable std::mutex m_publicLock;
    std::int64_t m_firstShown = 0;
    bool m_hold = false; // the observer has scrolled back: new traces leave the view where it is
};
