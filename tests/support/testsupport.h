#pragma once
// What every test of the system shares: a temporary folder per test, and
// real embedded Firebird databases copied from templates made once per build.

#include "db/database.h"

#include <QString>
#include <QTemporaryDir>

namespace fiscal::test {

// The test's own folder, removed when the test ends.
QString tempDir();
// Writes the bytes into a file of the test's folder and gives its path.
QString writeTempFile(const QString& name, const QByteArray& bytes);

void installTestListeners();  // called by the test main

// A copy of an empty database (dialect 3, UTF8) in the test's folder.
db::Coordinates emptyDatabase(const QString& fileName = QStringLiteral("empty.fdb"));

// A copy of a database that the updater brought to the current schema
// version, in the test's folder.
db::Coordinates schemaDatabase(const QString& fileName = QStringLiteral("fiscal.fdb"));

// A copy of the stand-in Brovik database made from the items of
// schema/brovik, in the test's folder (the template is made once per build,
// with the schema database's; a test program using it depends on the
// target schema_test_template).
db::Coordinates brovikDatabase(const QString& fileName = QStringLiteral("brovik.fdb"));

// A copy of the stand-in payroll database made from the items of
// schema/payroll (template made once per build, as the Brovik one), and the
// same with the seed of tests/data/payroll (ids in payroll_seed.h).
db::Coordinates payrollDatabase(const QString& fileName = QStringLiteral("payroll.fdb"));
db::Coordinates seededPayrollDatabase(const QString& fileName = QStringLiteral("payroll.fdb"));

// The databases the import tests share, with the seeds of tests/data/import
// already run: the fiscal schema with fiscal_seed.sql, and the Brovik
// database with brovik_seed.sql. Their ids are in import_seed.h.
db::Coordinates seededFiscalDatabase(const QString& fileName = QStringLiteral("fiscal.fdb"));
db::Coordinates seededBrovikDatabase(const QString& fileName = QStringLiteral("brovik.fdb"));

// Runs a fixture script of tests/data on the connection: statements end with
// a semicolon at the end of a line; lines starting with "--" are comments.
void runFixture(db::Connection& connection, const QString& relativePath);

// Fixture files of tests/data and the reference tables of schema/data.
QString testDataPath(const QString& relative);

// A CNPJ whose check digits agree, made from its first twelve digits (the
// parties of imported notes are registered only with such numbers).
QString cnpjComDigitos(const QString& doze);
QString referenceDataPath(const QString& relative);
// The build folder (where programs and templates are).
QString binaryDir();

// Compares a file's bytes with a golden file of tests/data, byte for byte,
// naming the first line that differs. Only when the environment variable
// FISCAL_REWRITE_GOLDEN is "1" the golden file is rewritten with the bytes
// instead, and the test fails saying so, for the change to be reviewed.
void expectGolden(const QByteArray& actual, const QString& relativePath);

// An amount written as in the tests' tables ("1500", "24.75"); a text that is
// no amount fails the test at once.
Currency money(const char* text);

}  // namespace fiscal::test
