#pragma once

#include "numeric/recursive_filter.h"
#include "processing/generic_filter.h"

// The settings and the recursion that the three frequency filters share. On its own it passes everything.
class CFrequencyFilter : public CGenericFilter {
public:
    double GetCutFrequency() const { return m_lfCutFrq; }
    bool SetCutFrequency(double hz) { return Change(m_lfCutFrq, hz); }
    int GetRollOffNdx() const { return m_iRollOffNdx; }
    bool SetRollOffNdx(int index) { return Change(m_iRollOffNdx, index); }
    int GetRollOffDb() const { return m_iRollOffNdx != 0 ? 48 : 24; }
    bool SetRollOffDb(int db) { return SetRollOffNdx(db == 48 ? 1 : 0); }

    // Use without a block, whatever the enable flag and the selection: prepare once, then filter each trace.
    // `out` may be the buffer of `in`.
    void PrepareForRecord(int sampleIntervalNs);
    void FilterTrace(std::span<const float> in, std::span<float> out) const { m_design.Apply(in, out); }

    std::string GetDisplayName() const override { return "Frequency Filter"; }
    std::string GetDescription() const override { return DescribedWithCut("Cut"); }
    std::optional<std::string> GetParam1Text() const override;
    std::optional<std::string> GetParam2Text() const override;

    double m_lfCutFrq = 0; // Hz
    int m_iRollOffNdx = 0; // 0 for 24 dB an octave, otherwise 48

protected:
    virtual RecursiveFilter Design(int /*sampleIntervalNs*/) const { return {}; }

    bool IsValidBlock(const ProcessingBlock& block) const override;
    bool CheckBlock(const ProcessingBlock& block) override;
    void ApplyToChannel(const ProcessingBlock&, int, std::span<float> samples) const override;
    ParameterList Parameters() override;
    int ClassLevels() const override { return 3; }
    std::vector<std::string> DumpLines() const override;
    bool StepParam1(int steps) override;
    bool StepParam2(int) override { return SetRollOffNdx(m_iRollOffNdx == 0 ? 1 : 0); }

    std::string DescribedWithCut(const char* cutName) const;

    int m_iCutOrderNdx = 4; // the order of the last design

private:
    RecursiveFilter m_design;
};

class CHighPassFilter : public CFrequencyFilter {
public:
    std::string GetDisplayName() const override { return "Low Cut Filter"; }
    std::string GetDescription() const override { return DescribedWithCut("Low Cut"); }

protected:
    RecursiveFilter Design(int sampleIntervalNs) const override;
    unsigned AppliedFlag() const override;
    int ClassLevels() const override { return 4; }
};

class CLowPassFilter : public CFrequencyFilter {
public:
    std::string GetDisplayName() const override { return "High Cut Filter"; }
    std::string GetDescription() const override { return DescribedWithCut("High Cut"); }

protected:
    RecursiveFilter Design(int sampleIntervalNs) const override;
    unsigned AppliedFlag() const override;
    int ClassLevels() const override { return 4; }
};

// The notch, which has no roll-off.
class CStopBandFilter : public CFrequencyFilter {
public:
    CStopBandFilter();

    std::string GetDisplayName() const override { return "Notch Filter"; }
    std::string GetDescription() const override;
    std::optional<std::string> GetParam2Text() const override { return std::nullopt; }

protected:
    RecursiveFilter Design(int sampleIntervalNs) const override;
    unsigned AppliedFlag() const override;
    int ClassLevels() const override { return 4; }
    bool StepParam2(int) override { return false; }
};
