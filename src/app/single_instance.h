#pragma once

// One controller at a time on a computer. The first holds a lock and, while its main window lives, answers on a local
// socket: a later start asks it to come forward, or with the exit option to close.

#include "core/files/program_locks.h"
#include "platform/file_lock.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;

// A controller holds this from before it takes its lock until it answers on its socket: one that does not answer yet
// is starting, not closing down.
inline constexpr std::string_view kControllerStartingLock = "controller-starting";
// How long a start waits for a controller that is closing down.
inline constexpr std::chrono::seconds kPredecessorWait{20};

enum class Request { Show, Exit };

// Asks the running controller. False when none answers.
bool AskRunningController(Request request);

// What a start finds.
enum class InstanceOutcome { Run, AnotherRuns, AnotherStarting, PredecessorStuck };

// Takes the controller's lock, and the starting lock for the caller to give up once it answers. When another holds
// the lock but no window answers and it is not starting, it is closing down, and this start waits for its lock.
InstanceOutcome TakeControllerLock(std::optional<FileLock>& lock, std::optional<FileLock>& starting,
                                   std::chrono::milliseconds predecessorWait);

// Answers later starts for as long as it lives.
class InstanceServer : public QObject {
public:
    struct Handlers {
        std::function<void()> show;
        std::function<void()> exit;
    };

    explicit InstanceServer(Handlers handlers);
    ~InstanceServer() override;

    bool IsListening() const;

private:
    Handlers m_handlers;
    std::unique_ptr<QLocalServer> m_server;
};
