#include "dialogs/acquisition/acq_timing_dlg.h"

#include "dialogs/acquisition/record_length_rules.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "widgets/message_dialog.h"

#include <cmath>
#include <fmt/printf.h>

namespace {

constexpr int kIntervalButtons = 11;
constexpr int kMinimumSamples = 256;
constexpr double kLatestDelaySec = 100;
constexpr double kMegabyte = 1048576;

} // namespace

int CPQAcqTimingDlg::SampleLimit(const CParams& params, const CInitInfo& system)
{
    const bool correlating = params.IsCorrelating();
    const bool preview = params.m_nClateMode == StackMode::BeforeCorrelation && params.m_bSendPreviewData;
    int limit = !correlating || preview ? system.m_nBaseLen : system.m_nMaxAcqLen;
    if (params.m_fileType != FileType::Seg2)
        limit = std::min(limit, kMaxSegDySamples);
    if (correlating)
        limit = std::min(limit, kMaxCorrelatedSamples);
    return limit;
}

CPQAcqTimingDlg::CPQAcqTimingDlg(CParams& params, const CInitInfo& system, QWidget* parent)
    : CZovDialog("Acquisition Timing Parameters", parent), m_params(params),
      m_liveChannels(system.GetTotalChannels() - params.m_NumDeadChanls), m_sampleLimit(SampleLimit(params, system))
{
    Form& form = Body();
    std::vector<Choice> intervals;
    for (int i = 0; i < kIntervalButtons; ++i)
        intervals.emplace_back(IntervalText(i));
    m_rate = &form.Group("Sample Interval").Radios("interval", params.m_nSRateNdx, intervals, 2);
    for (int i = 0; i < kIntervalButtons; ++i)
        m_rate->Button(i)->setVisible(i < std::ssize(params.m_SampleIntervals));

    Form& lengths = form.Group("Lengths");
    m_record = &lengths
                    .Number("recordLength", IsCorrelating() ? "Listen (Record) Length" : "Record Length",
                            params.GetRecordLengthSec())
                    .Format("%g")
                    .Unit("Sec");
    m_sweep = &lengths.Number("sweepLength", "Sweep (Pilot) Length", params.GetPilotLengthSec())
                   .Format("%g")
                   .Unit("Sec")
                   .VisibleWhen([this] { return IsCorrelating(); });
    m_delay = &lengths.Number("delay", "Delay", params.m_nDelay / 1000.0).Format("%g").Unit("Sec");
    form.Label("information", "").Shows([this] { return InformationText(); });

    OnCheck([this] { return CheckLengths(); });
    OnCheck([this] { return CheckDelay(); });
    OnCheck([this] { return CheckFormat(); });
    OnStore([this] { Store(); });
}

bool CPQAcqTimingDlg::IsCorrelating() const
{
    return m_params.IsCorrelating();
}

double CPQAcqTimingDlg::IntervalNs() const
{
    return m_params.GetSampleIntervalNsForIndex(m_rate->Value());
}

double CPQAcqTimingDlg::RateHz() const
{
    return m_params.GetSampleRateHzForIndex(m_rate->Value());
}

double CPQAcqTimingDlg::MaxLengthSec() const
{
    return m_sampleLimit * IntervalNs() / 1e9;
}

