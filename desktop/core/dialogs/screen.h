#pragma once
// The utilities that look at the application's windows and the screen.

namespace fiscal::core {

int OpenFormCount();  // top-level windows of the application
bool IsWideScreen();  // the screen is at least 1024 pixels wide

}  // namespace fiscal::core
