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

// Gives the installation the modes it needs whatever the umask it was made
// under: every folder and every program or library of Fiscal/ and Dll/
// 0755, the other files there and the settings 0644, the key file 0600, the
// databases of Dados/ 0660. Nobody but the owner may then change what every
// program loads (the libraries of Dll/) or where it connects (the aliases).
// Symbolic links are left alone, never followed. Returns the error's text,
// or empty.
QString setInstallationModes(const QString& root);

// Stores a password of a server installation under the key (the database
// administrator's DatabasePassword, the formulas' user's FormulaPassword)
// in ZoltuFiscal/Fiscal.ini, encrypted with the installation's key file.
// Returns the error's text, or empty.
QString storeDatabasePassword(const QString& root, const QString& key, const QString& password);

// Copies a folder; symbolic links are copied as links. Returns false on the
// first failure.
bool copyFolder(const QString& from, const QString& to);

}  // namespace fiscal::schema