std::string CPQAcqTimingDlg::IntervalText(int index) const
{
    if (index >= std::ssize(m_params.m_SampleIntervals))
        return {};
    const int ns = static_cast<int>(m_params.m_SampleIntervals[index]);
    if (ns <= 100'000)
        return fmt::sprintf("%d.%03d us", ns / 1000, ns % 1000);
    const int us = ns / 1000;
    return fmt::sprintf("%d.%03d ms", us / 1000, us % 1000);
}

std::string CPQAcqTimingDlg::InformationText() const
{
    const double seconds = m_record->Value() + (IsCorrelating() ? m_sweep->Value() : 0);
    const double samples = std::round(seconds * 1e9 / IntervalNs());
    const double bytes = static_cast<double>(m_liveChannels) * samples * sizeof(float);
    const bool megabytes = bytes >= kMegabyte;
    return fmt::sprintf("%s = %.3f Sec \nCurrent File Size = %.2f %s",
                        IsCorrelating() ? "Max Sweep+Listen" : "Max Length", MaxLengthSec(),
                        megabytes ? bytes / kMegabyte : bytes / 1024, megabytes ? "MB" : "KB");
}

bool CPQAcqTimingDlg::CheckLengths()
{
    const double record = m_record->Value();
    const double total = record + (IsCorrelating() ? m_sweep->Value() : 0);
    const double samples = std::round(record * RateHz());
    const double shortest = IntervalNs() >= 31250 ? kMinimumSamples * IntervalNs() / 1e9 : kMinimumSamples / RateHz();
    const char* const what = IsCorrelating() ? "Listen length" : "Record length";
    if (samples < kMinimumSamples)
        return m_record->Refuse(fmt::sprintf("%s cannot be less than %g secs (256 samples)", what, shortest));
    if (!IsCorrelating() && samples > m_sampleLimit)
        return m_record->Refuse(fmt::sprintf("Record length cannot exceed %g secs", MaxLengthSec()));
    if (IsCorrelating() && std::round(total * RateHz()) > m_sampleLimit)
        return m_record->Refuse(fmt::sprintf("Listen length + sweep length cannot exceed %g secs", MaxLengthSec()));
    // A negative sweep would reach the boards as a huge length: it is refused like a missing one.
    if (IsCorrelating() && m_sweep->Value() <= 0)
        return m_sweep->Refuse("Sweep length cannot be zero");
    return true;
}

bool CPQAcqTimingDlg::CheckDelay()
{
    const double delay = std::round(m_delay->Value() * RateHz()) / RateHz();
    if (delay < -MaxLengthSec() || delay > kLatestDelaySec)
        return m_delay->Refuse(fmt::sprintf("Delay should be set between %.3f Sec and 100 Sec", -MaxLengthSec()));
    return true;
}

bool CPQAcqTimingDlg::CheckFormat()
{
    m_changeToSeg2 = false;
    const double interval = IntervalNs();
    const char* question = nullptr;
    if (FileTypeTakesInterval(m_params.m_fileType, interval))
        question = nullptr;
    else if (m_params.m_fileType == FileType::SegD)
        question = "*** INVALID SAMPLE INTERVAL ***\nSample interval must be between 62.5us and 8ms for SEG-D "
                   "format.\nUse SEG-2 format instead?";
    else
        question = "*** INVALID SAMPLE INTERVAL ***\nSample interval must be greater than 62.5us for SEG-Y "
                   "format.\nUse SEG-2 format instead?";
    if (question) {
        if (!Confirm(this, question)) {
            m_rate->Focus();
            return false;
        }
        m_changeToSeg2 = true;
    }
    const bool segD8048 = !m_changeToSeg2 && m_params.m_fileType == FileType::SegD && m_params.m_iSegDRevision == 0;
    if (segD8048 && !IsSegD8048Length(m_record->Value(), interval / 1e9))
        return m_record->Refuse("*** INVALID RECORD LENGTH ***\nRecord length must be a multiple of 0.512 sec \nfrom "
                                "0.512 sec to 101.888 sec for SEG-D 8048 format");
    return true;
}

void CPQAcqTimingDlg::Store()
{
    const double interval = IntervalNs();
    const double record = m_record->Value();
    const double sweep = IsCorrelating() ? m_sweep->Value() : 0;
    const auto samples = [interval](double seconds) { return static_cast<int>(std::lround(seconds * 1e9 / interval)); };
    if (m_rate->Value() != m_params.m_nSRateNdx || samples(record) != m_params.m_nRecordLen)
        m_params.m_bDoSegYReelHeader = true;
    if (m_changeToSeg2)
        m_params.m_fileType = FileType::Seg2;
    m_params.m_nSRateNdx = m_rate->Value();
    m_params.m_nAcqLen = samples(record + sweep);
    m_params.m_nPilotLen = samples(sweep);
    m_params.m_nRecordLen = samples(record);
    m_params.m_nDelay = static_cast<int>(std::lround(std::round(m_delay->Value() * RateHz()) / RateHz() * 1000));
}
