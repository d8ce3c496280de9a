#pragma once
// The "Resumo da validação" dialog lives with the core's dialogs, below the
// exchange and the declarations that both show it.
#include "dialogs/dlg_erro_importacao.h"
