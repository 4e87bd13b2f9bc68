#include "dialogs/devices/test_signal_dlg.h"

#include "model/config/init_info.h"
#include "model/params/params.h"

#include <QPointer>

namespace {

// What was last applied lives for the whole run.
struct Remembered {
    TestSignal signal;
    std::array<bool, kPerBoardValues> multiplied{};
};

Remembered& LastApplied()
{
    static Remembered remembered;
    return remembered;
}

} // namespace

CGenerateTestSignalDlg::CGenerateTestSignalDlg(const CParams& params, const CInitInfo& config, TestBoardSender send,
                                               QWidget* parent)
    : CZovDialog("Generate Test Signal", parent), m_config(config), m_send(std::move(send))
{
    const Remembered& last = LastApplied();
    const TestSignal& signal = last.signal;
    Form& form = Body();
    auto& type = form.Combo("signalType", "Signal Type: ", signal.signalType,
                            TestSignalTypes(params.GetSampleRateHzForIndex(params.m_nSRateNdx)));
    auto& sweep = form.Combo("sweepType", "Sweep Type: ", signal.sweepType, TestSweepTypes());
    // A value's label, field and multiplier each take a column of their own, so that the columns line up.
    Form& values = form.Grid(3);
    values.Label("Start Frequency (Hz): ");
    auto& start = values.Number("startFrequency", "", signal.startFrequency).Range(0, 100000);
    auto& startTimes = values.Check("startFrequencyTimesBoard", "Multiply by board number", last.multiplied[0]);
    values.Label("Stop Frequency (Hz):");
    auto& stop = values.Number("stopFrequency", "", signal.stopFrequency).Range(0, 100000);
    auto& stopTimes = values.Check("stopFrequencyTimesBoard", "Multiply by board number", last.multiplied[1]);
    values.Label("Frequency Increment (Hz): ");
    auto& increment = values.Number("frequencyIncrement", "", signal.frequencyIncrement).Range(0, 100000);
    auto& incrementTimes = values.Check("incrementTimesBoard", "Multiply by board number", last.multiplied[2]);
    values.Label("Frequency Increment Update Rate (ms): ");
    auto& rate = values.Number("incrementRate", "", signal.incrementRateMs).Range(0, 3600000);
    auto& rateTimes = values.Check("incrementRateTimesBoard", "Multiply by board number", last.multiplied[3]);
    values.Label("Peak Amplitude (V):");
    auto& amplitude = values.Number("amplitude", "", signal.amplitude).Range(0, 2.5);
    auto& amplitudeTimes = values.Check("amplitudeTimesBoard", "Multiply by board number", last.multiplied[4]);
    Form& starts = form.Row();
    auto& atTrigger = starts.Check("startAtTrigger", "Start Sweep At Trigger: ", signal.startAtTrigger);
    auto& now = starts.Check("startNow", "Start Sweep Now: ", signal.startNow);

    const auto entered = [&] {
        Remembered entry;
        entry.signal = {type.Value(),      amplitude.Value(), sweep.Value(),     start.Value(), stop.Value(),
                        increment.Value(), rate.Value(),      atTrigger.Value(), now.Value()};
        entry.multiplied = {startTimes.Value(), stopTimes.Value(), incrementTimes.Value(), rateTimes.Value(),
                            amplitudeTimes.Value()};
        return entry;
    };
    Form& buttons = form.Row();
    buttons.Button("resetTestBoard", "Reset Test Board To Normal", [this] {
        if (m_send)
            m_send(Bytes(TestSignal().Block().size(), 0), -1, -1);
    });
    buttons.Button("stopSignal", "Stop Signal", [this, entered] { Send(entered().signal.Stopped(), {}); });
    buttons
        .Button("applySignal", "Apply Signal",
                [this, entered] {
                    if (!Validate())
                        return;
                    LastApplied() = entered();
                    Send(LastApplied().signal, LastApplied().multiplied);
                })
        .MakeDefault();
    OkButton().Show(false);
    CancelButton().SetText("Close");
}

void CGenerateTestSignalDlg::Send(const TestSignal& signal, const std::array<bool, kPerBoardValues>& multiplied)
{
    if (!m_send)
        return;
    if (std::ranges::none_of(multiplied, [](bool on) { return on; })) {
        m_send(signal.Block(), -1, -1);
        return;
    }
    int board = 0;
    for (int line = 0; line < m_config.GetNumLines(); ++line)
        for (int index = 0; index < m_config.GetNumBoardsOnLine(line); ++index)
            m_send(ForBoard(signal, multiplied, ++board).Block(), line, index);
}

void ShowGenerateTestSignal(const CParams& params, const CInitInfo& config, TestBoardSender send)
{
    static QPointer<CGenerateTestSignalDlg> open;
    if (!open) {
        open = new CGenerateTestSignalDlg(params, config, std::move(send));
        open->setAttribute(Qt::WA_DeleteOnClose);
        open->show();
    }
    open->raise();
    open->activateWindow();
}
