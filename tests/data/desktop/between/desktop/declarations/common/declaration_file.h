#pragma once
#include "writer/declaration_writer.h"
