#include "core/operator/message_pump.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {

std::atomic<bool> pumpEnabled = true;

} // namespace

void PumpPendingMessages()
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (pumpEnabled && application && application->thread() == QThread::currentThread())
        QCoreApplication::processEvents();
}

bool EnableMessagePump(bool enable)
{
    return pumpEnabled.exchange(enable);
}
