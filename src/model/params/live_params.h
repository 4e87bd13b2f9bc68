#pragma once

#include "model/params/params.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using ParamsSnapshot = std::shared_ptr<const CParams>;

// Holds the one live parameter set. The GUI thread edits it and publishes it after each change, and before it talks to
// the boards. Every other thread takes a snapshot and keeps it for one piece of work (a shot, a repaint), so that it
// never sees half of a change. The Shared members are the exception: they are the same in the live set and in every
// snapshot, and any thread writes them directly.
class LiveParams {
public:
    using Changer = std::function<void(CParams&)>;

    explicit LiveParams(const CParams& initial = {});
    LiveParams(const LiveParams&) = delete;
    LiveParams& operator=(const LiveParams&) = delete;

    // GUI thread only. The set stays at this address; assigning to it replaces all its values, the Shared ones too.
    CParams& Live();
    // GUI thread only.
    void Publish();

    // Any thread. Never null.
    ParamsSnapshot Snapshot() const;

    // Any thread; does not wait for the GUI. For the rare change that a worker makes to a plain member, as when the
    // last data drive is full. Snapshots show it at once, the live set from the next Live() or Publish() on. The
    // function runs once for each of the two, so it must capture by value and leave the Shared members alone.
    void Change(Changer change);
    // Called after each Change(), on its thread: the application posts a Publish() to the GUI thread.
    void SetChangeListener(std::function<void()> listener);

private:
    void ApplyPendingChanges();
    static std::shared_ptr<CParams> TiedCopyOf(const CParams& params);

    CParams m_live;
    mutable std::mutex m_mutex;
    ParamsSnapshot m_snapshot;
    std::vector<Changer> m_pending;
    std::function<void()> m_listener;
};
