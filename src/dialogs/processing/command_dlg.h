#pragma once

#include "processing/script_editing.h"
#include "widgets/zov_dialog.h"

#include <functional>
#include <memory>

class CGenericFilter;
class CNoiseSuppressionFilter;
struct ProcessingBlock;
class QKeyEvent;

// What a command's property dialog is given besides the command.
struct CommandDialogInputs {
    bool showEnable = true;
    CCmdScript* script = nullptr; // the script that holds the command; without it there is no script test
    ScriptEditContext context;    // without a run callback there are no tests at all
};

// The shot that the noise suppression threshold is fitted to, and the graph that shows it.
struct ThresholdGraphSource {
    int halfAcquisitionSamples = 0; // the longest mute window
    bool offerCompute = false;      // the shot in memory is one that a threshold can be fitted to
    // Calls `use` with the block of the current shot, which is held and locked meanwhile, so that no trigger clears it
    // for the next shot. False when there is no shot in memory.
    std::function<bool(const std::function<void(const ProcessingBlock&)>& use)> withCurrentBlock;
    // The spread display draws the graph of the parameters' filter: this hands it what `fitted` has computed.
    std::function<void(const CNoiseSuppressionFilter& fitted)> showGraph;
};

// The property dialog of one command, which it edits in place: its caller hands it a copy. The keypad steps the
// command's parameters and, in display mode, tests it, wherever the focus is but in an edit, where keys are only typed.
class CGenericCmdDlg : public CZovDialog {
public:
    CGenericCmdDlg(CGenericCmd& command, const std::string& title, CommandDialogInputs inputs,
                   QWidget* parent = nullptr);

protected:
    // The section that a dialog fills with the command's own settings.
    Form& Settings() { return *m_settings; }

    // An edit for a member of the command, refreshed after every step of a parameter.
    template <class T>
    NumberField<T>& Setting(Form& form, const std::string& name, const std::string& label, T* member)
    {
        auto& field = form.Number(name, label, member);
        OnShowParams([&field, member] { field.Set(*member); });
        return field;
    }
    template <class T>
    NumberField<T>& Setting(const std::string& name, const std::string& label, T* member)
    {
        return Setting(Settings(), name, label, member);
    }
    void OnShowParams(std::function<void()> show) { m_showParams.push_back(std::move(show)); }
    void ShowParams();

    CGenericCmd& Command() const { return m_command; }
    bool IsDisplayMode() const { return m_inputs.context.mode == ScriptMode::Display; }

    void keyPressEvent(QKeyEvent* event) override;

private:
    void TestCommand();
    void TestScript();
    void Step(int direction, bool second, bool fast, bool alt);

    CGenericCmd& m_command;
    CommandDialogInputs m_inputs;
    Form* m_settings;
    std::vector<std::function<void()>> m_showParams;
};

// Adds the channels that a filter works on, checked as the operator would have them parsed.
class CGenericFilterDlg : public CGenericCmdDlg {
public:
    CGenericFilterDlg(CGenericFilter& filter, const std::string& title, const std::string& channelLabel,
                      CommandDialogInputs inputs, QWidget* parent = nullptr);
};

// The noise suppression settings, with the fit of the threshold to the shot in memory and its graph.
class CNoiseSuppressionMultiChannelDlg : public CGenericFilterDlg {
public:
    CNoiseSuppressionMultiChannelDlg(CNoiseSuppressionFilter& filter, ThresholdGraphSource source,
                                     CommandDialogInputs inputs, QWidget* parent = nullptr);

private:
    void OnOK() override;
    void Compute();
    void UpdateGraph(const CNoiseSuppressionFilter& before);

    CNoiseSuppressionFilter& m_filter;
    ThresholdGraphSource m_source;
    bool m_computing = false; // A and C are computed at once, so their entries need not be valid
};

// The dialog of the command's kind, from the table of kinds.
std::unique_ptr<CGenericCmdDlg> MakeCommandDialog(CGenericCmd& command, CommandDialogInputs inputs,
                                                  const ThresholdGraphSource& graph, QWidget* parent);

// The one dialog for several commands at once: only their enable flags.
bool EditEnableOfSelection(bool& enable, QWidget* parent);
