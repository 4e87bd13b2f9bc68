#include "pelmor/graphs/cell_graph.h"

#include "pelmor/pelmor_util.h"
#include "platform/qt_text.h"

#include <QPainter>

namespace {

constexpr std::size_t kRowsColumn = 1;
constexpr std::size_t kColumnsColumn = 2;
constexpr std::size_t kFirstCell = 3;
constexpr std::size_t kAxisNumbers = 4;
constexpr int kPlaces = 4;
constexpr int kColorsPerBand = 128;

} // namespace

bool CellGraph::IsSound(Record record)
{
    if (record.size() <= kFirstCell + kAxisNumbers)
        return false;
    const std::int64_t rows = Saturate(record[kRowsColumn]), columns = Saturate(record[kColumnsColumn]);
    return rows > 0 && columns > 0 && std::cmp_less_equal(rows * columns, record.size() - kFirstCell - kAxisNumbers);
}

QString CellGraph::Info() const
{
    return InfoLine("CellGraph v1.3.10");
}

void CellGraph::SetSettings(const CellGraphSettings& settings)
{
    m_settings = settings;
    Respond();
}

QString CellGraph::Description() const
{
    return ToQString(m_loader.Description(kFirstCell));
}

void CellGraph::Update()
{
    m_record = m_loader.RecordAt(m_loader.Current());
    if (m_record.empty()) {
        SetLimits({});
        return SetAxisValues({});
    }
    m_rows = Saturate(m_record[kRowsColumn]);
    m_columns = Saturate(m_record[kColumnsColumn]);
    const auto [low, high] = std::ranges::minmax(m_record.first(m_record.size() - kAxisNumbers).subspan(kFirstCell));
    m_range = m_settings.fixedRange.value_or(ValueRange{low, high});

    const Limits limits = ZoomWindow().value_or(Extent());
    const QPointF lowerLeft = Position(limits.left, limits.bottom), upperRight = Position(limits.right, limits.top);
    SetLimits(limits);
    SetAxisValues({lowerLeft.x(), upperRight.x(), lowerLeft.y(), upperRight.y()});
}

QPointF CellGraph::Position(double column, double row) const
{
    const Record axes = m_record.last(kAxisNumbers);
    return {axes[0] * column + axes[1], axes[2] * row + axes[3]};
}

double CellGraph::Value(int row, int column) const
{
    return m_record[kFirstCell + std::size_t(row) * m_columns + column];
}

int CellGraph::ColorIndex(int row, int column) const
{
    const double scale = std::max(0.00001, Colors().length() / (100 * (m_range.high - m_range.low)));
    return Saturate((100 * Value(row, column) - 100 * m_range.low) * scale);
}

// 0 marks a cell about which the model says nothing.
QColor CellGraph::CellColor(int row, int column) const
{
    if (Value(row, column) == 0)
        return Qt::white;
    const double divisor = m_settings.CMapDiv();
    const int layer = Saturate(std::floor(ColorIndex(row, column) / divisor + 0.5) * divisor);
    return Colors().MAP(std::clamp(layer, 0, Colors().length() - 1));
}

void CellGraph::drawGraph(QPainter& painter)
{
    painter.setClipRect(DrawingArea().adjusted(1, 0, 0, 0));
    for (int row = 0; row < m_rows; ++row)
        for (int column = 0; column < m_columns; ++column)
            painter.fillRect(QRectF(translate(column, row), translate(column + 1, row + 1)).normalized(),
                             CellColor(row, column));
    if (m_settings.drawLines)
        DrawBandLines(painter);
}

void CellGraph::DrawBandLines(QPainter& painter) const
{
    const auto band = [this](int row, int column) { return ColorIndex(row, column) / kColorsPerBand; };
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (column > 0 && band(row, column) != band(row, column - 1))
                drawLine(painter, column, row, column, row + 1);
            if (row > 0 && band(row, column) != band(row - 1, column))
                drawLine(painter, column, row, column + 1, row);
        }
    }
}

void CellGraph::DrawClickInfo(QPainter& painter, QPoint pixel)
{
    const QPointF cell = unTranslate(pixel);
    if (!(cell.x() >= 0 && cell.x() < m_columns && cell.y() >= 0 && cell.y() < m_rows))
        return;

    const QPointF position = Position(cell.x(), cell.y());
    const QFontMetrics font = fontMetrics();
    int baseline = std::max(pixel.y(), font.height());
    for (const QString& line :
         {"(" + PU_DToS(position.x(), kPlaces) + "," + PU_DToS(position.y(), kPlaces) + ")",
          Description() + " " + PU_DToS(Value(Saturate(cell.y()), Saturate(cell.x())), kPlaces)}) {
        painter.drawText(std::min(pixel.x(), DrawingArea().width() - font.horizontalAdvance(line)), baseline, line);
        baseline += font.height();
    }
}
