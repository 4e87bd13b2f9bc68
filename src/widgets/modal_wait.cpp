#include "widgets/modal_wait.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Watches one modal widget until it hides or goes, then looks again: a box may have opened over it, or another may
// come up as soon as it is answered.
class ModalEnd final : public QObject {
public:
    ModalEnd(QWidget* modal, QObject* context, std::function<void()> then)
        : QObject(modal), m_context(context), m_then(std::move(then))
    {
        modal->installEventFilter(this);
        connect(modal, &QObject::destroyed, this, [this] { Ended(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            Ended();
        }
        return false;
    }

private:
    void Ended()
    {
        if (!m_then)
            return;
        // Looked at again once the box's own answer has been handled, which may open the next one.
        if (m_context)
            QTimer::singleShot(0, m_context.data(), [context = m_context, then = std::move(m_then)]() mutable {
                if (context)
                    WhenNoModal(context.data(), std::move(then));
            });
        m_then = nullptr;
        deleteLater();
    }

    QPointer<QObject> m_context;
    std::function<void()> m_then;
};

} // namespace

void WhenNoModal(QObject* context, std::function<void()> then)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        then();
        return;
    }
    new ModalEnd(modal, context, std::move(then));
}
