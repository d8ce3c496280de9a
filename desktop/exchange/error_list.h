#pragma once
// The import error list lives with the core's utilities, below the exchange
// and the declarations that both fill it.
#include "utils/error_list.h"
