#pragma once

#include "model/params/records/marine_geometry.h"
#include "widgets/zov_dialog.h"

#include <functional>
#include <memory>
#include <optional>

class CParams;
class QListWidget;
class Streamer;
struct MarineGeometry;

// Lays the channels out along a streamer. OK stores the layout and each channel's mode, position and gain; the unit
// is the metre. With fewer than two channels there is nothing to lay out, and OK stores only the choices.
class CMarineGeometryDlg : public CZovDialog {
public:
    CMarineGeometryDlg(CParams& params, int channels, QWidget* parent = nullptr);
    ~CMarineGeometryDlg() override;

    const Streamer& GetStreamer() const { return *m_streamer; }

private:
    void ApplyMarineSettings();
    void FillChannelList();
    void OnChannelChecked();

    std::unique_ptr<Streamer> m_streamer;
    // The choices as the operator has made them so far; nothing while one of them is no valid number.
    std::function<std::optional<MarineGeometry>()> m_entered;
    QWidget* m_drawing = nullptr;
    QListWidget* m_deadChannels = nullptr;
    bool m_filling = false;
};
