/*
 * Forwards show and restore to one program-wide set of function pointers, doing nothing for a
 * pointer that is null.
 */
#include "utils/wait_cursor.h"

namespace fiscal::core {

namespace {
WaitCursorHooks& hooks()
{
    static WaitCursorHooks installed;
    return installed;
}
}  // namespace

void SetWaitCursorHooks(const WaitCursorHooks& h) { hooks() = h; }

bool ShowWaitCursor() { return hooks().show && hooks().show(); }

void RestoreWaitCursor()
{
    if (hooks().restore) hooks().restore();
}

}  // namespace fiscal::core
