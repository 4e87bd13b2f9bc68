#pragma once

// Draws the spread display's layers into its off-screen picture, and finds what lies under a point of it. It knows no
// widget: the display hands it the scene and the picture.

#include "geometry/spread/drawing/spread_pictures.h"
#include "geometry/spread/model/spread_layout.h"
#include "geometry/spread/model/spread_rules.h"
#include "geometry/spread/model/spread_view.h"
#include "geometry/spread/model/threshold_record.h"
#include "geometry/spread/model/threshold_scale.h"
#include "geometry/spread/spread_context.h"
#include "widgets/drawing/sprites.h"

#include <QFont>
#include <QImage>
#include <array>
#include <optional>
#include <vector>

class CInitInfo;
class CParams;
class QPainter;

// Everything that one drawing reads. The parameters' drawing options may be corrected by the layout.
struct SpreadScene {
    CParams& params;
    const CInitInfo* config;
    const SpreadStatus* status; // null without boards
    const SpreadRecord& record;
    const SpreadContext& context;
    bool armed = false;
};

// A unit box and its channels, as drawn.
struct UnitPlace {
    int line = 0;
    int unit = 0;
    std::vector<int> channels; // indexes into the geometry, in the unit's own order
    QRect box;
};

struct ThresholdPoint {
    int channel = 0;
    double position = 0; // where the curve is drawn
    double value = 0;    // log10 mV
    QPoint marker;       // the marker's centre, at the curve
};

class SpreadRenderer {
public:
    SpreadRenderer();

    // The geometry, extent and layout of the scene, for a client of this size. The threshold graph is drawn lower
    // where the layout would pass `heightLimit`.
    void Prepare(const SpreadScene& scene, QSize client, int heightLimit);
    const SpreadLayout& Layout() const { return m_layout; }
    SpreadView& View() { return m_view; }
    const SpreadView& View() const { return m_view; }
    const SpreadGeometry& Geometry() const { return m_geometry; }
    const ThresholdScale& Threshold() const { return m_scale; }
    const ThresholdBars& Bars() const { return m_bars; }
    int LineHeight() const { return m_lineHeight; }
    int CharWidth() const { return m_charWidth; }
    // Whether the blinking layers drew their fault colour last time.
    bool UnitPhase() const { return m_unitPhase; }
    bool NetworkPhase() const { return m_networkPhase; }

    // The picture is white before this.
    void DrawAll(QImage& picture, const SpreadScene& scene);
    // Between full drawings: the batteries blink and the figure walks on. Whether that would change the picture: a
    // battery blinks, reads another voltage, or the figure walks.
    bool BatteriesOrAnimationChanged(const SpreadScene& scene) const;
    void DrawBatteriesAndAnimation(QImage& picture, const SpreadScene& scene);
    // The figure steps on; false while it is not shown.
    void StepAnimation();

    // Layers left out of the next drawing while the operator drags their element.
    struct Layers {
        bool shot = true;
        bool pc = true;
        bool network = true;
        bool trigger = true;
        bool taper = true;
    };
    Layers& LayerFlags() { return m_layers; }

    // Drag previews onto a clean drawing, in the dragging look.
    void DrawShotPreview(QImage& picture, const SpreadScene& scene, double position);
    void DrawPCPreview(QImage& picture, const SpreadScene& scene, double position);
    void DrawThresholdPreview(QImage& picture, const SpreadScene& scene, int yOffset);

    // What lies under a point.
    std::optional<int> HitChannel(QPoint point) const;
    std::optional<UnitPlace> HitUnit(QPoint point) const;
    std::optional<ThresholdPoint> HitThresholdPoint(QPoint point) const;
    bool InGraphBand(QPoint point) const;
    bool InTaperBox(QPoint point) const;
    bool InShotRow(int y) const;
    bool InFlagRow(int y) const;
    bool InPCRow(int y) const;
    QRect ShotRect(double position) const;
    QRect PCRect(double position) const;
    QRect ChannelRect(int channel) const;
    QRect DrawingArea() const;
    int ClientWidth() const { return m_client.width(); }

    // Reloads the symbols of the drawing options' types.
    void LoadSymbols(const CParams& params);

    const std::vector<ThresholdPoint>& CurvePoints() const { return m_curve; }

private:
    QSize Measure(const QImage& image) const { return image.size(); }
    void ComputeCurve(const SpreadScene& scene);
    std::vector<UnitPlace> PlaceUnits(const SpreadScene& scene) const;

    void DrawCaptions(QPainter& p, const SpreadScene& scene);
    void DrawRulers(QPainter& p, const SpreadScene& scene);
    void DrawRulerAt(QPainter& p, int y, int labelY, const QRect& keepClear);
    void DrawTaperGain(QPainter& p, const SpreadScene& scene, double position, bool dragging);
    void DrawTriggerLine(QPainter& p, const SpreadScene& scene, double shot, bool dragging);
    void DrawShot(QPainter& p, const SpreadScene& scene, double position, bool dragging);
    void DrawNetwork(QPainter& p, const SpreadScene& scene, double pc, bool dragging);
    void DrawUnits(QPainter& p, const SpreadScene& scene);
    void DrawGeophones(QPainter& p, const SpreadScene& scene);
    void DrawFlagsAndNumbers(QPainter& p, const SpreadScene& scene);
    void DrawBatteries(QPainter& p, const SpreadScene& scene);
    void DrawPC(QPainter& p, const SpreadScene& scene, double position, bool dragging);
    void DrawAnimation(QImage& picture, const SpreadScene& scene);

    void DrawThresholdGraph(QPainter& p);
    void DrawThresholdLayer(QPainter& p, const SpreadScene& scene);
    void DrawThresholdCurve(QPainter& p, int yOffset, bool preview);
    void DrawBars(QPainter& p, const SpreadScene& scene);
    void CentreCaption(QPainter& p, const std::string& text);

    int TextWidth(const std::string& text) const;
    void Text(QPainter& p, int x, int y, const std::string& text);

    QFont m_font;
    int m_lineHeight = 12;
    int m_charWidth = 7;
    QSize m_client;

    std::array<QImage, 4> m_unitPictures;
    QImage m_flag;
    QImage m_selection;
    std::array<std::array<QImage, 2>, 6> m_channelPictures; // by mode, low and high gain
    std::array<QImage, 2> m_frozen;
    std::array<QImage, 4> m_batteries;
    std::array<QImage, 2> m_shot; // colour, grey
    std::array<QImage, 2> m_pc;
    std::array<QImage, 2> m_markers;
    QImage m_figure;
    CBitmapObjectEx m_animation;
    int m_loadedFlag = -1;
    int m_loadedShot = -1;
    int m_loadedPC = -1;

    SpreadGeometry m_geometry;
    SpreadView m_view;
    SpreadLayout m_layout;
    ThresholdScale m_scale;
    ThresholdBars m_bars;
    std::vector<ThresholdPoint> m_curve;
    std::vector<UnitPlace> m_units;
    std::vector<bool> m_marks;
    bool m_graphShown = false;
    bool m_live = true;
    bool m_drawGeophones = true;

    Layers m_layers;
    bool m_batteryPhase = false;
    bool m_batteryBlinks = false;    // a low or fair battery was drawn
    std::vector<float> m_drawnVolts; // by unit, as last drawn
    bool m_unitPhase = false;
    bool m_networkPhase = false;
    LabelSpacing m_traceLabels;
    LabelSpacing m_channelLabels;
    int m_animationX = 0;
    bool m_animationShown = false;
};
