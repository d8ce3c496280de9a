#pragma once
// Operators on values (internal). Errors are RuntimeError without a line.

#include "script/lexer.h"
#include "script/value.h"

namespace fiscal::script::ops {

Value binary(Tok op, const Value& a, const Value& b);
Value negate(const Value& v);
Value logicalNot(const Value& v);
// A condition: integers, non-zero is true.
bool truth(const Value& v);
// -1, 0, 1 for the comparison op; throws for values it cannot compare
// (objects only with = and <>).
int compare(const Value& a, const Value& b, Tok op);

constexpr qsizetype kMaxString = 16 * 1024 * 1024;

}  // namespace fiscal::script::ops
