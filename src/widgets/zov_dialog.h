#pragma once

#include "widgets/form/form.h"

#include <QDialog>
#include <chrono>

class QHBoxLayout;
class QListWidget;
class QTimer;

// The base of every dialog. A dialog describes itself in its constructor:
//
//     CGainStyleDlg::CGainStyleDlg(CParams& params, QWidget* parent) : CZovDialog("Gain Style", parent)
//     {
//         Form& form = Body();
//         auto& style = form.Group("Style").Radios("style", &params.m_style, {"Fixed Gain", "AGC", "Normalize"});
//         form.Number("agcWindow", "AGC window", &params.m_nAgcWndSz)
//             .Unit("samples")
//             .Range(2, 1000, "Agc window size must be between 2 and 1000")
//             .EnabledWhen([&] { return style.Value() == GainStyle::Agc; });
//
//         Form& time = form.Group("Time").Row();
//         auto& start = time.Number("startTime", "Start", &params.m_fStartTime).Range(0, 100);
//         auto& end = time.Number("endTime", "End", &params.m_fEndTime).Unit("Sec");
//         auto& clip = form.Check("clip", "Clipped", params.IsClipped());      // no &: stored by hand, below
//         form.Label("span", "").Shows([&] { return fmt::sprintf("%g s", end.Value() - start.Value()); });
//
//         AddApplyButton();
//         OnCheck([&] { return start.Value() <= end.Value() || end.Refuse("End time must be greater than start time");
//         }); OnStore([&] { params.SetClipped(clip.Value()); });
//     }
//
//     if (CGainStyleDlg(params, this).DoModal())
//         ...
//
// OK checks the fields in their order, then runs the OnCheck steps. Only when all agree does it write the settings
// given with & and run the OnStore steps, so a refusal or Cancel changes nothing. Tab follows the layout; Enter is OK.
// Fields live as long as the dialog, so lambdas may capture them, and reference parameters, with [&]. Capture the
// constructor's own variables and value parameters by value.
class CZovDialog : public QDialog {
public:
    // An empty caption stands for the application's name.
    explicit CZovDialog(const std::string& caption = {}, QWidget* parent = nullptr);
    ~CZovDialog() override;

    // True after OK. A dialog with further outcomes ends with `done(code)`, and its caller reads `result()`.
    bool DoModal();

    void SetCaption(const std::string& caption);

    // Runs the OnRefresh steps and the fields' rules. It happens by itself after every change by the operator.
    void Refresh();

    // Shows why the entries cannot be accepted, and gives false. `Field::Refuse` also moves the focus.
    bool Refuse(const std::string& message);

    // These act on the control or section of that object name, with its label and unit. An unknown name does nothing.
    void HideControl(const std::string& name);
    void ShowControl(const std::string& name, bool show = true);
    void EnableControl(const std::string& name, bool enable);
    void FocusControl(const std::string& name);
    void SetControlText(const std::string& name, const std::string& text);

    // These act on `count` fields in the order of their making, or on as many as there are.
    void HideControls(const std::string& first, int count);
    void ShowControls(const std::string& first, int count);
    void EnableControls(const std::string& first, int count, bool enable);

    // Lets the list scroll sideways to the end of its widest item.
    static void SetListBoxHorizontalExtent(QListWidget& list);

    // Enter and the OK button lead to `OnOK`; Esc, the Cancel button and the window's close box to `OnCancel`.
    void accept() final;
    void reject() final;
    void done(int result) override;
    void setVisible(bool visible) override;

protected:
    Form& Body() { return *m_body; }

    // The buttons along the bottom edge; their object names are "ok", "cancel" and "apply".
    ButtonField& OkButton() { return *m_ok; }
    ButtonField& CancelButton() { return *m_cancel; }
    ButtonField& AddButton(const std::string& name, const std::string& text, std::function<void()> action);
    ButtonField& AddApplyButton();
    void CenterButtons();

    void OnCheck(std::function<bool()> check);
    void OnStore(std::function<void()> store);
    void OnRefresh(std::function<void()> refresh);

    // Calls `tick`, then `Refresh`, once a period while the dialog is open.
    void Every(std::chrono::milliseconds period, std::function<void()> tick = {});

    // Checks everything and stores nothing.
    bool Validate();

    // Checks, then stores: OK without the closing.
    bool Apply();

    // Called once, just before the dialog first appears.
    virtual void OnInitDialog() {}
    virtual void OnOK();
    virtual void OnCancel();

    // Such a dialog opens over its parent, and does not move the place where the next one opens.
    void IgnoreRememberedCenter() { m_followsCenter = false; }

private:
    friend class Form;

    void Initialize();
    void FitCaption();
    void SetTabOrder();
    void MoveToRememberedCenter();
    void ForFields(const std::string& first, int count, const std::function<void(Field&)>& action);

    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::function<bool()>> m_checks;
    std::vector<std::function<void()>> m_stores;
    std::vector<std::function<void()>> m_refreshes;
    std::vector<QTimer*> m_timers;
    QHBoxLayout* m_buttons;
    Form* m_body = nullptr;
    ButtonField* m_ok = nullptr;
    ButtonField* m_cancel = nullptr;
    bool m_initialized = false;
    bool m_followsCenter = true;
};
