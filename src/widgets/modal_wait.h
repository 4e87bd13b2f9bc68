#pragma once

#include <QObject>
#include <functional>

// Calls `then` on the GUI thread once no modal box or dialog is up: at once when none is, else when the last one has
// closed. Nothing is called once `context` is gone.
void WhenNoModal(QObject* context, std::function<void()> then);
