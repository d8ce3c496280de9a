#include "dms_form.h"

#include "common/declaration_file.h"
#include "exchange/error_list.h"
#include "writer/declaration_writer.h"
