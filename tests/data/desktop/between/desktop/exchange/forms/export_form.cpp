#include "exchange/error_list.h"
#include "common/declaration_file.h"
#include "writer/declaration_writer.h"
