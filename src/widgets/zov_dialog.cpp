#include "widgets/zov_dialog.h"

#include "platform/qt_text.h"
#include "widgets/message_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// Where the last dialog was closed, and so where the operator is looking.
std::optional<QPoint> g_rememberedCenter;

void CollectTabStops(const QLayout& layout, std::vector<QWidget*>& stops)
{
    for (int index = 0; index < layout.count(); ++index) {
        QLayoutItem* item = layout.itemAt(index);
        QWidget* widget = item->widget();
        if (widget && widget->focusPolicy() != Qt::NoFocus)
            stops.push_back(widget);
        else if (const QLayout* inner = widget ? widget->layout() : item->layout())
            CollectTabStops(*inner, stops);
    }
}

} // namespace

CZovDialog::CZovDialog(const std::string& caption, QWidget* parent) : QDialog(parent), m_buttons(new QHBoxLayout)
{
    SetCaption(caption);

    auto body = std::make_unique<Form>(*this, new QWidget, Form::Flow::Down);
    m_body = body.get();
    m_body->Widget()->layout()->setContentsMargins(0, 0, 0, 0);
    m_fields.push_back(std::move(body));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(m_body->Widget(), 1);
    layout->addLayout(m_buttons);
    m_buttons->setSpacing(6);
    m_buttons->addStretch();
    m_ok = &AddButton("ok", "OK", [this] { accept(); });
    m_cancel = &AddButton("cancel", "Cancel", [this] { reject(); });
    m_ok->Button()->setDefault(true);
}

CZovDialog::~CZovDialog()
{
    // The controls outlive the fields, and a list still reports changes while it is taken apart.
    for (const auto& field : m_fields)
        field->Widget()->blockSignals(true);
}

bool CZovDialog::DoModal()
{
    return exec() == Accepted;
}

void CZovDialog::SetCaption(const std::string& caption)
{
    setWindowTitle(caption.empty() ? QApplication::applicationName() : ToQString(caption));
}

void CZovDialog::Refresh()
{
    for (const auto& refresh : m_refreshes)
        refresh();
    for (const auto& field : m_fields)
        field->ApplyRules();
}

bool CZovDialog::Refuse(const std::string& message)
{
    ShowMessage(this, message, BoxIcon::Warning);
    return false;
}

void CZovDialog::HideControl(const std::string& name)
{
    HideControls(name, 1);
}

void CZovDialog::ShowControl(const std::string& name, bool show)
{
    ForFields(name, 1, [show](Field& field) { field.Show(show); });
}

void CZovDialog::EnableControl(const std::string& name, bool enable)
{
    EnableControls(name, 1, enable);
}

void CZovDialog::FocusControl(const std::string& name)
{
    ForFields(name, 1, [](Field& field) { field.Focus(); });
}

void CZovDialog::SetControlText(const std::string& name, const std::string& text)
{
    if (auto* control = findChild<QWidget*>(ToQString(name)))
        for (const char* property : {"text", "title", "plainText"})
            if (control->property(property).isValid())
                control->setProperty(property, ToQString(text));
}

void CZovDialog::HideControls(const std::string& first, int count)
{
    ForFields(first, count, [](Field& field) { field.Show(false); });
}

void CZovDialog::ShowControls(const std::string& first, int count)
{
    ForFields(first, count, [](Field& field) { field.Show(true); });
}

void CZovDialog::EnableControls(const std::string& first, int count, bool enable)
{
    ForFields(first, count, [enable](Field& field) { field.Enable(enable); });
}

void CZovDialog::SetListBoxHorizontalExtent(QListWidget& list)
{
    list.setTextElideMode(Qt::ElideNone);
    list.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CZovDialog::accept()
{
    OnOK();
}

void CZovDialog::reject()
{
    OnCancel();
}

void CZovDialog::done(int result)
{
    if (m_followsCenter && isVisible())
        g_rememberedCenter = pos() + QPoint(width() / 2, height() / 2);
    QDialog::done(result);
}

void CZovDialog::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        Initialize();
        MoveToRememberedCenter();
    }
    for (QTimer* timer : m_timers)
        visible ? timer->start() : timer->stop();
    QDialog::setVisible(visible);
}

ButtonField& CZovDialog::AddButton(const std::string& name, const std::string& text, std::function<void()> action)
{
    auto button = std::make_unique<ButtonField>(*this, text, std::move(action));
    ButtonField& added = *button;
    added.Widget()->setObjectName(ToQString(name));
    m_buttons->addWidget(added.Widget());
    m_fields.push_back(std::move(button));
    return added;
}

