#include "widgets/form/form.h"

#include "platform/qt_text.h"
#include "widgets/zov_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// The columns of a section that flows down. The second takes up the spare width.
constexpr int kLabelColumn = 0;
constexpr int kControlColumn = 1;
constexpr int kColumnsDown = 2;

constexpr int kSpacingAcross = 8;
constexpr int kSpacingDown = 5;

// A scrolling control that asks for a number of lines in place of Qt's fixed 256 x 192 pixels.
template <class Control>
class LinesHigh : public Control {
public:
    explicit LinesHigh(int lines) : m_lines(lines) {}

    QSize sizeHint() const override
    {
        return {Control::sizeHint().width(), (this->fontMetrics().lineSpacing() + 2) * m_lines + 8};
    }

private:
    int m_lines;
};

// A layout that packs its items at the top left, unless one of them wants to grow that way.
class PackedGrid : public QGridLayout {
public:
    PackedGrid(QWidget* parent, bool packAcross) : QGridLayout(parent), m_packAcross(packAcross) {}

    void setGeometry(const QRect& given) override
    {
        QRect rect = given;
        if (m_packAcross && !m_spread && !(expandingDirections() & Qt::Horizontal))
            rect.setWidth(std::min(rect.width(), sizeHint().width()));
        if (!(expandingDirections() & Qt::Vertical))
            rect.setHeight(
                std::min(rect.height(), hasHeightForWidth() ? heightForWidth(rect.width()) : sizeHint().height()));
        QGridLayout::setGeometry(rect);
    }

    void Spread() { m_spread = true; }

private:
    bool m_packAcross;
    bool m_spread = false;
};

QLabel* NewCompanion()
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    return label;
}

bool GrowsAcross(const QWidget* widget)
{
    return (widget->sizePolicy().expandingDirections() & Qt::Horizontal) && widget->maximumWidth() == QWIDGETSIZE_MAX;
}

} // namespace

Form::Form(CZovDialog& dialog, QWidget* widget, Flow flow, int columns)
    : Chained(dialog, widget), m_grid(new PackedGrid(widget, flow != Flow::Down)), m_flow(flow), m_columns(columns)
{
    m_grid->setHorizontalSpacing(kSpacingAcross);
    m_grid->setVerticalSpacing(kSpacingDown);
    if (flow == Flow::Down)
        m_grid->setColumnStretch(kControlColumn, 1);
}

Form& Form::Group(const std::string& title, const std::string& name)
{
    return Section(new QGroupBox(ToQString(title)), Flow::Down, 0, name);
}

Form& Form::Column()
{
    return Section(new QWidget, Flow::Down, 0);
}

Form& Form::Row()
{
    return Section(new QWidget, Flow::Across, 0);
}

Form& Form::Grid(int columns)
{
    return Section(new QWidget, Flow::Cells, columns);
}

Form& Form::Inside(QWidget* widget)
{
    return Make<Form>(widget, Flow::Down);
}

TextField& Form::Text(const std::string& name, const std::string& label, const TextSource& source)
{
    TextField& field = MakeText(new QLineEdit, source);
    PlaceLabelled(field, name, label);
    return field;
}

TextField& Form::Memo(const std::string& name, const TextSource& source, int lines)
{
    auto* memo = new LinesHigh<QPlainTextEdit>(lines);
    memo->setTabChangesFocus(true);
    TextField& field = MakeText(memo, source);
    Place(field, name);
    return field;
}

TextField& Form::EditableCombo(const std::string& name, const std::string& label, const TextSource& source,
                               const std::vector<std::string>& suggestions)
{
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    TextField& field = MakeText(combo, source);
    field.SetSuggestions(suggestions);
    PlaceLabelled(field, name, label);
    return field;
}

WidgetField& Form::Radio(RadioButtons& group, Choice choice)
{
    QAbstractButton* button = group.AddButton(std::move(choice));
    return Add(FromQString(button->objectName()), button);
}

LabelField& Form::Label(const std::string& text)
{
    return Label({}, text);
}

LabelField& Form::Label(const std::string& name, const std::string& text)
{
    auto& field = Make<LabelField>(text);
    Place(field, name);
    return field;
}

ButtonField& Form::Button(const std::string& name, const std::string& text, std::function<void()> action)
{
    auto& field = Make<ButtonField>(text, std::move(action));
    Place(field, name);
    return field;
}

