#include "geometry/setup/geometry_dlg.h"

#include "geometry/drawing_area.h"
#include "geometry/positions.h"
#include "geometry/setup/spread_drawing.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <charconv>
#include <fmt/printf.h>

namespace {

using Row = CPJGeometryDlg::Row;

constexpr const char* kInvalidInput = "INVALID INPUT!";

constexpr const char* kPrompts[] = {
    "USE LEFT/RIGHT KEYS SHIFT SHOT POINT BY PHONE INTERVAL \nOR ENTER NEW SHOT LOCATION. \nPRESS ENTER WHEN DONE. "
    "\nDOWN KEY FOR PHONE INTERVAL",
    "USE LEFT/RIGHT KEYS TO SELECT INTERVAL \nTHEN ENTER NEW PHONE INTERVAL. \nUSE - KEY REVERSES DIRECTION \nUP KEY "
    "FOR SHOT POINT, DOWN FOR PHONE POSITION",
    "USE LEFT/RIGHT KEYS TO SELECT PHONE \nTHEN ENTER NEW PHONE POSITION. \nPRESS ENTER WHEN DONE. \nUP KEY FOR PHONE "
    "INTERVAL, DOWN FOR PREAMP GAIN",
    "", // built from the channel
    "1 - DATA, 2 - AUX, 3 - N/A, 4 - INACTIVE \nUSE LEFT/RIGHT KEYS TO SELECT CHANNEL. \nPRESS ENTER WHEN DONE. \nUP "
    "KEY FOR PREAMP GAIN, DOWN FOR CHANNEL FREEZE",
    "1 - NO, 2 - YES \nUSE LEFT/RIGHT KEYS TO SELECT CHANNEL.\nPRESS ENTER WHEN DONE. \nUP KEY FOR CHANNEL USE, DOWN "
    "TO "
    "OK BUTTON",
    "USE TAB KEY TO GET TO INDIVIDUAL SETTINGS",
    "",
    "",
    "",
};

constexpr const char* kUseTexts[] = {"DATA", "AUX", "PILOT", "INACTIVE", "INVALID", "WACKER"};

const char* UseText(ChannelMode use)
{
    const auto code = static_cast<std::size_t>(use);
    return code < std::size(kUseTexts) ? kUseTexts[code] : "";
}

int RowIndex(Row row)
{
    return static_cast<int>(row);
}

// The edit rows, Interval to Freeze, as an index into the table of edits.
int EditRow(Row row)
{
    return RowIndex(row) - RowIndex(Row::Interval);
}

bool IsEditRow(Row row)
{
    return row >= Row::Interval && row <= Row::Freeze;
}

// A number as typed, or nothing: text that is no number changes nothing.
std::optional<double> ParseNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::string UnitText(const CParams& params, const CSeisData* record)
{
    if (record)
        return record->m_bMetric ? "( In Meters )" : "( In Feet )";
    switch (params.m_GeophonesLocation.m_iGeophoneIntervalUnitForDisplay) {
    case LocationUnit::Meters: return "( In Meters )";
    case LocationUnit::Feet: return "( In Feet )";
    default: return "( In Stations )";
    }
}

} // namespace

CPJGeometryDlg::CPJGeometryDlg(CParams& params, const CInitInfo& system, CSeisData* fileRecord, DataState memory,
                               Row startRow, QWidget* parent)
    : CZovDialog(GeometryCaption("geometry", fileRecord), parent), m_params(params),
      m_table(params, system.GetTotalChannels(), fileRecord), m_memoryClear(memory == DataState::MemoryClear),
      m_startRow(startRow)
{
    Form& form = Body();
    form.Label("unit", UnitText(params, fileRecord)).Centered();
    m_drawing = new DrawingArea([this](QPainter& painter, const QRect& area) { DrawSpread(painter, area, m_table); },
                                {560, 90});
    form.Add("drawing", m_drawing);
    m_shot = new QLineEdit;
    m_shot->setText(QString::fromStdString(fmt::format("{:g}", m_table.Shot())));
    form.Row().Add("shot", "Shot coordinate", m_shot);
    m_cells.push_back({m_shot, {Row::Shot, 0}});
    connect(m_shot, &QLineEdit::textEdited, this, [this] { OnShotTyped(); });
    AddTable(form);

    m_scrollBar = new QScrollBar(Qt::Horizontal);
    m_scrollBar->setRange(0, std::max(0, m_table.Size() - 1));
    m_scrollBar->setPageStep(kVisibleColumns);
    m_scrollBar->setVisible(m_table.Size() > kVisibleColumns);
    form.Add("scrollBar", m_scrollBar);
    m_cells.push_back({m_scrollBar, {Row::ScrollBar, 0}});
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_filling)
            SetCurrentCell(value, Row::ScrollBar, true);
    });

    m_ripple = &form.Check("ripple", "Ripple", params.m_bRipple);
    m_ripple->Enable(!fileRecord);
    m_cells.push_back({m_ripple->Box(), {Row::Ripple, 0}});
    m_prompt = &form.Label("prompt", kPrompts[0]);
    m_warning = &form.Label("warning", "");
    m_warning->Widget()->setStyleSheet("color: red");

    // A number still being typed counts as entered.
    OnCheck([this] { return CommitEdit(); });
    OnStore([this, fileRecord] {
        m_table.Store();
        if (!fileRecord)
            m_params.m_bRipple = m_ripple->Value();
    });
}

