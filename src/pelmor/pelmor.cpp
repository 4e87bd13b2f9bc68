#include "pelmor/pelmor.h"

#include "pelmor/pelmor_util.h"
#include "pelmor/settings_dialog.h"
#include "pelmor/views/buttons.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QStackedLayout>

using State = ViewLoader::State;

Pelmor::Pelmor() : Pelmor(TomvarViews(), true)
{
    setWindowTitle("Pelmor  -  Ventalis Orrin v2.0  -  refraction tomography results");
}

Pelmor::Pelmor(const HostParameters& parameters) : Pelmor(ViewsFromParameters(parameters), false) {}

Pelmor::Pelmor(CommonSettings settings, bool standAlone)
    : m_settings(std::move(settings)), m_viewChoice(new QComboBox), m_views(new QStackedLayout)
{
    m_viewChoice->setObjectName("viewChoice");
    m_viewChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_viewChoice, &QComboBox::activated, this, [this](int index) {
        m_views->setCurrentIndex(index);
        SetStateButton();
    });

    auto* bar = new QHBoxLayout;
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_viewChoice, 0, Qt::AlignHCenter);
    column->addLayout(m_views, 1);
    column->addLayout(bar);

    AddCommand(bar, "<<", "B", [this] { CurrentView().Prev(); });
    AddCommand(bar, "Start", "GS", [this] { Toggle(); });
    AddCommand(bar, ">>", "F", [this] { CurrentView().Next(); });
    AddCommand(bar, "Reset", "R", [this] { SetUpViews(); });
    AddCommand(bar, "Print", "P", [this] { Print(); });
    AddCommand(bar, "Settings", "", [this] { ShowSettings(); });
    AddCommand(standAlone ? bar : nullptr, "Quit", "Q", [] { QApplication::exit(0); });
    m_stateButton = findChild<QPushButton*>("Start");

    SetUpViews();
    qApp->installEventFilter(this);
}

Pelmor::~Pelmor() = default;

void Pelmor::AddCommand(QBoxLayout* bar, const char* label, std::string_view keys, std::function<void()> action)
{
    const auto command = [this, action = std::move(action)] {
        action();
        SetStateButton();
    };
    if (bar)
        AddButton(*bar, label, command);
    for (const char key : keys)
        m_keys[key] = command;
}

// The keys are taken before the control with the focus sees them; no field of this window has a use for letters.
bool Pelmor::eventFilter(QObject* target, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !target->isWidgetType() || !isAncestorOf(static_cast<QWidget*>(target)))
        return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    const auto command = m_keys.find(press->key());
    if (command == m_keys.end() || (press->modifiers() & ~Qt::ShiftModifier))
        return false;
    command->second();
    return true;
}

ViewContainer& Pelmor::CurrentView() const
{
    return *static_cast<ViewContainer*>(m_views->currentWidget());
}

QString Pelmor::Info() const
{
    QString text = InfoLine("uPelmor v2.0.5upl5");
    for (int view = 0; view < m_views->count(); ++view)
        text += '\n' + static_cast<ViewContainer*>(m_views->widget(view))->Info();
    return text;
}

// Every view starts anew: stopped, and with its source unread.
void Pelmor::SetUpViews()
{
    while (QWidget* view = m_views->widget(0))
        delete view;
    m_viewChoice->clear();

    for (const ViewSettings& view : m_settings.views) {
        m_views->addWidget(NewView(m_settings.location, view));
        m_viewChoice->addItem(view.locationName.empty() ? "Blank" : QString::fromStdString(view.locationName));
    }
    if (m_settings.views.empty())
        m_views->addWidget(NewEmptyView());
}

void Pelmor::Toggle()
{
    ViewContainer& view = CurrentView();
    if (view.Loader().GetState() == State::RUNNING)
        view.Stop();
    else if (view.Loader().GetState() == State::STOPPED)
        view.Go();
    SetStateButton();
}

void Pelmor::SetStateButton()
{
    m_stateButton->setText(CurrentView().Loader().GetState() == State::RUNNING ? "Stop" : " Go ");
}

void Pelmor::ShowSettings()
{
    const auto apply = [this](const CommonSettings& settings) {
        m_settings = settings;
        SetUpViews();
    };
    SettingsDialog(m_settings, apply, this).exec();
}

void Pelmor::Print()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>();
        m_printer->setDocName("Pelmor");
        m_printer->setPageOrientation(QPageLayout::Landscape);
    }
    if (QPrintDialog(m_printer.get(), this).exec() == QDialog::Accepted)
        PrintOn(*m_printer);
}

void Pelmor::PrintOn(QPrinter& printer) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    ViewContainer& view = CurrentView();
    const double scale = std::min(1.0 * printer.width() / view.width(), 1.0 * printer.height() / view.height());
    // Straight onto a printer, a widget would come out as a picture of the screen's resolution.
    QPicture drawing;
    view.render(&drawing);
    painter.scale(scale * drawing.logicalDpiX() / printer.logicalDpiX(),
                  scale * drawing.logicalDpiY() / printer.logicalDpiY());
    painter.drawPicture(0, 0, drawing);
}
