#pragma once
// The wait cursor over a long step of the engine. The engine knows no
// cursor: the dialogs' library, when loaded, puts in place the hooks that
// show and restore it; a program without it runs with none.

namespace fiscal::core {

struct WaitCursorHooks {
    bool (*show)() = nullptr;  // true when a cursor was put up
    void (*restore)() = nullptr;
};
void SetWaitCursorHooks(const WaitCursorHooks& hooks);

// True when a cursor was put up; each such call is matched by one restore.
bool ShowWaitCursor();
void RestoreWaitCursor();

}  // namespace fiscal::core
