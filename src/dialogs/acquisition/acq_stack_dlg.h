#pragma once

#include "widgets/zov_dialog.h"

class CParams;
enum class StackMode : std::int32_t;

// How successive shots are stacked.
class CAcqStackDlg : public CZovDialog {
public:
    explicit CAcqStackDlg(CParams& params, QWidget* parent = nullptr);

    // After OK: channels are frozen, and the operator has agreed to lose them to Replace mode.
    bool MayDestroyFrozenChannels() const { return m_destroyFrozenChannels; }

    static std::string Description(StackMode mode, bool autoSave, bool intermediateStacks);

private:
    StackMode Mode() const;
    bool IsRandomSource() const;
    bool ShowsUnstackDelay() const;
    bool ShowsQcUnstack() const;
    bool Check();
    void Store();

    CParams& m_params;
    const bool m_autoSave;
    const bool m_channelsFrozen;
    RadioField<StackMode>* m_mode;
    NumberField<int>* m_limit;
    CheckField* m_polarity;
    NumberField<int>* m_unstackDelay;
    CheckField* m_intermediate;
    CheckField* m_qcUnstack;
    NumberField<float>* m_qcThreshold;
    bool m_destroyFrozenChannels = false;
};

// Asks whether the last stack is to be undone. OK undoes it; left alone for the delay, the dialog keeps the stack.
class CUnstackDlg : public CZovDialog {
public:
    explicit CUnstackDlg(int delaySeconds, QWidget* parent = nullptr);
};
