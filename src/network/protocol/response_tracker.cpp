#include "network/protocol/response_tracker.h"

#include "network/protocol/line_network.h"

using std::chrono::milliseconds;

namespace {

constexpr milliseconds kWaitSlice = 200ms;

} // namespace

void ResponseTracker::Reset()
{
    const std::scoped_lock lock(m_mutex);
    m_expected.clear();
    m_counted.clear();
    Begin(0, {});
    m_waiting = false;
}

void ResponseTracker::LineUnreached(int line)
{
    Reset();
    const std::scoped_lock lock(m_mutex);
    for (int board = 0; board < m_network.BoardsOn(line); ++board)
        m_expected.try_emplace({line, board});
}

// Starts waiting for those of m_expected that have not answered.
void ResponseTracker::Begin(std::uint32_t sequence, milliseconds timeout)
{
    m_sequence = sequence;
    m_timeout = timeout;
    m_iTotalResponseReceived =
        static_cast<int>(std::ranges::count_if(m_expected, [](const auto& slot) { return slot.second.has_value(); }));
    m_waiting = m_iTotalResponseReceived < std::ssize(m_expected);
    m_hWaitingForResponse.Reset();
}

void ResponseTracker::ExpectOne(int line, int board, std::uint32_t sequence, Timeout timeout)
{
    const NetworkTuningParams tuning = m_network.Tuning();
    const milliseconds travel =
        milliseconds(tuning.m_nRoutingDelayInMSec) * (board + 1) + milliseconds(tuning.m_nLineDelayInMSec);

    const std::scoped_lock lock(m_mutex);
    m_expected = {{{line, board}, std::nullopt}};
    m_counted.clear();
    Begin(sequence, timeout.value_or(DeliveryTime(tuning) + travel));
}

milliseconds ResponseTracker::AllBoardsTimeout() const
{
    const NetworkTuningParams tuning = m_network.Tuning();
    return milliseconds(tuning.m_nLineDelayInMSec) * m_network.LinesInUse() +
           milliseconds(tuning.m_nRoutingDelayInMSec) * m_network.MaxBoardsPerLine() + DeliveryTime(tuning);
}

void ResponseTracker::ExpectLineGroup(std::uint32_t sequence, Timeout timeout, int first, int step, Answers answers)
{
    const milliseconds budget = timeout.value_or(AllBoardsTimeout());
    const std::scoped_lock lock(m_mutex);
    if (answers == Answers::Forget) {
        m_expected.clear();
        m_counted.clear();
    }
    for (int line = first; line < m_network.LinesInUse(); line += step)
        for (int board = 0; board < m_network.BoardsOn(line); ++board)
            m_expected.try_emplace({line, board});
    Begin(sequence, budget);
}

bool ResponseTracker::OnResponse(int line, int board, std::uint32_t sequence, ByteSpan data, VqVersion version)
{
    const LayerLog& log = m_network.Log();
    const std::scoped_lock lock(m_mutex);
    const auto slot = m_expected.find({line, board});
    if (!m_waiting || slot == m_expected.end())
        return false;
    if (sequence != m_sequence) {
        log.Error("*** CheckForValidResponse:  Sequence ID=%u    Bad Response Sequence ID From iSegmentNdx=%d  "
                  "iQuarvelNdx=%d\r\n",
                  sequence, line, board);
        return false;
    }
    if (data.size() > VQ_MAX_DATA_SIZE) {
        log.Error(
            "*** CheckForValidResponse:   Sequence ID=%u   Bad Response Length From iSegmentNdx=%d  iQuarvelNdx=%d\r\n",
            sequence, line, board);
        return false;
    }
    if (slot->second) {
        log.Error("*** CheckForValidResponse: Sequence ID=%u  iSegmentNdx=%d  iQuarvelNdx=%d  "
                  "m_iTotalResponseReceived=%d  already received this command\r\n",
                  sequence, line, board, m_iTotalResponseReceived);
        return false;
    }

    slot->second = Response{{data.begin(), data.end()}, version};
    if (++m_iTotalResponseReceived < std::ssize(m_expected)) {
        log.Extended("CheckForValidResponse: Sequence ID=%u  iSegmentNdx=%d  iQuarvelNdx=%d  "
                     "m_iTotalResponseReceived=%d   we have more response to receive\r\n",
                     sequence, line, board, m_iTotalResponseReceived);
        return true;
    }
    log.Extended("CheckForValidResponse: Sequence ID=%u  Succeed on iSegmentNdx=%d  iQuarvelNdx=%d  "
                 "m_iTotalResponseReceived=%d   we got all the response needed\r\n",
                 sequence, line, board, m_iTotalResponseReceived);
    m_hWaitingForResponse.Set();
    return true;
}

