#include "diagnostics/geophone_select/real_time_test_select.h"

#include "model/config/filter_catalogue.h"

#include <QAbstractButton>

namespace {

constexpr int kFallbackIntervalIndex = 4; // 250 microseconds

} // namespace

CRealTimeTestSelect::CRealTimeTestSelect(TestBoardPresence testBoards,
                                         std::function<void(QWidget* parent)> openCableParameters, QWidget* parent)
    : CZovDialog("Start line test", parent), m_testBoards(testBoards)
{
    Form& form = Body();
    form.Label("This will start geophone / cable test. Are you sure?");
    Form& row = form.Row();
    m_choices = &row.Column().Radios("choice", &m_choice,
                                     {{"Start basic interactive test", kBasicInteractive},
                                      {"Start basic scripted test", kBasicScripted},
                                      {"Start advanced scripted tests", kAdvancedScripted}});
    Form& side = row.Column();
    side.Button("parameters", "Parameters", [this, openCableParameters] {
        if (openCableParameters)
            openCableParameters(this);
    });
    OkButton().SetText("Yes");
    CancelButton().SetText("No");
    CenterButtons();
}

void CRealTimeTestSelect::OnInitDialog()
{
    m_choices->SetIndex(kBasicInteractive);
    m_choices->Button(kAdvancedScripted)->setEnabled(m_testBoards == TestBoardPresence::All);
}

std::optional<int> FindSampleIntervalIndex(double microseconds)
{
    for (int index = 0; index < kNumSampleRates; ++index)
        if (kSampleIntervalsNs[index] / 1000.0 == microseconds)
            return index;
    return std::nullopt;
}

int SampleIntervalIndex(double microseconds)
{
    return FindSampleIntervalIndex(microseconds).value_or(kFallbackIntervalIndex);
}
