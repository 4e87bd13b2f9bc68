#pragma once

#include "core/util/tick_timer.h"
#include "display/display_commands.h"
#include "geometry/picking/pick_record.h"
#include "model/params/records/disp_params.h"
#include "widgets/zov_dialog.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;

// The shot window's interactive mode, driven by the arrow keys, the keypad or four arrow icons: the display gain of
// all traces or of one, first-break picking with its automatic picker and break file, one pick, and the picker's
// time limits. Every change goes to the window, which draws it.
class CAdjustDispGainDlg : public CZovDialog {
public:
    enum class Mode { AllGains = 1, OneGain = 2, PickBreaks = 3, AdjustPick = 4, PickLimits = 5 };

    // How the dialog reaches the window it works on.
    struct Link {
        std::function<void(const DispParams&)> show;             // the settings with the pick state; waits
        std::function<void(const DisplayCmd::ChangeGain&)> gain; // posted
        std::function<void()> print;
        std::function<void()> autoScale;
    };

    // What picking needs besides the record.
    struct PickSetup {
        std::string pickFolder;   // for records read from disk, stored path
        std::string dataFolder;   // of the storage settings
        bool savingToDisk = true; // the storage settings save records to disk
        std::string paramsFolder; // the parameters-and-settings folder
        int systemChannels = 0;
    };

    // `settings` are the shot window's, from the parameter set. `record` is a copy of the shown record, or nothing.
    CAdjustDispGainDlg(Mode mode, Link link, DispParams settings, std::optional<PickRecord> record, PickSetup setup,
                       QWidget* parent = nullptr);
    ~CAdjustDispGainDlg() override;

    // Prepares the mode and, when that succeeded, shows the dialog. False when it ended with Cancel or could not
    // begin, which it has told the operator.
    bool Run();

    // The break file of the record, as a stored path; also for tests.
    static std::string BreakFileName(const PickRecord& record, const PickSetup& setup);

    // Without showing the dialog: the window rescales, or takes the value post of the gain dialog.
    static void RequestRedraw(const Link& link) { link.autoScale(); }
    static void PostDisplayValue(const Link& link, int gainStep) { link.gain({false, -1, gainStep}); }

    // After Run: the picks by channel number - 1, in ms; kNoPick where there is none.
    const std::vector<float>& Picks() const { return *m_picks; }
    int CurrentTrace() const { return m_current; }
    float TopLimit() const { return m_top; }
    float BottomLimit() const { return m_bottom; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A sub-dialog that works on this one's record and picks.
    CAdjustDispGainDlg(Mode mode, CAdjustDispGainDlg& owner);

    bool Prepare();
    bool PrepareBreaks();
    void Arrow(int direction, bool repeated); // -1 up (earlier, more gain), +1 down
    void Step(int direction);                 // -1 left, +1 right
    bool IsShown(int trace) const;
    void SendPickState();
    int PicksOnBottomLimit() const;
    void ShowPicksOnBottomLimit();
    std::optional<float> AdjustOnePick(int trace, float suggestedMs);
    bool EditPickLimits();
    void AdjustTraceGain();
    void ShowChannel();
    void PlaceAtFrameCorner();
    float StartTimeMs() const;
    float EndTimeMs() const;

    const Mode m_mode;
    Link m_link;
    DispParams m_settings;
    std::shared_ptr<PickRecord> m_record;
    PickSetup m_setup;
    std::shared_ptr<std::vector<float>> m_picks;
    std::vector<bool> m_leftOnBottom; // by trace, by the search; empty for the picks of a break file
    std::string m_breakPath;
    int m_current = -1;
    int m_gainStep = 3;
    bool m_pickMode = false;
    float m_top = 0;
    float m_bottom = 0;
    bool m_topActive = true;
    bool m_startAtFirstTrace = true;
    // Held keys move faster: the step doubles every half second, up to a hundredth of the record.
    CTickTimer m_repeatTimer;
    bool m_repeating = false;
    float m_repeatStepMs = 1;
    int m_repeatMultiplier = 1;
};
