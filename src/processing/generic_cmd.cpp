#include "processing/generic_cmd.h"

#include "core/logging/line_writer.h"
#include "processing/commands/correlation_filter.h"
#include "processing/commands/frequency_filters.h"
#include "processing/commands/noise_suppression_filter.h"
#include "processing/commands/simple_filters.h"
#include "processing/commands/spike_filter.h"
#include "processing/processing_block.h"

#include <fmt/printf.h>

#include <new>
#include <stdexcept>

ApplyResult CGenericCmd::Apply(ProcessingBlock& block)
{
    if (!m_bCmdEnable)
        return ApplyResult::Disabled;
    bool started = false;
    try {
        block.outputSampleCount = block.sampleCount;
        started = CheckBlock(block);
        if (started && ProcessBlock(block) && EndApply(block))
            return ApplyResult::Applied;
    } catch (const std::bad_alloc&) {
        // The shot itself is safe, and its owner reports the failed command.
    }
    return started ? ApplyResult::Failed : ApplyResult::NotStarted;
}

ArchiveClassTable<CGenericCmd> CGenericCmd::ArchiveClasses()
{
    using Class = ArchiveClass<CGenericCmd>;
    static const std::array classes = {
        Class::Of<CGenericCmd>("CGenericCmd"),
        Class::Of<CSaveCmd>("CSaveCmd"),
        Class::Of<CGenericFilter>("CGenericFilter"),
        Class::Of<CFrequencyFilter>("CFrequencyFilter"),
        Class::Of<CHighPassFilter>("CHighPassFilter"),
        Class::Of<CLowPassFilter>("CLowPassFilter"),
        Class::Of<CStopBandFilter>("CStopBandFilter"),
        Class::Of<CScaleFilter>("CScaleFilter"),
        Class::Of<CSumChannel>("CSumChannel"),
        Class::Of<CMaximizeFilter>("CMaximizeFilter"),
        Class::Of<CTimeShiftFilter>("CTimeShiftFilter"),
        Class::Of<CZeroFilter>("CZeroFilter"),
        Class::Of<CCorrelationFilter>("CCorrelationFilter"),
        Class::Of<CSpikeFilter>("CSpikeFilter"),
        Class::Of<CNoiseSuppressionFilter>("CNoiseSuppressionFilter"),
    };
    return classes;
}

std::unique_ptr<CGenericCmd> CGenericCmd::Clone() const
{
    for (const auto& entry : ArchiveClasses()) {
        if (*entry.type == typeid(*this)) {
            auto clone = entry.create();
            clone->CopyFrom(*this);
            return clone;
        }
    }
    throw std::logic_error("A command class is missing from CGenericCmd::ArchiveClasses");
}

CGenericCmd& CGenericCmd::CopyFrom(const CGenericCmd& other)
{
    CopyParameters(other.ParametersToRead(), Parameters());
    return *this;
}

bool CGenericCmd::IsEqual(const CGenericCmd& other) const
{
    return typeid(*this) == typeid(other) && AreParametersEqual(ParametersToRead(), other.ParametersToRead());
}

void CGenericCmd::Dump(std::string_view prefix, const LineWriter& write, std::string_view suffix) const
{
    for (const std::string& line : DumpLines())
        write("%s%s%s", prefix, line, suffix);
}

void CGenericCmd::Serialize(Archive& ar)
{
    for (int level = 0; level < ClassLevels(); ++level)
        ar.Version(1);
    SerializeParameters(Parameters(), ar);
}

bool CGenericCmd::SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const
{
    return SaveParameters(ParametersToRead(), store, section, prefix);
}

bool CGenericCmd::LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix)
{
    return LoadParameters(Parameters(), store, section, prefix);
}

ParameterList CGenericCmd::Parameters()
{
    return {{"m_bCmdEnable", &m_bCmdEnable}, {"m_sName", &m_sName}};
}

ParameterList CGenericCmd::ParametersToRead() const
{
    return const_cast<CGenericCmd*>(this)->Parameters();
}

std::vector<std::string> CGenericCmd::DumpLines() const
{
    return {fmt::sprintf("m_sName =  %s", m_sName), fmt::sprintf("m_bCmdEnable =  %d", m_bCmdEnable)};
}

std::string CGenericCmd::Described(const std::string& text) const
{
    return (m_bCmdEnable ? "Enable  -" : "Disable -") + text;
}

bool CSaveCmd::IsValidBlock(const ProcessingBlock& block) const
{
    return block.save != nullptr;
}

bool CSaveCmd::ProcessBlock(ProcessingBlock& block)
{
    return block.save();
}
