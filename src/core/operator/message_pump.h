#pragma once

// Keeps the windows alive during a long operation on the GUI thread. On other threads it does nothing.
void PumpPendingMessages();
// Switched off around what must not be interrupted by a command. Gives the state before.
bool EnableMessagePump(bool enable);
