// The FILE line: loads a test record and describes it in the long report.

#include "core/operator/messages.h"
#include "diagnostics/instrument/analysis/analysis_words.h"
#include "diagnostics/instrument/analysis/test_analysis.h"
#include "model/config/init_info.h"
#include "network/acquisition/delivery/window_mailboxes.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "storage/formats/record_files.h"
#include "storage/media/media_manager.h"
#include "storage/media/tape_drive_set.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

std::string_view DiskExtension(FileType type)
{
    switch (type) {
    case FileType::SegD: return ".SGD";
    case FileType::SegY: return ".SGY";
    default: return ".DAT";
    }
}

// A record's number is written in digits alone, and leaves room for its companion's, 500 above it.
std::optional<int> FileNumber(std::string_view word)
{
    constexpr int kHighest = std::numeric_limits<int>::max() - 500;
    int number = 0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, number);
    if (word.empty() || word.front() < '0' || word.front() > '9' || error != std::errc() || stop != end ||
        number > kHighest)
        return std::nullopt;
    return number;
}

} // namespace

void CTestAnalysis::ReleaseRecords()
{
    m_record.Release();
    m_fftRecord.Release();
    m_spectrum.clear();
    m_bSpectraValid = false;
    m_spectraChannels.reset();
    m_bFftDone = false;
    m_nTraces = 0;
}

bool CTestAnalysis::OnFile(std::string_view line)
{
    Echo(line);
    WriteReportLine("\n");
    WriteReportLine(line);
    const ScriptWords words(line);
    const std::optional<int> number = FileNumber(words.Word(1));
    if (!number) {
        ReleaseRecords();
        LogLine(fmt::sprintf("*** INVALID FILE NUMBER %s IN ANALYSIS SCRIPT FILE\n", words.Word(1)));
        return false;
    }
    const int fileNumber = *number;

    // A FILE line without a TEST line since the last one, and 500 above it, reads the record that the second test
    // system drove.
    m_bPairedRecord = !m_bNewTest && fileNumber == m_nLastFileNumber + 500;
    // Whatever this line reads, nothing of the previous record may pass for it.
    ReleaseRecords();
    m_nLastFileNumber = fileNumber;
    if (!LoadRecord(fileNumber)) {
        ReleaseRecords();
        return false;
    }
    return true;
}

bool CTestAnalysis::LoadRecord(int fileNumber)
{
    m_record = m_services.pool.AllocateDataElement(InUse::kTestDriver);
    if (!m_record) {
        LogLine("*** CANNOT FIND EMPTY DATA ELEMENT FOR TEST DATA\n");
        return false;
    }
    CSeisData& record = *m_record;
    record.m_fileType = m_params.m_fileType;
    record.m_SegY.headersFollow = true;
    record.m_SegY.readPosition = kSegYFirstRecordOffset;
    record.m_SegY.reelName = std::to_string(fileNumber);

    bool fromTape = m_bReadFromTape;
    if (fromTape && !ReadFromTape(record, fileNumber)) {
        // A record that is there but not the one expected is no reason to leave the tape.
        if (m_bReadFromTape || !m_bReadFromDisk)
            return false;
        fromTape = false;
    }
    if (!fromTape) {
        if (!m_bReadFromDisk)
            return false;
        const std::string path = fmt::sprintf("%s\\TestResults\\%d%s", m_services.paramsFolder, fileNumber,
                                              DiskExtension(m_params.m_fileType));
        const IoStatus status = ReadFromDisk(record, path, {.defaultScale = m_fGainScale});
        if (status != kIoOk) {
            LogLine(fmt::sprintf("*** ERROR WHILE READING %s    %x FROM DISK\n", path, static_cast<unsigned>(status)));
            return false;
        }
        record.SetDataState(DataState::ReadFromDisk);
    }
    // Each window takes the record in before the next is read, and so holds only the one that it shows: records
    // queued for a busy window would keep their elements from the analysis.
    if (m_services.windows) {
        m_services.windows->Send(WindowKind::Shot, m_services.pool, m_record.Index(), fileNumber);
        m_services.windows->Send(WindowKind::Spectral, m_services.pool, m_record.Index(), fileNumber);
    }

    const std::tm stamp = record.GetLocalTime();
    const std::string date = FormatTime("%b/%d/%y", stamp), time = FormatTime("%H:%M:%S", stamp);
    WriteLong(fmt::sprintf("File Date: %s   Time: %s\n", date, time));
    WriteLong(fmt::sprintf("# FILE_TIME %s %s\n", date, time));

    m_fSampleIntervalUs = static_cast<float>(record.GetSampleIntervalNs() / 1000);
    m_nSamples = record.m_nSamples;
    m_nFftLength = record.GetFftLength(m_nSamples);
    if (m_nFftLength < 1 || m_fSampleIntervalUs <= 0) {
        LogLine("*** INVALID RECORD LENGTH IN ANALYSIS FILE\n");
        return false;
    }
    if (m_nFftLength == 3072 || m_nFftLength == 6144 || m_nFftLength == 12288 || m_nFftLength == 24576)
        m_nFftLength = m_nFftLength / 3 * 2;
    m_fFrequencyStep = 1'000'000.0f / (static_cast<float>(m_nFftLength) * m_fSampleIntervalUs);
    m_fNyquist = static_cast<float>(m_nFftLength) * m_fFrequencyStep / 2;

    WriteLong(fmt::sprintf("Sampling Rate: %6.0f usec   Record Length: %6.3f sec   Delay: %4d msec\n",
                           m_fSampleIntervalUs, m_nSamples * m_fSampleIntervalUs / 1'000'000, record.m_nDelayMs));
    WriteLong(fmt::sprintf("Preamp Gain: %d dB     Acquisition Filters: %s  %s\n", m_nPreampGainDb,
                           record.m_Filters[0].GetText(), record.m_Filters[1].GetText()));
    m_bNewTest = false;
    m_nTraces = record.m_nChannels;
    return BuildGroups();
}

