#pragma once
// The Sintegra magnetic-file layout (Convênio ICMS 57/95): one table per
// record type, each field with its first column, width and kind. The tables
// drive both the reader (the record classes cut their fields by them) and
// the field formatter of the writer, so a layout is written once.

#include "text/record_layout.h"

#include <span>

namespace fiscal::sintegra {

// The record layer is shared with the other fixed-width files.
using text::FieldKind;
using text::FieldLayout;
using text::RecordLayout;

const RecordLayout& layout10();
const RecordLayout& layout11();
const RecordLayout& layout50();
const RecordLayout& layout51();
const RecordLayout& layout53();
const RecordLayout& layout54();
const RecordLayout& layout55();
const RecordLayout& layout60M();
const RecordLayout& layout60A();
const RecordLayout& layout60R();
const RecordLayout& layout61();
const RecordLayout& layout70();
const RecordLayout& layout71();
const RecordLayout& layout74();
const RecordLayout& layout75();
const RecordLayout& layout90();
// All sixteen, in the loader's order (10, 11, 50, 51, 53, 54, 55, 60A,
// 60M, 60R, 61, 70, 71, 74, 75, 90).
std::span<const RecordLayout* const> allLayouts();

// A value that does not fit its field, named by record, field and document.
using SintegraFieldError = text::RecordFieldError;

using text::formatAmount;
using text::formatDate;
using text::formatDigits;
using text::formatNumber;
using text::formatText;
using text::LineBuilder;

}  // namespace fiscal::sintegra
