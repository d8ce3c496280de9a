#pragma once
// A fresh installation's folders and settings files, and its database.

#include <QString>

namespace fiscal::schema {

// <root>/Dados/FISCAL.FDB, the database of the alias Fiscal.
QString installationDatabase(const QString& root);

// Creates Fiscal/, Dll/, Dados/, ZoltuFiscal/Reports/, ZoltuFiscal/Fiscal.ini,
// ZoltuFiscal/aliases.ini and the income-nature table
// ZoltuFiscal/natureza_rendimentos.csv (files that exist are kept as they
// are), and copies the Firebird configuration folder firebirdSource into
// Fiscal/firebird and Dll/firebird. Returns the error's text, or empty.
QString createLayout(const QString& root, const QString& firebirdSource);

// Copies a folder; symbolic links are copied as links. Returns false on the
// first failure.
bool copyFolder(const QString& from, const QString& to);

}  // namespace fiscal::schema