CPJGeometryDlg::~CPJGeometryDlg() = default;

void CPJGeometryDlg::AddTable(Form& form)
{
    Form& grid = form.Grid(kVisibleColumns + 1);
    grid.Label("Trace #");
    for (int k = 0; k < kVisibleColumns; ++k)
        m_traceLabels[k] = &grid.Label(fmt::format("trace{}", k + 1), "").Centered();
    const std::pair<Row, const char*> rows[] = {{Row::Interval, "Phone interval"},
                                                {Row::Position, "Geophone coordinate"},
                                                {Row::Gain, "Preamp gain"},
                                                {Row::Use, "Channel use"},
                                                {Row::Freeze, "Freeze"}};
    for (const auto& [row, title] : rows) {
        grid.Label(title);
        for (int k = 0; k < kVisibleColumns; ++k)
            m_edits[EditRow(row)][k] = AddCell(grid, row, k);
    }
}

QLineEdit* CPJGeometryDlg::AddCell(Form& grid, Row row, int visibleColumn)
{
    static constexpr const char* kNames[] = {"interval", "position", "gain", "use", "freeze"};
    auto* edit = new QLineEdit;
    edit->setFixedWidth(QFontMetrics(edit->font()).horizontalAdvance("HIGH 000") + 16);
    edit->setReadOnly(row >= Row::Gain);
    grid.Add(fmt::format("{}{}", kNames[EditRow(row)], visibleColumn + 1), edit);
    m_cells.push_back({edit, {row, visibleColumn}});
    return edit;
}

void CPJGeometryDlg::OnInitDialog()
{
    OkButton().Button()->setAutoDefault(false);
    for (const auto& [control, cell] : m_cells)
        control->installEventFilter(this);
    for (QPushButton* button : {OkButton().Button(), CancelButton().Button()})
        button->installEventFilter(this);
    m_okButton = OkButton().Button();
    m_cancelButton = CancelButton().Button();
    m_cells.push_back({OkButton().Button(), {Row::Ok, 0}});
    m_cells.push_back({CancelButton().Button(), {Row::Cancel, 0}});

    const int size = m_table.Size();
    for (int k = 0; k < kVisibleColumns; ++k) {
        const bool shown = k < size;
        m_traceLabels[k]->Show(shown);
        for (Row row : {Row::Position, Row::Gain, Row::Use, Row::Freeze})
            Edit(row, k)->setVisible(shown);
        Edit(Row::Interval, k)->setVisible(k < std::min(kVisibleColumns - 1, size - 1));
    }
    FillAllRows();
    SetCurrentCell(0, m_startRow, true);
}

QLineEdit* CPJGeometryDlg::Edit(Row row, int visibleColumn) const
{
    return m_edits.at(EditRow(row)).at(visibleColumn);
}

QWidget* CPJGeometryDlg::Control(Row row, int column) const
{
    switch (row) {
    case Row::Shot: return m_shot;
    case Row::ScrollBar: return m_scrollBar;
    case Row::Ripple: return m_ripple->Box();
    case Row::Ok: return m_okButton;
    case Row::Cancel: return m_cancelButton;
    default: return Edit(row, std::clamp(column - m_firstVisible, 0, kVisibleColumns - 1));
    }
}

int CPJGeometryDlg::LastColumn(Row row) const
{
    return std::max(0, m_table.Size() - (row == Row::Interval ? 2 : 1));
}

bool CPJGeometryDlg::IsGainEditable(int column) const
{
    return m_memoryClear && !m_table.IsFileMode() && !m_table.IsGainSetByStyle(column);
}

bool CPJGeometryDlg::IsUseEditable(int column) const
{
    const ChannelMode use = m_table[column].use;
    return m_memoryClear && !m_table.IsFileMode() && use != ChannelMode::Pilot && use != ChannelMode::Wacker;
}

bool CPJGeometryDlg::IsRowAvailable(Row row, int column) const
{
    if (row == Row::Gain)
        return IsGainEditable(std::min(column, LastColumn(row)));
    if (row == Row::Use)
        return IsUseEditable(std::min(column, LastColumn(row)));
    return true;
}

