#pragma once

#include "widgets/zov_dialog.h"

class CParams;
class QListWidget;
class Streamer;

// Lays the channels out along a streamer. Stores the layout and each channel's mode, position and gain; the shot is at
// 0, and the unit is the metre.
class CMarineGeometryDlg : public CZovDialog {
public:
    CMarineGeometryDlg(CParams& params, int channels, QWidget* parent = nullptr);
    ~CMarineGeometryDlg() override;

private:
    void AddChannelCounts(Form& form);
    void AddDistances(Form& form);
    void AddDeadChannelList(Form& form);
    template <class Custom>
    void AddPresets(Form& group, const std::string& name, const std::vector<std::string>& presets, int& choice,
                    Custom& custom, double highest);
    template <class T>
    NumberField<T>& AddLiveNumber(Form& form, const std::string& name, T& setting, double highest);
    void ApplyMarineSettings();
    void FillChannelList();

    const std::unique_ptr<Streamer> m_streamer;
    QListWidget* m_deadChannels = nullptr;
};
