#pragma once

#include "processing/generic_filter.h"

class CScaleFilter : public CGenericFilter {
public:
    std::string GetDisplayName() const override { return "Scale Filter"; }
    std::string GetDescription() const override;
    std::optional<std::string> GetParam1Text() const override;

    double m_lfScaleFactor = 1;

protected:
    void ApplyToChannel(const ProcessingBlock&, int, std::span<float> samples) const override;
    unsigned AppliedFlag() const override;
    ParameterList Parameters() override;
    int ClassLevels() const override { return 3; }
    std::vector<std::string> DumpLines() const override;
    bool StepParam1(int steps) override;
};

// Replaces the destination channel by the sum of the selected ones, of which it may be one.
class CSumChannel : public CGenericFilter {
public:
    std::string GetDisplayName() const override { return "Sum Channel"; }
    std::string GetDescription() const override;

    int m_iDestinationChannel = -1;

protected:
    bool IsValidBlock(const ProcessingBlock& block) const override;
    bool ProcessBlock(ProcessingBlock& block) override;
    unsigned AppliedFlag() const override;
    ParameterList Parameters() override;
    int ClassLevels() const override { return 3; }
    std::vector<std::string> DumpLines() const override;
};

// A filter without parameters: one operation on the samples of each selected trace.
class CPlainFilter : public CGenericFilter {
public:
    std::string GetDisplayName() const override { return m_displayName; }
    std::string GetDescription() const override { return DescribedOnChannels(); }

protected:
    using Operation = void (*)(std::span<float> samples);

    CPlainFilter(const char* displayName, unsigned appliedFlag, Operation operation);

    void ApplyToChannel(const ProcessingBlock&, int, std::span<float> samples) const override { m_operation(samples); }
    unsigned AppliedFlag() const override { return m_appliedFlag; }
    int ClassLevels() const override { return 3; } // this class is no level of the archive

private:
    const char* m_displayName;
    unsigned m_appliedFlag;
    Operation m_operation;
};

// Gives every spike of a spike train the height of the largest.
class CMaximizeFilter : public CPlainFilter {
public:
    CMaximizeFilter();
};

// Moves time zero to the centre of the trace and mirrors what follows it into the first half.
class CTimeShiftFilter : public CPlainFilter {
public:
    CTimeShiftFilter();
};

class CZeroFilter : public CPlainFilter {
public:
    CZeroFilter();
};