ButtonField& CZovDialog::AddApplyButton()
{
    return AddButton("apply", "&Apply", [this] { Apply(); });
}

void CZovDialog::CenterButtons()
{
    m_buttons->addStretch();
}

void CZovDialog::OnCheck(std::function<bool()> check)
{
    m_checks.push_back(std::move(check));
}

void CZovDialog::OnStore(std::function<void()> store)
{
    m_stores.push_back(std::move(store));
}

void CZovDialog::OnRefresh(std::function<void()> refresh)
{
    m_refreshes.push_back(std::move(refresh));
}

void CZovDialog::Every(std::chrono::milliseconds period, std::function<void()> tick)
{
    auto* timer = new QTimer(this);
    timer->setInterval(period);
    connect(timer, &QTimer::timeout, this, [this, tick = std::move(tick)] {
        if (tick)
            tick();
        Refresh();
    });
    m_timers.push_back(timer);
    if (isVisible())
        timer->start();
}

bool CZovDialog::Validate()
{
    Refresh();
    for (const auto& field : m_fields)
        if (const std::string fault = field->Fault(); !fault.empty() && field->IsActive())
            return field->Refuse(fault);
    return std::ranges::all_of(m_checks, [](const auto& check) { return check(); });
}

bool CZovDialog::Apply()
{
    if (!Validate())
        return false;
    for (const auto& field : m_fields)
        field->Store();
    for (const auto& store : m_stores)
        store();
    return true;
}

void CZovDialog::OnOK()
{
    if (Apply())
        done(Accepted);
}

void CZovDialog::OnCancel()
{
    done(Rejected);
}

void CZovDialog::Initialize()
{
    if (std::exchange(m_initialized, true))
        return;
    OnInitDialog();
    Refresh();
    SetTabOrder();
    FitCaption();

    // A dialog of plain fields follows its content as rules show and hide them; one with a list or plot is resizable.
    if (layout()->sizeConstraint() == QLayout::SetDefaultConstraint && !testAttribute(Qt::WA_Resized)) {
        if (m_body->Widget()->layout()->expandingDirections() & Qt::Vertical)
            resize(sizeHint().boundedTo(screen()->availableSize() - QSize(16, 48)));
        else
            layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    layout()->activate();
}

void CZovDialog::FitCaption()
{
    // The window manager shortens a caption that is wider than its window, and the caption often says what the
    // dialog is about ("... of last file read in"). Title bars are drawn in bold, beside an icon and three buttons.
    constexpr int kTitleBarExtras = 140;
    QFont bold = font();
    bold.setBold(true);
    const int wanted = QFontMetrics(bold).horizontalAdvance(windowTitle()) + kTitleBarExtras;
    const QMargins margins = layout()->contentsMargins();
    QWidget* body = m_body->Widget();
    body->setMinimumWidth(std::max(body->minimumWidth(), wanted - margins.left() - margins.right()));
}

void CZovDialog::SetTabOrder()
{
    std::vector<QWidget*> stops;
    CollectTabStops(*layout(), stops);
    for (std::size_t index = 1; index < stops.size(); ++index)
        setTabOrder(stops[index - 1], stops[index]);

    const auto first = std::ranges::find_if(stops, [this](const QWidget* stop) {
        return (stop->focusPolicy() & Qt::TabFocus) && stop->isEnabled() && stop->isVisibleTo(this);
    });
    if (!focusWidget() && first != stops.end()) {
        (*first)->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(*first))
            edit->selectAll();
    }
}

void CZovDialog::MoveToRememberedCenter()
{
    if (!m_followsCenter || !g_rememberedCenter)
        return;
    const QScreen* there = QApplication::screenAt(*g_rememberedCenter);
    const QRect area = (there ? there : screen())->availableGeometry();
    const QPoint corner = *g_rememberedCenter - QPoint(width() / 2, height() / 2);
    move(std::max(area.left(), std::min(corner.x(), area.right() - width())),
         std::max(area.top(), std::min(corner.y(), area.bottom() - height())));
}

void CZovDialog::ForFields(const std::string& first, int count, const std::function<void(Field&)>& action)
{
    auto field =
        std::ranges::find(m_fields, ToQString(first), [](const auto& each) { return each->Widget()->objectName(); });
    for (; field != m_fields.end() && count > 0; ++field, --count)
        action(**field);
}
