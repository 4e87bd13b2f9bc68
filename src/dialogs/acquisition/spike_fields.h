#pragma once

#include "processing/spike.h"
#include "widgets/form/form.h"

// The edits of the four wackers, wherever a dialog places them. They are named "channel1", "threshold1", "holdoff1" ...
class SpikeFields {
public:
    NumberField<int>& AddChannel(Form& form, int wacker, const std::string& label = {});
    NumberField<float>& AddThreshold(Form& form, int wacker);
    NumberField<float>& AddHoldoff(Form& form, int wacker);

    int Channel(int wacker) const { return m_wackers.at(wacker).channel->Value(); }
    void Show(const CSpike& spike);
    // `spike` with the entries of the edits.
    CSpike Read(CSpike spike) const;

private:
    struct Wacker {
        NumberField<int>* channel;
        NumberField<float>* threshold;
        NumberField<float>* holdoff;
    };

    std::array<Wacker, CSpike::kSpikeChannels> m_wackers{};
};

// The refusal of a channel that two wackers name; empty when there is none.
std::string DuplicateWackerFault(const CSpike& spike);