bool ResponseTracker::CheckForValidResponse()
{
    if (m_network.IsNoBoardsMode()) {
        Reset();
        return true;
    }
    std::unique_lock lock(m_mutex);
    if (!m_waiting)
        return true;
    const milliseconds timeout = m_timeout;
    lock.unlock();
    const bool abandoned = !WaitWhileAnswersArrive(timeout);
    lock.lock();

    m_waiting = false;
    if (abandoned)
        return false;
    const bool complete = m_iTotalResponseReceived == std::ssize(m_expected);
    const LayerLog& log = m_network.Log();
    if (complete)
        log.Extended("CheckForValidResponse:  m_hWaitingForResponse signaled\r\n");
    MarkBoards(complete);
    if (complete)
        log.Extended("CheckForValidResponse:  Succeed got All the responses\r\n");
    else
        log.Error("*** CheckForValidResponse:  Failed PC did not get all the responses\r\n");
    return complete;
}

// False when the wait was abandoned.
bool ResponseTracker::WaitWhileAnswersArrive(milliseconds timeout)
{
    int seen = ReceivedCount();
    for (int quiet = 0; quiet < timeout / kWaitSlice;) {
        if (m_hWaitingForResponse.Wait(kWaitSlice))
            return true;
        if (m_network.IsAbandoned())
            return false;
        const int received = ReceivedCount();
        quiet = std::exchange(seen, received) == received ? quiet + 1 : 1;
    }
    m_hWaitingForResponse.Wait(timeout % kWaitSlice);
    return true;
}

int ResponseTracker::ReceivedCount() const
{
    const std::scoped_lock lock(m_mutex);
    return m_iTotalResponseReceived;
}

// After a failure the answered flags name exactly the boards that were missing.
void ResponseTracker::MarkBoards(bool complete)
{
    if (!complete) {
        m_network.ForEachBoard([&](int line, int board) {
            if (!m_expected.contains({line, board}))
                m_network.SetAnswered(line, board, true);
        });
    }
    for (const auto& [key, response] : m_expected) {
        const auto [line, board] = key;
        m_network.SetAnswered(line, board, response.has_value());
        if (response) {
            if (m_counted.insert(key).second)
                m_network.CountAnswer(line, board);
        } else {
            m_network.Log().Error(
                "*** CheckForValidResponse:  PC did not get response from Quarvel %d at Segment %d after %.1f s\r\n",
                board + 1, line + 1, std::chrono::duration<double>(m_timeout).count());
        }
    }
}

std::optional<Response> ResponseTracker::GetResponse(int line, int board) const
{
    const std::scoped_lock lock(m_mutex);
    const auto slot = m_expected.find({line, board});
    if (slot == m_expected.end() || m_iTotalResponseReceived < std::ssize(m_expected))
        return std::nullopt;
    return slot->second;
}

std::vector<std::pair<int, int>> ResponseTracker::Silent() const
{
    const std::scoped_lock lock(m_mutex);
    std::vector<BoardKey> silent;
    for (const auto& [key, response] : m_expected)
        if (!response)
            silent.push_back(key);
    return silent;
}

bool ResponseTracker::ExpectsNothing() const
{
    const std::scoped_lock lock(m_mutex);
    return m_expected.empty();
}
