#include "dialogs/processing/hot_key_message.h"

#include "platform/qt_text.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

HeldFunctionKeys::HeldFunctionKeys()
{
    QCoreApplication::instance()->installEventFilter(this);
}

HeldFunctionKeys::~HeldFunctionKeys()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

std::optional<int> HeldFunctionKeys::FirstHeld() const
{
    for (int key = 0; key < kKeys; ++key)
        if (m_held[static_cast<std::size_t>(key)])
            return key;
    return std::nullopt;
}

std::optional<int> HeldFunctionKeys::FunctionKeyOf(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kKeys)
        return qtKey - Qt::Key_F1;
    return std::nullopt;
}

bool HeldFunctionKeys::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // A held key repeats as pairs of releases and presses.
        if (key.isAutoRepeat())
            break;
        if (const auto function = FunctionKeyOf(key.key()))
            m_held[static_cast<std::size_t>(*function)] = event->type() == QEvent::KeyPress;
        break;
    }
    case QEvent::ApplicationDeactivate: m_held.reset(); break;
    default: break;
    }
    return false;
}

CStringDialog::CStringDialog(QWidget& parent, const HeldFunctionKeys& keys)
    : QLabel(&parent), m_keys(keys), m_timer(new QTimer(this))
{
    setObjectName("hotKeyMessage");
    m_watched.fill(-1);
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Place();
    parent.installEventFilter(this);
    connect(m_timer, &QTimer::timeout, this, [this] { Poll(); });
    m_timer->start(kPollMs);
}

void CStringDialog::Place()
{
    constexpr int kHeight = 25;
    const QWidget& parent = *parentWidget();
    setGeometry(0, parent.height() - kHeight, parent.width(), kHeight);
    raise();
}

bool CStringDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        Place();
    return false;
}

void CStringDialog::Poll()
{
    const bool watching = std::ranges::any_of(m_watched, [](int key) { return key >= 0; });
    const bool held = std::ranges::any_of(m_watched, [this](int key) { return key >= 0 && m_keys.IsHeld(key); });
    if (!watching || held)
        return;
    m_timer->stop();
    deleteLater();
    hide();
}

bool HotKeyMessage::Show(QWidget& parent, const std::string& text,
                         const std::array<int, CStringDialog::kWatchedKeys>& keys)
{
    if (parent.isMinimized())
        return false;
    if (!m_window || m_window->isHidden())
        m_window = new CStringDialog(parent, m_keys);
    m_window->Watch(keys);
    m_window->setText(ToQString(text));
    m_window->show();
    m_window->raise();
    return true;
}

std::string HotKeyMessage::Text() const
{
    return m_window ? FromQString(m_window->text()) : std::string();
}
