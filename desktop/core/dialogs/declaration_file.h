#pragma once
// Where a declaration dialog writes its file: the name it offers first, the
// file a typed name stands for (a bare name inside the client's folder in
// the hosted mode) and the save-file picker. The declarations and the
// exchange files both ask it; the writer itself, free of windows, is the
// generators' own (writer/declaration_writer.h).

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace fiscal::declarations {

// The file a declaration dialog offers first: the bare name in the hosted
// mode (the folder is the client's), else the name in the user's documents
// folder.
QString defaultDeclarationFile(const QString& name, bool hosted);
// The file a run writes for the typed text: in the hosted mode a bare name
// inside the client's folder, else the typed path. Nothing, with the
// message in `refusal`, for a refused or an empty name (`emptyMessage`).
std::optional<QString> declarationTarget(const QString& typed, const QString& emptyMessage, QString* refusal);

// The save-file picker of the declaration dialogs, in the program's own
// words and without its own overwrite question (the run asks); the chosen
// path with native separators, or empty when cancelled.
QString chooseDeclarationFile(QWidget* parent, const QString& caption, const QString& current,
                              const QStringList& filters);

}  // namespace fiscal::declarations
