#pragma once

#include "pelmor/common_settings.h"
#include "platform/clock.h"

#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

using Record = std::span<const double>;

// Follows one result file or URL on a thread of its own: a count line, a line of column names, then a record per line.
// While the source has nothing new, the pauses between looks grow. What goes wrong is a line on standard output and
// ends the reading; the records read so far stay.
class PelmorReader {
public:
    struct Options {
        std::chrono::milliseconds pauseAfterRecord;
        double pauseGrowth;
        // Whether the counts that a record states fit its length.
        std::function<bool(Record)> isSound;
    };

    PelmorReader(LocationKind location, std::string locationName, Options options);

    // Only the first call counts.
    void Start();
    // The header is there, and so is the first record if the source had one.
    bool IsReady() const;
    int RecordsRead() const;
    // Stays valid for the reader's life.
    Record RecordAt(int index) const;
    std::string Description(std::size_t column) const;

private:
    enum class Outcome { Record, NothingNew, Failed };

    void Run(std::stop_token stop);
    Outcome Read(std::stop_token stop);
    bool Open(std::stop_token stop);
    std::optional<std::string_view> NextLine();
    bool ReadHeader(std::string_view countLine, std::string_view nameLine);
    bool ReadRecord(std::string_view line);

    const LocationKind m_location;
    const std::string m_locationName;
    const Options m_options;

    std::string m_source;
    std::string_view m_unread;
    bool m_closed = true;

    mutable std::mutex m_mutex;
    std::vector<std::string> m_descriptions;
    std::deque<std::vector<double>> m_records;
    bool m_ready = false;

    std::jthread m_thread;
};
