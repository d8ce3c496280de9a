#pragma once
// Where a declaration dialog writes its file, and the writer that writes it:
// the picker lives with the core's dialogs, the writer below the
// declarations, so that the exchange files reach both without the
// declarations.
#include "dialogs/declaration_file.h"
#include "writer/declaration_writer.h"
