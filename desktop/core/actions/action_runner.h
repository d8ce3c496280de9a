#pragma once
// The one place where the exceptions of a menu action or form event end:
// a silent abort stops quietly, any other error goes to the error box, and
// the cursor is the normal one again in every case.

#include <QString>
#include <exception>
#include <functional>

namespace fiscal::core {

// The user's text of an error.
QString actionErrorText(const std::exception& error);

// False when the work ended in an exception.
bool RunAction(const std::function<void()>& work);

// The wait cursor for a scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace fiscal::core
