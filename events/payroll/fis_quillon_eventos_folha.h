#pragma once
// Gives every payroll kind this library writes its event class, and every
// totalizer this library reads its reader. The screens and the tests call it
// before they build events; calling it again changes nothing.

namespace fiscal::events {

void RegistrarEventosFolha();

}  // namespace fiscal::events
