#pragma once
#include "low/low_item.h"
