#pragma once
// The lists of the programs' combo boxes open below their field.

class QStyle;

namespace fiscal::core {

// The style's own way opens a combo box's list over its field, with the
// current item where the field was: a list of one item (or none chosen)
// then covers the field exactly and looks like no list at all, and a click
// meant for the field lands on it. Every combo box of the application opens
// its list below the field instead. Called once, after the application is
// made and before its first window.
void UseDropDownLists();

// The style that does it, over `base` (the application's style when null);
// the caller owns it.
QStyle* dropDownListStyle(QStyle* base = nullptr);

}  // namespace fiscal::core