void CPJGeometryDlg::FillAllRows()
{
    const QSignalBlocker blocker(m_scrollBar);
    m_filling = true;
    const int size = m_table.Size();
    for (int k = 0; k < kVisibleColumns && m_firstVisible + k < size; ++k) {
        const int column = m_firstVisible + k;
        m_traceLabels[k]->Set(std::to_string(m_table[column].number));
        if (column < size - 1)
            Edit(Row::Interval, k)
                ->setText(QString::fromStdString(fmt::format("{:.2f}", m_table.Interval(column) / 100.0)));
        Edit(Row::Position, k)
            ->setText(QString::fromStdString(fmt::format("{:.2f}", m_table[column].position / 100.0)));
        Edit(Row::Gain, k)->setText(QString::fromStdString(m_table.GainText(column)));
        Edit(Row::Use, k)->setText(UseText(m_table[column].use));
        Edit(Row::Freeze, k)->setText(m_table[column].frozen ? "YES" : "NO");
    }
    m_filling = false;
    m_drawing->update();
}

std::string CPJGeometryDlg::Prompt() const
{
    if (m_row != Row::Gain)
        return kPrompts[RowIndex(m_row)];
    const char* rest = "USE LEFT/RIGHT KEYS TO SELECT CHANNEL. \nPRESS ENTER WHEN DONE. \nUP KEY FOR PHONE POSITION, "
                       "DOWN FOR CHANNEL USE";
    if (m_ripple->Value() || m_table.IsFileMode())
        return std::string("1 - LOW GAIN    2 - HIGH GAIN \n") + rest;
    const int index = m_table[m_column].index;
    return fmt::sprintf("1 - LOW GAIN (%d DB)      2 - HIGH GAIN (%d DB)\n%s", m_params.GetLowGainDb(index),
                        m_params.GetHighGainDb(index), rest);
}

void CPJGeometryDlg::SetCurrentCell(int column, Row row, bool setFocus)
{
    const int size = m_table.Size();
    column = std::clamp(column, 0, LastColumn(row));
    int first = column < 4 ? 0 : column < size - 3 ? column - 3 : size - kVisibleColumns;
    first = std::max(first, 0);
    const bool scrolled = first != m_firstVisible;
    m_row = row;
    m_column = column;
    m_firstVisible = first;
    {
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setValue(column);
    }
    if (scrolled)
        FillAllRows();
    m_prompt->Set(Prompt());
    if (!setFocus)
        return;
    m_filling = true;
    QWidget* target = Control(row, column);
    target->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->selectAll();
    m_filling = false;
}

bool CPJGeometryDlg::CommitEdit()
{
    if (m_row != Row::Interval && m_row != Row::Position)
        return true;
    const std::optional<double> value = ParseNumber(Control(m_row, m_column)->property("text").toString());
    const bool done = value && (m_row == Row::Interval ? m_table.SetInterval(m_column, *value)
                                                       : m_table.SetPosition(m_column, *value));
    if (!done)
        Warn(value ? kPositionRangeFault : kInvalidInput);
    FillAllRows();
    return done;
}

void CPJGeometryDlg::OnFieldFocus(Cell cell)
{
    if (m_filling)
        return;
    const int column = IsEditRow(cell.row) ? m_firstVisible + cell.column : cell.row == Row::Shot ? 0 : m_column;
    if (cell.row == m_row && column == m_column)
        return;
    CommitEdit();
    SetCurrentCell(column, cell.row, false);
}

void CPJGeometryDlg::OnShotTyped()
{
    if (const std::optional<double> shot = ParseNumber(m_shot->text()); shot && m_table.MoveShot(*shot))
        FillAllRows();
}

void CPJGeometryDlg::Warn(const std::string& text)
{
    QApplication::beep();
    m_warning->Set(text);
}

void CPJGeometryDlg::StepDown()
{
    Row row = m_row == Row::Cancel ? Row::Shot : static_cast<Row>(RowIndex(m_row) + 1);
    while ((row == Row::Gain || row == Row::Use) && !IsRowAvailable(row, m_column))
        row = static_cast<Row>(RowIndex(row) + 1);
    SetCurrentCell(m_column, row, true);
}

void CPJGeometryDlg::StepUp()
{
    Row row = m_row == Row::Shot ? Row::Cancel : static_cast<Row>(RowIndex(m_row) - 1);
    while ((row == Row::Gain || row == Row::Use) && !IsRowAvailable(row, m_column))
        row = static_cast<Row>(RowIndex(row) - 1);
    SetCurrentCell(m_column, row, true);
}

