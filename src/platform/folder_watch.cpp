#include "platform/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

FolderWatch::FolderWatch(const std::filesystem::path& folder)
    : m_changes(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)),
      m_watching(inotify_add_watch(m_changes.Get(), folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) >= 0)
{}

WaitResult FolderWatch::Wait(Clock::duration timeout, std::stop_token stop)
{
    const std::stop_callback onStop(stop, [this] { Wake(); });
    const WaitResult result = WaitUntilReadable(m_changes.Get(), m_wakeUp, timeout);
    if (result == WaitResult::Woken)
        m_wakeUp.Clear();
    if (result == WaitResult::Ready)
        for (char changes[4096]; read(m_changes.Get(), changes, sizeof changes) > 0;) {
        }
    return result;
}
