#pragma once
// The work forms of the desktop program, registered by the class names the
// command table asks for.

#include <QStringList>

namespace fiscal::kelvane {

// The class names registerForms() provides.
const QStringList& formClassNames();
// Registers every form of formClassNames() with the form factory.
void registerForms();

}  // namespace fiscal::kelvane
