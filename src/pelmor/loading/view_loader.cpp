#include "pelmor/loading/view_loader.h"

namespace {

// How soon the first record is looked for once the source is being opened.
constexpr std::chrono::milliseconds kOpeningPause = 20ms;

} // namespace

ViewLoader::ViewLoader(LocationKind location, std::string locationName, Options options)
    : m_options(std::move(options)), m_reader(location, std::move(locationName), m_options.reader)
{
    m_timer.callOnTimeout([this] { Cycle(); });
}

void ViewLoader::SetState(State state)
{
    m_state = state;
    if (!m_timer.isActive()) {
        m_reader.Start();
        Schedule(kOpeningPause);
    }
}

Record ViewLoader::RecordAt(int index) const
{
    return index >= 0 && index <= m_current ? m_reader.RecordAt(index) : Record();
}

double ViewLoader::Data(std::size_t column, int record) const
{
    const Record values = RecordAt(record);
    return column < values.size() ? values[column] : 0;
}

void ViewLoader::Cycle()
{
    if (!m_reader.IsReady())
        return Schedule(m_options.cyclePause);

    if (m_state == State::BACKWARD)
        Prev();
    else if (m_state != State::STOPPED)
        Next();
    if (m_state != State::RUNNING)
        m_state = State::STOPPED;
    Schedule(m_options.cyclePause + (m_state == State::STOPPED ? m_options.stoppedPause : 0ms));
}

void ViewLoader::Schedule(std::chrono::milliseconds pause)
{
    m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(Clock::Real(pause)));
}

// A running view waits on the last record for the next; a single step beyond it shows nothing, and then starts over.
void ViewLoader::Next()
{
    if (m_current + 1 < RecordsRead())
        Show(m_current + 1);
    else if (m_state != State::RUNNING)
        Show(-1);
}

void ViewLoader::Prev()
{
    Show((m_current > 0 ? m_current : RecordsRead()) - 1);
}

void ViewLoader::Show(int record)
{
    m_current = record;
    m_observer();
}