bool CTestAnalysis::CloseTape()
{
    TapeDriveSet& tapes = *m_services.tapes;
    const bool dual = tapes.IsDualMode();
    CTapeDrive* first = tapes.CurrentDrive();
    CTapeDrive* second = dual ? tapes.DualDrive() : nullptr;
    auto ready = [](CTapeDrive* drive) {
        const auto giveUp = Clock::Now() + std::chrono::milliseconds(60000);
        while (drive && !drive->CheckReady()) {
            if (Clock::Now() > giveUp)
                return false;
            Clock::Sleep(std::chrono::milliseconds(500));
        }
        return drive != nullptr;
    };
    if (!ready(first) || (dual && !ready(second))) {
        const std::string_view why =
            dual ? "UNABLE TO REWIND TAPE - DUAL TAPE DRIVE NOT READY" : "UNABLE TO REWIND TAPE - TAPE DRIVE NOT READY";
        SendMessageBox(fmt::sprintf("TEST ABORTED: %s", why));
        LogLine(fmt::sprintf("*** AUTO TEST ABORTED: %s\n", why));
        return false;
    }

    // The marks that end the data: after them a reader finds no further record.
    Status("Writing the second file mark, please wait...");
    IoStatus marks = first->WriteEndOfDataMarks();
    if (second)
        marks |= second->WriteEndOfDataMarks();
    if (marks != kIoOk) {
        SendMessageBox("WARNING: UNABLE TO WRITE THE SECOND FILE MARK");
        LogLine("*** WARNING: UNABLE TO WRITE THE SECOND FILE MARK\n");
    }
    Status(dual ? "Rewinding dual tape, please wait..." : "Rewinding tape, please wait...");
    IoStatus rewind = tapes.RewindTape();
    if (dual)
        rewind |= tapes.RewindDualTape();
    if (rewind != kIoOk) {
        const std::string_view why = dual ? "UNABLE TO REWIND DUAL TAPE" : "UNABLE TO REWIND TAPE";
        SendMessageBox(fmt::sprintf("TEST ABORTED: %s", why));
        LogLine(fmt::sprintf("*** AUTO TEST ABORTED: %s\n", why));
        return false;
    }
    return true;
}

bool CTestAnalysis::ReadFromTape(CSeisData& record, int fileNumber)
{
    Status(fmt::sprintf("Reading File %d...", fileNumber));
    const IoStatus status = m_services.tapes->ReadTapeFileRelative(record, 0, {.defaultScale = m_fGainScale});
    if (status != kIoOk) {
        LogLine(
            fmt::sprintf("*** ERROR WHILE READING %d    %x FROM TAPE\n", fileNumber, static_cast<unsigned>(status)));
        Status("Tape Error: Ejecting Tape, Please Wait...");
        m_services.tapes->EjectTapes(false);
        // The rest of the run reads from disk, where the records are too when the run saved them there.
        m_bReadFromTape = false;
        if (m_bReadFromDisk) {
            Status(fmt::sprintf("Reading File %d from Disk...", fileNumber));
            LogLine("!!! READING TEST DATA FROM DISK\n");
        }
        return false;
    }
    record.SetDataState(DataState::ReadFromTape);
    if (record.m_nFileNumber != fileNumber) {
        LogLine(fmt::sprintf("READ TAPE FILE %d WHEN EXPECTING %d\n", record.m_nFileNumber, fileNumber));
        return false;
    }
    return true;
}

bool CTestAnalysis::BuildGroups()
{
    m_groupTrace.clear();
    m_groupBoard.clear();
    const CSeisData& record = *m_record;
    const CInitInfo& system = m_services.system;

    // Each channel is judged once: traces that share a channel number would stand for one channel of the record.
    std::bitset<kMaxChannels> seen;
    for (int trace = 0; trace < m_nTraces; ++trace) {
        const int channel = record.GetChannelNumber(trace);
        if (channel < 1 || channel > kMaxChannels)
            continue;
        if (seen[static_cast<std::size_t>(channel - 1)]) {
            LogLine(fmt::sprintf("*** CHANNEL %d RECORDED TWICE IN THE TEST RECORD\n", channel));
            return false;
        }
        seen.set(static_cast<std::size_t>(channel - 1));
    }

    auto take = [&](int channel, int boardOnLine) {
        if (IsExcluded(channel))
            return;
        if (const int trace = record.FindTrace(channel); trace >= 0) {
            m_groupTrace.push_back(trace);
            m_groupBoard.push_back(boardOnLine);
        }
    };

    if (m_driver.IsReanalysis()) {
        // The records do not tell the layout: one line of boards of eight channels, as many as hold every trace.
        const int boards = (m_nTraces + 7) / 8;
        for (int board = 0; board < boards; ++board)
            for (int k = 0; k < 8; ++k)
                take(board * 8 + k + 1, board);
        return true;
    }
    int systemBoard = 0, systemChannel = 0;
    for (int line = 0; line < system.GetNumLines(); ++line)
        for (int board = 0; board < system.GetNumBoardsOnLine(line); ++board, ++systemBoard)
            for (int k = 0; k < system.GetBoardChannelCount(systemBoard); ++k)
                take(system.GetPositionOfBoardChannel(++systemChannel), board);
    return true;
}
