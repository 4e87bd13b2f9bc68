#include "geometry/spread/drawing/spread_renderer.h"

#include "model/config/init_info.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <climits>
#include <fmt/printf.h>

namespace {

const QColor kMarginGrey(192, 192, 192);
const QColor kDragGrey(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kTeal(0, 127, 127);
const QColor kBlue(0, 0, 255);

QPen Pen(QColor colour, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width, style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

int ModeSlot(ChannelMode mode)
{
    switch (mode) {
    case ChannelMode::Data: return 0;
    case ChannelMode::Aux: return 1;
    case ChannelMode::Pilot: return 2;
    case ChannelMode::Inactive: return 3;
    case ChannelMode::Wacker: return 4;
    default: return 5; // not drawn
    }
}

// The mode that a record's trace flags stand for.
ChannelMode RecordMode(std::uint16_t flags)
{
    if (flags & ChannelFlag::kWacker)
        return ChannelMode::Wacker;
    if (flags & ChannelFlag::kPilot)
        return ChannelMode::Pilot;
    if (flags & ChannelFlag::kAux)
        return ChannelMode::Aux;
    if (flags & ChannelFlag::kPresent)
        return ChannelMode::Data;
    return ChannelMode::Inactive;
}

std::string Unit(LocationUnit unit)
{
    switch (unit) {
    case LocationUnit::Feet: return "In Feet";
    case LocationUnit::Stations: return "In Stations";
    default: return "In Meters";
    }
}

// A unit whose first board is not known, or that reports none, has no voltage.
std::optional<float> UnitVolts(const SpreadScene& scene, const UnitPlace& unit)
{
    const std::optional<int> board = scene.config->BrenloToBoardNumber(unit.line + 1, unit.unit + 1);
    return board ? scene.status->BatteryVolts(unit.line, *board - 1) : std::nullopt;
}

} // namespace

SpreadRenderer::SpreadRenderer()
{
    m_font = QFont(QStringList{"DejaVu Sans Mono", "Courier New"});
    m_font.setStyleHint(QFont::Monospace);
    m_font.setPixelSize(10);
    const QFontMetrics metrics(m_font);
    m_lineHeight = metrics.height() + metrics.leading();
    m_charWidth = metrics.horizontalAdvance('M');

    const UnitLook looks[] = {UnitLook::Normal, UnitLook::Error, UnitLook::Inactive, UnitLook::Warning};
    for (int i = 0; i < 4; ++i)
        m_unitPictures[i] = SpreadPictures::Unit(looks[i]);
    m_selection = SpreadPictures::Selection();
    const ChannelMode modes[] = {ChannelMode::Data, ChannelMode::Aux, ChannelMode::Pilot, ChannelMode::Inactive,
                                 ChannelMode::Wacker};
    for (int i = 0; i < 5; ++i)
        for (int high = 0; high < 2; ++high)
            m_channelPictures[i][high] = SpreadPictures::Channel(modes[i], high == 1);
    m_frozen = {SpreadPictures::FrozenMark(false), SpreadPictures::FrozenMark(true)};
    const BatteryLook batteries[] = {BatteryLook::Good, BatteryLook::Low, BatteryLook::Fair, BatteryLook::Empty};
    for (int i = 0; i < 4; ++i)
        m_batteries[i] = SpreadPictures::Battery(batteries[i]);
    m_markers = {SpreadPictures::ThresholdMarker(false), SpreadPictures::ThresholdMarker(true)};
    m_figure = SpreadPictures::Figure(0);
    m_animation.LoadFromResource(SpreadPictures::AnimationStrip());
}

void SpreadRenderer::LoadSymbols(const CParams& params)
{
    const CGeometrySetting& o = params.m_GeometrySetting;
    if (o.m_iFlagType != m_loadedFlag) {
        m_flag = SpreadPictures::Flag(o.m_iFlagType);
        m_loadedFlag = o.m_iFlagType;
    }
    if (o.m_iShotType != m_loadedShot) {
        m_shot = {SpreadPictures::Shot(o.m_iShotType, false), SpreadPictures::Shot(o.m_iShotType, true)};
        m_loadedShot = o.m_iShotType;
    }
    if (o.m_iPCType != m_loadedPC) {
        m_pc = {SpreadPictures::PC(o.m_iPCType, false), SpreadPictures::PC(o.m_iPCType, true)};
        m_loadedPC = o.m_iPCType;
    }
}

void SpreadRenderer::Prepare(const SpreadScene& scene, QSize client, int heightLimit)
{
    m_client = client;
    CParams& p = scene.params;
    LoadSymbols(p);
    const CSeisData* record = scene.record.GeometryRecord();
    m_live = record == nullptr;
    const int channels = scene.config ? scene.config->GetTotalChannels() : 0;
    m_geometry = record ? RecordGeometry(*record) : LiveGeometry(p, channels);
    CGeometrySetting& o = p.m_GeometrySetting;
    if (m_live && !o.IsPCPlaced()) {
        m_view.SetExtent(m_geometry, false, false);
        o.m_fPCLocationX = static_cast<float>(m_view.SpreadMin() + (m_view.SpreadMax() - m_view.SpreadMin()) * 0.5);
        m_geometry.pc = o.m_fPCLocationX;
    }

    const CNoiseSuppressionFilter& filter = p.m_NoiseSuppressionFilter;
    m_graphShown = filter.m_bPlotOnce || filter.GetAutoPlotRmsValue();
    m_bars = FindThresholdBars(p, scene.record, m_graphShown, filter.GetGraphYScaleInPixel());

    SpreadLayoutInput input;
    input.lineHeight = m_lineHeight;
    input.charWidth = m_charWidth;
    input.sizes = {m_shot[0].size(),         m_flag.size(),         m_channelPictures[0][1].size(),
                   m_unitPictures[0].size(), m_batteries[0].size(), m_pc[0].size(),
                   m_figure.size()};
    input.live = m_live;
    input.hasLines = scene.config && scene.config->GetNumLines() > 0;
    input.graphShown = m_graphShown;
    input.graphHeight = filter.GetGraphYScaleInPixel();
    input.graphLimit = INT_MAX;
    input.percentScale = m_bars.mutes != nullptr;
    m_layout = ComputeSpreadLayout(o, input);
    // The graph gives up what the frame cannot hold; the filter keeps its own height for a larger frame.
    if (m_layout.total > heightLimit && m_layout.graphHeight > 0) {
        input.graphLimit = std::max(m_layout.graphHeight - (m_layout.total - heightLimit), 0);
        m_layout = ComputeSpreadLayout(o, input);
    }
    m_drawGeophones = o.m_bDrawGeophones;

    m_view.SetExtent(m_geometry, o.m_bDrawShot, o.m_bDrawPC);
    m_view.SetColumns(client.width(), m_layout.leftMargin, m_layout.rightMargin);
    m_marks.clear();
    if (m_live)
        m_marks = ComputeChannelLabelMarks(std::span(p.m_iChanlMode).first(m_geometry.channels.size()));
}

QRect SpreadRenderer::DrawingArea() const
{
    return QRect(QPoint(m_layout.labelMargin, 0),
                 QPoint(m_client.width() - m_layout.extraRightMargin - 1, m_client.height() - 1));
}

int SpreadRenderer::TextWidth(const std::string& text) const
{
    return static_cast<int>(text.size()) * m_charWidth;
}

void SpreadRenderer::Text(QPainter& p, int x, int y, const std::string& text)
{
    p.drawText(x, y + QFontMetrics(m_font).ascent(), QString::fromLatin1(text.c_str()));
}

QRect SpreadRenderer::ChannelRect(int channel) const
{
    const QSize size = m_channelPictures[0][1].size();
    const int x = m_view.PositionToX(m_geometry.channels.at(static_cast<std::size_t>(channel)));
    return QRect(QPoint(x - size.width() / 2, m_layout.symbolTop), size);
}

QRect SpreadRenderer::ShotRect(double position) const
{
    const QSize size = m_shot[0].size();
    return QRect(QPoint(m_view.PositionToX(position) - size.width() / 2, m_layout.shotTop), size);
}

QRect SpreadRenderer::PCRect(double position) const
{
    const QSize size = m_pc[0].size();
    return QRect(QPoint(m_view.PositionToX(position) - size.width() / 2, m_layout.pcTop), size);
}

std::vector<UnitPlace> SpreadRenderer::PlaceUnits(const SpreadScene& scene) const
{
    std::vector<UnitPlace> places;
    if (!m_live || !scene.config)
        return places;
    const CInitInfo& config = *scene.config;
    const CGeometrySetting& o = scene.params.m_GeometrySetting;
    const int count = static_cast<int>(m_geometry.channels.size());
    const QSize size = m_unitPictures[0].size();
    for (int line = 0; line < config.GetNumLines(); ++line) {
        const CBrenloSegment& segment = config.m_Lines[static_cast<std::size_t>(line)];
        for (int u = 0; u < config.GetNumBrenlosOnLine(line); ++u) {
            const CBrenlo& unit = segment.m_Units[static_cast<std::size_t>(u)];
            if (unit.m_nNumChannels <= 0)
                continue;
            const int first = std::clamp(segment.m_nFirstChannel + unit.m_nFirstChannel, 0, kMaxChannels - 1);
            const int last = std::clamp(first + unit.m_nNumChannels - 1, 0, kMaxChannels - 1);
            UnitPlace place{line, u, {}, {}};
            for (const int channel : RemappedChannelRange(first, last, config))
                if (channel >= 0 && channel < count)
                    place.channels.push_back(channel);
            if (place.channels.empty())
                continue;
            const auto centre = [this](int channel) {
                return m_view.PositionToX(m_geometry.channels[static_cast<std::size_t>(channel)]);
            };
            int left = 0;
            if (o.m_iCableType == CableType::HighEnd || o.m_iCableType == CableType::LowEnd) {
                const bool lowEnd = o.m_iCableType == CableType::LowEnd;
                const int attached = centre(lowEnd ? place.channels.front() : place.channels.back());
                const int other = centre(lowEnd ? place.channels.back() : place.channels.front());
                left = attached > other ? attached - size.width() : attached;
            } else {
                int lo = INT_MAX;
                int hi = INT_MIN;
                for (const int channel : place.channels) {
                    lo = std::min(lo, centre(channel));
                    hi = std::max(hi, centre(channel));
                }
                left = (lo + hi) / 2 - size.width() / 2;
            }
            place.box = QRect(QPoint(left, m_layout.unitTop), size);
            places.push_back(std::move(place));
        }
    }
    return places;
}

void SpreadRenderer::DrawAll(QImage& picture, const SpreadScene& scene)
{
    m_units = PlaceUnits(scene);
    ComputeCurve(scene);
    m_animation.ForgetBackground();
    m_animationShown = false;
    {
        QPainter p(&picture);
        p.setFont(m_font);
        p.setPen(Qt::black);
        DrawCaptions(p, scene);
        DrawRulers(p, scene);
        DrawThresholdGraph(p);
        p.setClipRect(DrawingArea());
        const double shot = m_geometry.shot;
        if (m_layers.taper)
            DrawTaperGain(p, scene, shot, false);
        if (m_layers.trigger)
            DrawTriggerLine(p, scene, shot, false);
        if (m_layers.shot)
            DrawShot(p, scene, shot, false);
        if (m_layers.network)
            DrawNetwork(p, scene, m_geometry.pc, false);
        DrawUnits(p, scene);
        DrawGeophones(p, scene);
        DrawFlagsAndNumbers(p, scene);
        DrawBatteries(p, scene);
        if (m_layers.pc)
            DrawPC(p, scene, m_geometry.pc, false);
        DrawThresholdLayer(p, scene);
    }
    DrawAnimation(picture, scene);
}

void SpreadRenderer::DrawBatteriesAndAnimation(QImage& picture, const SpreadScene& scene)
{
    {
        QPainter p(&picture);
        p.setFont(m_font);
        p.setClipRect(DrawingArea());
        DrawBatteries(p, scene);
    }
    DrawAnimation(picture, scene);
}

void SpreadRenderer::StepAnimation()
{
    m_animationX += m_figure.width();
    if (m_animationX >= m_client.width() - m_layout.extraRightMargin)
        m_animationX = m_layout.leftMargin;
}

void SpreadRenderer::DrawCaptions(QPainter& p, const SpreadScene& scene)
{
    const CGeometrySetting& o = scene.params.m_GeometrySetting;
    if (m_layout.extraRightMargin > 0)
        p.fillRect(QRect(m_client.width() - m_layout.extraRightMargin, 0, m_layout.extraRightMargin, m_client.height()),
                   kMarginGrey);
    if (!o.m_bDrawLeftLabelMargin)
        return;
    p.fillRect(QRect(0, 0, m_layout.labelMargin, m_client.height()), kMarginGrey);
    const SpreadLayout& l = m_layout;
    const int LH = m_lineHeight;
    const bool lines = m_live && scene.config && scene.config->GetNumLines() > 0;
    if (o.m_bDrawTopRuler || o.m_bDrawBottomRuler) {
        std::string unit;
        if (const CSeisData* record = scene.record.GeometryRecord())
            unit = record->m_bMetric ? "In Meters" : "In Feet";
        else
            unit = Unit(scene.params.m_GeophonesLocation.m_iGeophoneIntervalUnitForDisplay);
        Text(p, 0, (o.m_bDrawTopRuler ? l.shotTop : l.bottomRuler) + 3, unit);
    }
    const struct {
        const char* text;
        int y;
        bool shown;
    } captions[] = {
        {"SHOT LOC", l.shotLabelTop, o.m_bDrawShot},
        {"OFFSET", l.offsetTop, m_live && o.m_bDrawFlag},
        {"LOCATION", l.locationTop, m_live && o.m_bDrawFlag},
        {"TRACE #", l.traceNumberTop, o.m_bDrawGeophones},
        {"CHANNEL #", l.channelNumberTop, lines && o.m_bDrawGeophones && o.m_bDrawChannelLabel},
        {"CHANNEL #", l.unitTop + LH, lines && o.m_bDrawBrenlos},
        {"BRENLO #", l.unitTop + l.unitRow - LH - 2, lines && o.m_bDrawBrenlos},
        {"BATTERY LVL", l.batteryValueTop, lines && o.m_bDrawBattery},
        {"PC LOCATION", l.pcLabelTop, m_live && o.m_bDrawPC},
        {"LINE #", l.lineNumberTop, lines && o.m_bDrawNetwork},
    };
    p.setPen(Qt::black);
    for (const auto& caption : captions)
        if (caption.shown)
            Text(p, 0, caption.y, caption.text);
}

void SpreadRenderer::DrawRulers(QPainter& p, const SpreadScene& scene)
{
    const CGeometrySetting& o = scene.params.m_GeometrySetting;
    // The shot stands on the top ruler's labels and the PC on the bottom ruler's: a label that either would cover is
    // left out rather than half hidden.
    if (o.m_bDrawTopRuler) {
        const QRect shot = o.m_bDrawShot && m_layers.shot ? ShotRect(m_geometry.shot) : QRect();
        DrawRulerAt(p, m_layout.shotTop, m_layout.shotTop + 3, shot);
    }
    if (o.m_bDrawBottomRuler) {
        const QRect pc = m_live && o.m_bDrawPC && m_layers.pc ? PCRect(m_geometry.pc) : QRect();
        DrawRulerAt(p, m_layout.bottomRuler, m_layout.bottomRuler - m_lineHeight - 13, pc);
    }
}

void SpreadRenderer::DrawRulerAt(QPainter& p, int y, int labelY, const QRect& keepClear)
{
    const int end = m_client.width() - m_layout.extraRightMargin;
    p.setPen(Pen(Qt::black, 1));
    for (const auto& [every, length] : {std::pair{5, 2}, std::pair{10, 8}, std::pair{100, 20}})
        for (int x = m_layout.labelMargin; x < end; x += every)
            p.drawLine(x, y - length / 2 + 5, x, y - length / 2 + 5 + length);
    const int runs = std::max(1, (end - m_layout.labelMargin) / 100);
    const double start = m_view.XToPosition(m_layout.labelMargin, 0);
    double v = (m_view.XToPosition(m_layout.labelMargin + 100 * runs, 0) - start) / 100;
    int decimals = 0;
    while (v < 1 && decimals < 4) {
        v *= 10;
        ++decimals;
    }
    for (int x = m_layout.labelMargin; x < end; x += 100) {
        const std::string label = RulerLabel(m_view.XToPosition(x, 0), decimals);
        const int left = x - TextWidth(label) / 2;
        if (left >= 0 && !QRect(left, labelY + 10, TextWidth(label), m_lineHeight).intersects(keepClear))
            Text(p, left, labelY + 10, label);
    }
}

void SpreadRenderer::DrawTaperGain(QPainter& p, const SpreadScene& scene, double position, bool dragging)
{
    const CParams& params = scene.params;
    const CGeometrySetting& o = params.m_GeometrySetting;
    if (!m_live || params.GetGainStyle() != GainStyle::Taper || !o.m_bDrawGeophones || !o.m_bDrawTaperGain)
        return;
    const double radius = params.m_iGainRadiusInGeophone * params.m_GeophonesLocation.m_fGeophoneInterval;
    const int left = m_view.PositionToX(position - radius);
    const int right = m_view.PositionToX(position + radius);
    const int symbol = m_channelPictures[0][1].height();
    if (o.m_iTaperGainType == 0) {
        const int top = m_layout.symbolTop - symbol / 2;
        const int bottom = m_layout.symbolTop + symbol * 3 / 2;
        p.setPen(Pen(dragging ? kDragGrey : kRed, 2));
        p.drawLine(left, top, left, bottom);
        p.drawLine(right, top, right, bottom);
        for (const int y : {top, bottom}) {
            p.drawLine(left, y, left + 5, y);
            p.drawLine(right, y, right - 5, y);
        }
    } else {
        const int bottom = m_layout.traceNumberTop + m_layout.traceNumberLine;
        const int top = m_layout.symbolTop - (bottom - m_layout.symbolTop);
        const QRect box(QPoint(left, top), QPoint(right, bottom));
        p.setPen(Pen(Qt::black, 2));
        p.setBrush(dragging ? kDragGrey : QColor(128, 128, 255));
        p.drawRoundedRect(box, box.width() / 4.0, box.height() / 4.0);
        p.setBrush(Qt::NoBrush);
    }
}

bool SpreadRenderer::InTaperBox(QPoint point) const
{
    return point.y() >= m_layout.symbolTop - m_channelPictures[0][1].height() &&
           point.y() <= m_layout.traceNumberTop + m_layout.traceNumberLine && point.x() >= m_layout.labelMargin &&
           m_layers.taper; // the caller checks the style and the options
}

void SpreadRenderer::DrawTriggerLine(QPainter& p, const SpreadScene& scene, double shot, bool dragging)
{
    const CParams& params = scene.params;
    if (!m_live || !params.m_GeometrySetting.m_bDrawTriggerLine)
        return;
    const auto master = std::ranges::find_if(m_units, [&params](const UnitPlace& unit) {
        return unit.line == params.m_iMasterTriggerQuarvelLine - 1 && unit.unit == params.m_iMasterTriggerBrenloId - 1;
    });
    if (master == m_units.end())
        return;
    const int x = m_view.PositionToX(shot);
    const int across = m_layout.shotLabelTop + m_lineHeight;
    p.setPen(Pen(dragging ? kDragGrey : QColor(255, 127, 0), 2));
    p.drawPolyline(
        QPolygon({QPoint(x, m_layout.shotTop + m_layout.shotRow), QPoint(x, across),
                  QPoint(master->box.center().x(), across), QPoint(master->box.center().x(), master->box.top())}));
}

void SpreadRenderer::DrawShot(QPainter& p, const SpreadScene& scene, double position, bool dragging)
{
    if (!scene.params.m_GeometrySetting.m_bDrawShot)
        return;
    const QRect rect = ShotRect(position);
    p.drawImage(rect.topLeft(), m_shot[dragging ? 1 : 0]);
    const std::string label = fmt::sprintf("%g", position);
    const int x = m_view.PositionToX(position);
    int left = x - 2 - TextWidth(label);
    if (left < m_layout.labelMargin) {
        left = x + 2;
        if (left + TextWidth(label) > m_client.width() - m_layout.rightMargin)
            left = x;
    }
    p.setPen(dragging ? kDragGrey : kRed);
    Text(p, left, m_layout.shotLabelTop, label);
    p.setPen(Qt::black);
}

void SpreadRenderer::DrawNetwork(QPainter& p, const SpreadScene& scene, double pc, bool dragging)
{
    const CGeometrySetting& o = scene.params.m_GeometrySetting;
    if (!m_live || !o.m_bDrawNetwork || m_units.empty())
        return;
    m_networkPhase = !m_networkPhase;
    const bool failed = scene.status && scene.status->CommunicationFailed();
    const QPen pen = failed && m_networkPhase ? Pen(kRed, 2) : Pen(dragging ? kDragGrey : kBlue, 2);
    const int pcX = m_view.PositionToX(pc) - m_pc[0].width() / 6;
    const int pcMiddle = m_layout.pcTop + m_pc[0].height() / 2;
    const int linkBottom = m_layout.lineNumberTop + m_lineHeight + 1;
    for (int line = 0; line < scene.config->GetNumLines(); ++line) {
        const UnitPlace* first = nullptr;
        const UnitPlace* last = nullptr;
        for (const UnitPlace& unit : m_units)
            if (unit.line == line) {
                if (!first)
                    first = &unit;
                last = &unit;
            }
        if (!first)
            continue;
        p.setPen(pen);
        const int middle = first->box.center().y();
        const bool lastRight = last->box.center().x() > first->box.center().x();
        if (last != first) {
            if (lastRight)
                p.drawLine(first->box.right(), middle, last->box.left(), middle);
            else
                p.drawLine(first->box.left(), middle, last->box.right(), middle);
        }
        // The link leaves the first unit on the side away from the others.
        const bool leftSide = last == first || lastRight;
        const int side = leftSide ? first->box.left() : first->box.right();
        const int out = leftSide ? side - 5 : side + 5;
        p.drawPolyline(QPolygon({QPoint(side, middle), QPoint(out, middle), QPoint(out, linkBottom),
                                 QPoint(pcX, linkBottom), QPoint(pcX, pcMiddle)}));
        const std::string label = fmt::sprintf("L%d", line + 1);
        p.setPen(Qt::black);
        Text(p, out - 1 - TextWidth(label), m_layout.lineNumberTop, label);
    }
}

void SpreadRenderer::DrawUnits(QPainter& p, const SpreadScene& scene)
{
    if (!m_live || !scene.config)
        return;
    m_unitPhase = !m_unitPhase;
    const CParams& params = scene.params;
    const CGeometrySetting& o = params.m_GeometrySetting;
    const bool mixed = o.m_iCableType == CableType::Mixed;
    const QPen cable = mixed ? Pen(Qt::black, 1, Qt::DotLine) : Pen(Qt::black, 2);
    const int symbolMiddle = m_layout.symbolTop + m_channelPictures[0][1].height() / 2;
    const int symbolBottom = m_layout.symbolTop + m_channelPictures[0][1].height();
    for (const UnitPlace& unit : m_units) {
        const auto centre = [this](int channel) {
            return m_view.PositionToX(m_geometry.channels[static_cast<std::size_t>(channel)]);
        };
        const int firstX = centre(unit.channels.front());
        const int lastX = centre(unit.channels.back());
        p.setPen(cable);
        if (o.m_bDrawGeophones && !mixed)
            p.drawLine(firstX, symbolMiddle, lastX, symbolMiddle);
        if (o.m_bDrawBrenlos && o.m_bDrawGeophones) {
            const QRect& box = unit.box;
            if (o.m_iCableType == CableType::SplitSpread) {
                p.drawLine(box.center().x(), symbolMiddle, box.center().x(), box.center().y());
            } else {
                const int attached = o.m_iCableType == CableType::LowEnd ? firstX : lastX;
                const int other = o.m_iCableType == CableType::LowEnd ? lastX : firstX;
                const int near =
                    std::abs(box.left() - attached) < std::abs(box.right() - attached) ? box.left() : box.right();
                p.drawLine(attached, symbolBottom, near, box.center().y());
                if (mixed)
                    p.drawLine(other, symbolBottom, near == box.left() ? box.right() : box.left(), box.center().y());
            }
        }
        if (!o.m_bDrawBrenlos)
            continue;
        StatusLevel level = StatusLevel::Ok;
        const std::optional<int> firstBoard = scene.config->BrenloToBoardNumber(unit.line + 1, unit.unit + 1);
        if (firstBoard && scene.status) {
            const int boards = scene.config->m_Lines[static_cast<std::size_t>(unit.line)]
                                   .m_Units[static_cast<std::size_t>(unit.unit)]
                                   .m_nNumBoards;
            for (int b = 0; b < std::max(boards, 1); ++b) {
                const int board = std::clamp(*firstBoard - 1 + b, 0, kMaxBoards - 1);
                level = std::max(level, scene.status->BoardLevel(unit.line, board));
                if (level == StatusLevel::Error)
                    break;
            }
        }
        const bool inactive = std::ranges::all_of(unit.channels, [&params](int c) {
            return params.m_iChanlMode[static_cast<std::size_t>(c)] == ChannelMode::Inactive;
        });
        int look = inactive ? 2 : 0;
        if (level == StatusLevel::Error && m_unitPhase)
            look = 1;
        else if (level == StatusLevel::Warning && m_unitPhase)
            look = 3;
        p.drawImage(unit.box.topLeft(), m_unitPictures[static_cast<std::size_t>(look)]);

        p.setPen(Qt::black);
        const int rowTop = m_layout.unitTop;
        const std::string number = fmt::sprintf("B%d", unit.unit + 1);
        Text(p, unit.box.right(), rowTop + m_layout.unitRow - m_lineHeight - 2, number);
        const std::string count = fmt::sprintf("%dC", static_cast<int>(unit.channels.size()));
        Text(p, unit.box.center().x() - TextWidth(count) / 2, rowTop + m_lineHeight, count);
        // The channel numbers of the unit's ends beside the box: the one further left on its left.
        const int a = unit.channels.front();
        const int b = unit.channels.back();
        const bool aLeft = centre(a) <= centre(b);
        const std::string leftLabel = fmt::sprintf("%d", (aLeft ? a : b) + 1);
        const std::string rightLabel = fmt::sprintf("%d", (aLeft ? b : a) + 1);
        Text(p, unit.box.left() - TextWidth(leftLabel), rowTop + m_lineHeight, leftLabel);
        Text(p, unit.box.right() + 1, rowTop + m_lineHeight, rightLabel);
    }
}

void SpreadRenderer::DrawGeophones(QPainter& p, const SpreadScene& scene)
{
    if (!m_drawGeophones)
        return;
    const CParams& params = scene.params;
    const CSeisData* record = scene.record.GeometryRecord();
    const int count = static_cast<int>(m_geometry.channels.size());
    const int visibleLeft = m_layout.labelMargin - 8;
    const int visibleRight = m_client.width();
    for (int c = 0; c < count; ++c) {
        const QRect rect = ChannelRect(c);
        if (rect.right() < visibleLeft || rect.left() > visibleRight)
            continue;
        const std::size_t i = static_cast<std::size_t>(c);
        if (record) {
            const ChannelMode mode = RecordMode(record->m_ChannelFlags[i]);
            p.drawImage(rect.topLeft(), m_channelPictures[static_cast<std::size_t>(ModeSlot(mode))][0]);
            if (record->m_FreezeFlags[i])
                p.drawImage(QPoint(rect.left() + rect.width() / 2, rect.top()), m_frozen[0]);
            continue;
        }
        const int slot = ModeSlot(params.m_iChanlMode[i]);
        if (slot > 4)
            continue;
        const bool high = params.IsHighGain(c);
        p.drawImage(rect.topLeft(), m_channelPictures[static_cast<std::size_t>(slot)][high ? 1 : 0]);
        if (params.m_iFreeze[i])
            p.drawImage(QPoint(rect.left() + rect.width() / 2, rect.top()), m_frozen[high ? 1 : 0]);
        if (scene.context.selected[i])
            p.drawImage(rect.topLeft(), m_selection);
    }
    if (record && params.m_GeometrySetting.m_iCableType == CableType::Mixed) {
        p.setPen(Pen(Qt::black, 1));
        const int y = m_layout.symbolTop + m_channelPictures[0][0].height() / 2;
        const int half = m_channelPictures[0][0].width() / 2;
        p.drawLine(m_view.PositionToX(m_view.SpreadMin()) - half, y, m_view.PositionToX(m_view.SpreadMax()) - half, y);
    }
}

void SpreadRenderer::DrawFlagsAndNumbers(QPainter& p, const SpreadScene& scene)
{
    const CParams& params = scene.params;
    const CGeometrySetting& o = params.m_GeometrySetting;
    const CSeisData* record = scene.record.GeometryRecord();
    const int count = static_cast<int>(m_geometry.channels.size());
    const bool channelNumbers =
        m_live && o.m_bDrawGeophones && o.m_bDrawChannelLabel && scene.config && scene.config->GetNumLines() > 0;
    m_traceLabels.Reset();
    m_channelLabels.Reset();
    for (int c = 0; c < count; ++c) {
        const std::size_t i = static_cast<std::size_t>(c);
        const double position = m_geometry.channels[i];
        const int x = m_view.PositionToX(position);
        const bool marked = m_live && i < m_marks.size() && m_marks[i];
        if (marked && o.m_bDrawFlag) {
            p.drawImage(QPoint(x, m_layout.flagTop), m_flag);
            p.setPen(Qt::black);
            Text(p, x, m_layout.offsetTop, fmt::sprintf("%g", std::abs(m_geometry.shot - position)));
            Text(p, x + 2, m_layout.locationTop, fmt::sprintf("%g", position));
        }
        const bool selected = scene.context.selected[i];
        const bool eighth = (c + 1) % 8 == 0;
        QColor colour = Qt::black;
        if (marked)
            colour = selected ? kTeal : kRed;
        else if (eighth)
            colour = selected && m_live ? kTeal : kBlue;
        else if (selected)
            colour = kTeal;
        const bool forced = marked || eighth;
        p.setPen(colour);
        if (o.m_bDrawGeophones) {
            const int number = record ? record->GetChannelNumber(c) : c + 1;
            const std::string label = fmt::sprintf("%d", number);
            const int left = x - TextWidth(label) / 2;
            if (m_traceLabels.Admit(left, left + TextWidth(label), forced))
                Text(p, left, m_layout.traceNumberTop, label);
        }
        if (channelNumbers) {
            const int hardware = std::clamp(
                scene.config->m_bEnableChannelMapping ? scene.config->GetBoardChannelAtPosition(c + 1) - 1 : c, 0,
                kMaxChannels - 1);
            const std::string label = fmt::sprintf("%d", hardware + 1);
            const int left = x - TextWidth(label) / 2;
            if (m_channelLabels.Admit(left, left + TextWidth(label), forced))
                Text(p, left, m_layout.channelNumberTop, label);
        }
    }
    p.setPen(Qt::black);
}

bool SpreadRenderer::BatteriesOrAnimationChanged(const SpreadScene& scene) const
{
    if (m_animationShown || (!scene.armed && scene.params.m_GeometrySetting.m_bDrawCanadian))
        return true;
    if (!m_live || !scene.config || !scene.status)
        return false;
    if (m_batteryBlinks || m_drawnVolts.size() != m_units.size())
        return true;
    for (std::size_t i = 0; i < m_units.size(); ++i)
        if (UnitVolts(scene, m_units[i]).value_or(-1) != m_drawnVolts[i])
            return true;
    return false;
}

void SpreadRenderer::DrawBatteries(QPainter& p, const SpreadScene& scene)
{
    const CGeometrySetting& o = scene.params.m_GeometrySetting;
    m_drawnVolts.clear();
    m_batteryBlinks = false;
    if (!m_live || !scene.config || !scene.status)
        return;
    m_batteryPhase = !m_batteryPhase;
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    for (const UnitPlace& unit : m_units) {
        const std::optional<float> volts = UnitVolts(scene, unit);
        m_drawnVolts.push_back(volts.value_or(-1));
        if (!volts)
            continue;
        const BatteryCharge charge = ChargeOf(*volts);
        m_batteryBlinks = m_batteryBlinks || charge != BatteryCharge::Good;
        if (o.m_bDrawBattery) {
            BatteryLook look = BatteryLook::Good;
            if (charge == BatteryCharge::Low)
                look = m_batteryPhase ? BatteryLook::Low : BatteryLook::Empty;
            else if (charge == BatteryCharge::Fair)
                look = m_batteryPhase ? BatteryLook::Fair : BatteryLook::Empty;
            const QImage& picture = m_batteries[static_cast<std::size_t>(look)];
            const QPoint at(unit.box.center().x() - picture.width() / 2, m_layout.batteryTop);
            p.fillRect(QRect(at, picture.size()), Qt::white);
            p.drawImage(at, picture);
        }
        if (o.m_bDrawBatteryValue) {
            const std::string text = fmt::sprintf("%.1fV", *volts);
            const int left = unit.box.center().x() - TextWidth(text) / 2;
            p.fillRect(QRect(left, m_layout.batteryValueTop, 5 * m_charWidth, m_lineHeight), Qt::white);
            p.setPen(Qt::black);
            Text(p, left, m_layout.batteryValueTop, text);
        }
    }
    p.setBackgroundMode(Qt::TransparentMode);
}

void SpreadRenderer::DrawPC(QPainter& p, const SpreadScene& scene, double position, bool dragging)
{
    if (!m_live || !scene.params.m_GeometrySetting.m_bDrawPC)
        return;
    const QRect rect = PCRect(position);
    p.drawImage(rect.topLeft(), m_pc[dragging ? 1 : 0]);
    const std::string label = fmt::sprintf("%g", position);
    int left = rect.left() - TextWidth(label);
    if (left < m_layout.labelMargin) {
        left = rect.right() + 1;
        if (left + TextWidth(label) > m_client.width() - m_layout.rightMargin)
            left = m_view.PositionToX(position);
    }
    p.setPen(dragging ? kDragGrey : kRed);
    Text(p, left, m_layout.pcLabelTop, label);
    p.setPen(Qt::black);
}

void SpreadRenderer::DrawAnimation(QImage& picture, const SpreadScene& scene)
{
    if (scene.armed || !scene.params.m_GeometrySetting.m_bDrawCanadian) {
        if (m_animationShown)
            m_animation.RestoreBackground(picture);
        m_animationShown = false;
        return;
    }
    m_animation.DrawTransparent(picture, m_animationX, m_layout.animationTop);
    m_animationShown = true;
}

void SpreadRenderer::DrawShotPreview(QImage& picture, const SpreadScene& scene, double position)
{
    QPainter p(&picture);
    p.setFont(m_font);
    p.setClipRect(DrawingArea());
    DrawTaperGain(p, scene, position, true);
    DrawTriggerLine(p, scene, position, true);
    DrawShot(p, scene, position, true);
}

void SpreadRenderer::DrawPCPreview(QImage& picture, const SpreadScene& scene, double position)
{
    QPainter p(&picture);
    p.setFont(m_font);
    p.setClipRect(DrawingArea());
    DrawNetwork(p, scene, position, true);
    DrawPC(p, scene, position, true);
}

std::optional<int> SpreadRenderer::HitChannel(QPoint point) const
{
    if (!m_drawGeophones)
        return std::nullopt;
    for (int c = 0; c < static_cast<int>(m_geometry.channels.size()); ++c)
        if (ChannelRect(c).contains(point))
            return c;
    return std::nullopt;
}

std::optional<UnitPlace> SpreadRenderer::HitUnit(QPoint point) const
{
    for (const UnitPlace& unit : m_units)
        if (unit.box.contains(point))
            return unit;
    return std::nullopt;
}

bool SpreadRenderer::InShotRow(int y) const
{
    return y >= m_layout.shotTop && y < m_layout.shotTop + m_layout.shotRow;
}

bool SpreadRenderer::InFlagRow(int y) const
{
    return y >= m_layout.flagTop && y < m_layout.flagTop + m_layout.flagRow;
}

bool SpreadRenderer::InPCRow(int y) const
{
    return y >= m_layout.pcTop && y < m_layout.pcTop + m_layout.pcRow;
}
