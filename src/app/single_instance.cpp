#include "app/single_instance.h"

#include "platform/home.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace {

QString SocketPath()
{
    return QString::fromStdString((RuntimeFolder() / "controller.socket").string());
}

constexpr int kAnswerWaitMs = 3000;

} // namespace

bool AskRunningController(Request request)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(kAnswerWaitMs))
        return false;
    socket.write(request == Request::Exit ? "exit\n" : "show\n");
    socket.flush();
    return socket.waitForReadyRead(kAnswerWaitMs) && socket.readLine().startsWith("ok");
}

InstanceOutcome TakeControllerLock(std::optional<FileLock>& lock, std::optional<FileLock>& starting,
                                   std::chrono::milliseconds predecessorWait)
{
    starting = FileLock::Take(kControllerStartingLock);
    if (!starting)
        return InstanceOutcome::AnotherStarting;
    lock = FileLock::Take(kControllerLock);
    if (lock)
        return InstanceOutcome::Run;
    if (AskRunningController(Request::Show)) {
        starting.reset();
        return InstanceOutcome::AnotherRuns;
    }
    // Its window has gone, so it is closing; the lock it leaves is ours.
    lock = FileLock::Take(kControllerLock, predecessorWait);
    if (!lock)
        starting.reset();
    return lock ? InstanceOutcome::Run : InstanceOutcome::PredecessorStuck;
}

InstanceServer::InstanceServer(Handlers handlers)
    : m_handlers(std::move(handlers)), m_server(std::make_unique<QLocalServer>())
{
    // A socket left by a controller that was killed stands in the way; the lock says that it is ours now.
    QLocalServer::removeServer(SocketPath());
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(SocketPath());
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->canReadLine())
                    return;
                const QByteArray request = client->readLine().trimmed();
                client->write("ok\n");
                client->flush();
                // Closing asks the operator, and the client may go while the question is open: the handler runs
                // after this slot, never inside it.
                const std::function<void()>& handler = request == "exit" ? m_handlers.exit : m_handlers.show;
                if (handler && (request == "exit" || request == "show"))
                    QTimer::singleShot(0, this, handler);
            });
        }
    });
}

InstanceServer::~InstanceServer()
{
    m_server->close();
}

bool InstanceServer::IsListening() const
{
    return m_server->isListening();
}
