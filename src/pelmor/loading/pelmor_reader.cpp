#include "pelmor/loading/pelmor_reader.h"

#include "platform/file.h"
#include "platform/text.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>

namespace {

constexpr std::chrono::milliseconds kFirstPause = 200ms;
constexpr std::chrono::milliseconds kPauseStopsGrowing = 100s;

std::nullopt_t Report(const char* message)
{
    std::puts(message);
    std::fflush(stdout);
    return std::nullopt;
}

std::optional<std::string> FetchFile(const std::string& name)
{
    auto text = ReadTextFile(name);
    return text ? text : Report("Unable to open file");
}

std::optional<std::string> FetchUrl(const std::string& name, bool first, std::stop_token stop)
{
    const QUrl url(QString::fromStdString(name), QUrl::StrictMode);
    QEventLoop loop;
    QNetworkAccessManager network;
    if (!url.isValid() || !network.supportedSchemes().contains(url.scheme()))
        return Report("Invalid URL");

    QNetworkReply* reply = network.get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    const std::stop_callback onStop(stop,
                                    [&] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    loop.exec();

    if (stop.stop_requested())
        return std::nullopt;
    if (reply->error() == QNetworkReply::NoError)
        return reply->readAll().toStdString();
    const bool brokeOff = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) == 200;
    return Report(brokeOff && first ? "Unable to open URL/file" : "Unable to open URL");
}

} // namespace

PelmorReader::PelmorReader(LocationKind location, std::string locationName, Options options)
    : m_location(location), m_locationName(std::move(locationName)), m_options(std::move(options))
{}

void PelmorReader::Start()
{
    if (!m_thread.joinable() && !m_locationName.empty())
        m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

bool PelmorReader::IsReady() const
{
    const std::lock_guard lock(m_mutex);
    return m_ready;
}

int PelmorReader::RecordsRead() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_records.size());
}

Record PelmorReader::RecordAt(int index) const
{
    const std::lock_guard lock(m_mutex);
    return m_records.at(index);
}

std::string PelmorReader::Description(std::size_t column) const
{
    const std::lock_guard lock(m_mutex);
    return column < m_descriptions.size() ? m_descriptions[column] : "";
}

void PelmorReader::Run(std::stop_token stop)
{
    std::chrono::milliseconds pause = kFirstPause;
    do {
        const Outcome outcome = Read(stop);
        {
            const std::lock_guard lock(m_mutex);
            m_ready = !m_descriptions.empty();
        }
        if (outcome == Outcome::Failed)
            return;
        if (outcome == Outcome::Record)
            pause = m_options.pauseAfterRecord;
        else if (pause < kPauseStopsGrowing)
            pause = std::chrono::duration_cast<std::chrono::milliseconds>(pause * m_options.pauseGrowth);
    } while (Clock::Sleep(pause, stop));
}

// Reads at most one record.
PelmorReader::Outcome PelmorReader::Read(std::stop_token stop)
{
    if (m_closed && !Open(stop))
        return Outcome::Failed;
    const auto line = NextLine();
    m_closed = !line;
    if (!line)
        return Outcome::NothingNew;
    return ReadRecord(*line) ? Outcome::Record : Outcome::Failed;
}

// Takes the source as it is now and passes over what was read before.
bool PelmorReader::Open(std::stop_token stop)
{
    const bool first = m_descriptions.empty();
    auto source = m_location == LocationKind::L_URL ? FetchUrl(m_locationName, first, stop) : FetchFile(m_locationName);
    if (!source) {
        if (!first && !stop.stop_requested())
            Report("Error reading file/URL");
        return false;
    }
    m_source = std::move(*source);
    m_unread = m_source;

    const auto countLine = NextLine(), nameLine = NextLine();
    for (std::size_t i = 0; i < m_records.size(); ++i)
        NextLine();
    return !first || !nameLine || ReadHeader(*countLine, *nameLine);
}

// A last line without its line feed is still being written, and so is not there yet.
std::optional<std::string_view> PelmorReader::NextLine()
{
    const std::size_t end = m_unread.find('\n');
    if (end == m_unread.npos)
        return std::nullopt;
    return std::exchange(m_unread, m_unread.substr(end + 1)).substr(0, end);
}

bool PelmorReader::ReadHeader(std::string_view countLine, std::string_view nameLine)
{
    const auto counts = Tokens(countLine), names = Tokens(nameLine);
    const int columns = counts.empty() ? 0 : ParseNumber<int>(counts.front()).value_or(0);
    if (columns < 1 || columns > std::ssize(names)) {
        Report("File format error");
        return false;
    }
    const std::lock_guard lock(m_mutex);
    m_descriptions.assign(names.begin(), names.begin() + columns);
    return true;
}

bool PelmorReader::ReadRecord(std::string_view line)
{
    std::vector<double> record;
    for (const std::string_view item : Tokens(line)) {
        const auto value = ParseNumber<double>(item);
        if (!value || record.size() == m_descriptions.size())
            break;
        record.push_back(*value);
    }
    if (record.size() < m_descriptions.size() || !m_options.isSound(record)) {
        Report("File format error");
        return false;
    }
    const std::lock_guard lock(m_mutex);
    m_records.push_back(std::move(record));
    return true;
}