void CPJGeometryDlg::EnterKeypadDigit(int digit)
{
    if (m_table.IsFileMode() || !IsEditRow(m_row) || m_row < Row::Gain)
        return;
    const int v = digit - 1;
    const SpreadTable::Column& column = m_table[m_column];
    if (m_row == Row::Gain) {
        if (v != 0 && v != 1)
            return Warn(kInvalidInput);
        if (!m_memoryClear)
            return Warn(kInvalidInput);
        if (m_table.IsGainSetByStyle(m_column)) {
            const GainStyle style = m_table.GetGainStyle();
            const char* name = style == GainStyle::AllHigh                             ? "ALL HIGH GAIN"
                               : style == GainStyle::Taper || style == GainStyle::Roll ? "TAPER"
                                                                                       : "ALL LOW GAIN";
            return Warn(fmt::sprintf("CURRENT GAIN STYLE IS %s, \nSELECT SET PREAMP GAINS TO CHANGE GAIN STYLE", name));
        }
        m_table.SetGain(m_column, v == 1, m_ripple->Value());
        m_gainChanged = true;
    } else if (m_row == Row::Use) {
        if (v != 0 && v != 1 && v != 3)
            return Warn(kInvalidInput);
        if (column.use == ChannelMode::Wacker)
            return Warn("WACKER CHANNEL MUST BE CHANGED FROM RANDOM SOURCE CORRELATION MENU!");
        if (column.use == ChannelMode::Pilot)
            return Warn("PILOT CHANNEL MUST BE CHANGED FROM CORRELATION MENU!");
        if (!m_memoryClear)
            return Warn(kInvalidInput);
        m_table.SetUse(m_column, static_cast<ChannelMode>(v), m_ripple->Value());
        m_useChanged = true;
    } else {
        if (v != 0 && v != 1)
            return Warn(kInvalidInput);
        if (m_params.m_nClateMode == StackMode::Replace)
            return Warn(kInvalidInput);
        m_table.SetFrozen(m_column, v == 1);
        m_freezeChanged = true;
    }
    FillAllRows();
}

bool CPJGeometryDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (const auto& [control, cell] : m_cells)
            if (control == watched)
                OnFieldFocus(cell);
    if (event->type() == QEvent::KeyPress)
        return OnKey(static_cast<const QKeyEvent&>(*event));
    return CZovDialog::eventFilter(watched, event);
}

bool CPJGeometryDlg::OnKey(const QKeyEvent& key)
{
    m_warning->Set("");
    const int last = LastColumn(m_row);
    const bool pageRow = m_row == Row::Position;
    switch (key.key()) {
    case Qt::Key_Tab:
        if (m_row == Row::ScrollBar || m_row == Row::Ripple || m_row == Row::Ok)
            return false;
        CommitEdit();
        if (m_row >= Row::Freeze)
            SetCurrentCell(m_column, m_row == Row::Cancel ? Row::Shot : Row::ScrollBar, true);
        else
            StepDown();
        return true;
    case Qt::Key_Backtab: return false;
    case Qt::Key_Right:
        if (m_row == Row::Shot) {
            if (m_table.MoveShot(m_table.Shot() + m_table.GeophoneInterval()))
                m_shot->setText(QString::fromStdString(fmt::format("{:g}", m_table.Shot())));
            FillAllRows();
        } else if (m_column < last) {
            CommitEdit();
            ++m_column;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Backspace:
        if (m_row == Row::Shot) {
            if (key.key() == Qt::Key_Backspace)
                return false;
            if (m_table.MoveShot(m_table.Shot() - m_table.GeophoneInterval()))
                m_shot->setText(QString::fromStdString(fmt::format("{:g}", m_table.Shot())));
            FillAllRows();
        } else if (m_column > 0) {
            CommitEdit();
            --m_column;
        }
        break;
    case Qt::Key_Up:
        CommitEdit();
        StepUp();
        return true;
    case Qt::Key_Down:
        CommitEdit();
        StepDown();
        return true;
    case Qt::Key_PageUp: m_column = std::max(0, m_column - (pageRow ? 5 : 6)); break;
    case Qt::Key_PageDown: m_column = std::min(last, m_column + (pageRow ? 5 : 6)); break;
    case Qt::Key_Home: m_column = 0; break;
    case Qt::Key_End: m_column = last; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return false;
    default:
        if (m_row == Row::Interval && key.text() == "-") {
            QApplication::beep();
            return true;
        }
        if (m_row >= Row::Gain && m_row <= Row::ScrollBar) {
            if (key.text().size() == 1 && key.text()[0].isDigit())
                EnterKeypadDigit(key.text()[0].digitValue());
            return true;
        }
        return false;
    }
    SetCurrentCell(m_column, m_row, true);
    return true;
}
