#pragma once

#include "pelmor/loading/pelmor_reader.h"

#include <QTimer>

// The data source of one view: the records read so far, and which of them the view shows. It steps through them on the
// GUI thread, so the graphs need no lock; only the reading has a thread.
class ViewLoader {
public:
    enum class State { RUNNING, STOPPED, FORWARD, BACKWARD };

    struct Options {
        PelmorReader::Options reader;
        std::chrono::milliseconds stoppedPause;
        std::chrono::milliseconds cyclePause;
    };

    ViewLoader(LocationKind location, std::string locationName, Options options);

    // Called after each change of the current record.
    void SetObserver(std::function<void()> observer) { m_observer = std::move(observer); }

    State GetState() const { return m_state; }
    // The first call opens the source.
    void SetState(State state);

    int RecordsRead() const { return m_reader.RecordsRead(); }
    // -1 when the view shows nothing.
    int Current() const { return m_current; }
    // Empty beyond the current record.
    Record RecordAt(int index) const;
    // 0 for what the source does not have, or the view may not see yet.
    double Data(std::size_t column, int record) const;
    std::string Description(std::size_t column) const { return m_reader.Description(column); }

private:
    void Cycle();
    void Schedule(std::chrono::milliseconds pause);
    void Next();
    void Prev();
    void Show(int record);

    const Options m_options;
    PelmorReader m_reader;
    QTimer m_timer;
    std::function<void()> m_observer = [] {};
    State m_state = State::STOPPED;
    int m_current = -1;
};
