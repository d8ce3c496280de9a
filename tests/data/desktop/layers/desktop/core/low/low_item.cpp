#include "low/low_item.h"
#include "high/high_item.h"
#include "entries/entry_form.h"
#include "db/database.h"