WidgetField& Form::Add(const std::string& name, QWidget* widget)
{
    auto& field = Make<WidgetField>(widget);
    Place(field, name);
    return field;
}

WidgetField& Form::Add(const std::string& name, const std::string& label, QWidget* widget)
{
    auto& field = Make<WidgetField>(widget);
    PlaceLabelled(field, name, label);
    return field;
}

void Form::Skip()
{
    if (m_flow == Flow::Across) {
        m_grid->addItem(new QSpacerItem(0, 0), m_row, m_column);
        Advance(true);
    } else
        Advance(false);
}

QWidget* Form::NewCombo()
{
    auto* combo = new QComboBox;
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

QWidget* Form::NewList(int lines)
{
    return new LinesHigh<QListWidget>(lines);
}

void Form::Adopt(std::unique_ptr<Field> field)
{
    m_dialog.m_fields.push_back(std::move(field));
}

TextField& Form::MakeText(QWidget* widget, const TextSource& source)
{
    auto& field = Make<TextField>(widget);
    field.Set(source.text);
    field.m_setting = source.setting;
    return field;
}

Form& Form::Section(QWidget* widget, Flow flow, int columns, const std::string& name)
{
    auto& section = Make<Form>(widget, flow, columns);
    if (!qobject_cast<QGroupBox*>(widget))
        section.m_grid->setContentsMargins(0, 0, 0, 0);
    Place(section, name);
    return section;
}

void Form::Place(Field& field, const std::string& name)
{
    QWidget* widget = field.Widget();
    widget->setObjectName(ToQString(name));
    if (m_flow == Flow::Down)
        m_grid->addWidget(widget, m_row, 0, 1, kColumnsDown,
                          qobject_cast<QAbstractButton*>(widget) ? Qt::AlignLeft : Qt::Alignment());
    else
        m_grid->addWidget(widget, m_row, m_column);

    // Group boxes side by side share the full width, so that their frames line up with those above and below.
    if (qobject_cast<QGroupBox*>(widget))
        static_cast<PackedGrid*>(m_grid)->Spread();
    Advance(GrowsAcross(widget));
}

void Form::PlaceLabelled(Field& field, const std::string& name, const std::string& label)
{
    QWidget* widget = field.Widget();
    widget->setObjectName(ToQString(name));
    field.m_label = NewCompanion();
    field.m_label->setObjectName(ToQString(name + ".label"));
    field.m_label->setBuddy(widget);
    field.m_unit = NewCompanion();
    field.m_unit->setObjectName(ToQString(name + ".unit"));

    auto* line = new QHBoxLayout;
    line->setSpacing(kSpacingAcross);
    if (m_flow == Flow::Down) {
        m_grid->addWidget(field.m_label, m_row, kLabelColumn);
        m_grid->addLayout(line, m_row, kControlColumn);
    } else {
        m_grid->addLayout(line, m_row, m_column);
        line->addWidget(field.m_label);
    }
    line->addWidget(widget, GrowsAcross(widget) ? 1 : 0);
    line->addWidget(field.m_unit);
    if (!GrowsAcross(widget))
        line->setAlignment(Qt::AlignLeft);
    field.SetLabel(label);
    Advance(GrowsAcross(widget));
}

void Form::PlaceRadios(RadioButtons& field, const Choices& choices, int columns)
{
    if (choices.items.empty()) {
        field.Widget()->setParent(Widget());
        field.Widget()->setFixedSize(0, 0);
        return;
    }
    auto* grid = new QGridLayout(field.Widget());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(kSpacingDown);
    const int rows = (static_cast<int>(choices.items.size()) + columns - 1) / columns;
    for (int index = 0; const Choice& choice : choices.items) {
        grid->addWidget(field.AddButton(choice), index % rows, index / rows);
        ++index;
    }
    Place(field, FromQString(field.m_group->objectName()));
}

void Form::Advance(bool grows)
{
    if (m_flow != Flow::Down && grows) {
        m_grid->setColumnStretch(m_column, 1);
        static_cast<PackedGrid*>(m_grid)->Spread();
    }
    if (m_flow == Flow::Down || ++m_column == m_columns) {
        m_column = 0;
        ++m_row;
    }
}
