#pragma once
// Qt's own texts (the buttons of a message box, the file dialog, the
// context menu of a field) come in English unless its Brazilian catalogue is
// loaded: every program of the system loads it right after its application
// object exists.

class QCoreApplication;

namespace fiscal::text {

// Loads the Brazilian Portuguese catalogue of Qt's base module from Qt's
// translations folder. False when the catalogue is not installed: the
// program still runs, with Qt's English texts.
bool installQtPortuguese(QCoreApplication& app);

} // namespace fiscal::text
