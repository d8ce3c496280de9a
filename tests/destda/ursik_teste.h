#pragma once
// What Ursik's tests share: the files read back, and the updater's database
// with the generator's company beside an installation's program folder.
#include "testsupport.h"
#include "text/cp1252.h"
#include "ursik_gerador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace fiscal::destda::teste {

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

inline QStringList linesOf(const QString& path)
{
    QStringList lines = text::fromCp1252(bytesOf(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The lines of one record.
inline QStringList linhasDe(const QStringList& lines, const char* registro)
{
    return lines.filter(QRegularExpression(QStringLiteral("^\\|") + QLatin1String(registro) + QStringLiteral("\\|")));
}

inline QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The updater's database with the generator's company, and the program's
// folder of an installation laid out in the test's folder.
class UrsikTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        where = test::schemaDatabase();
        connection.open(where);
        test::runFixture(connection, QStringLiteral("destda/ursik.sql"));
        pasta = test::tempDir() + QStringLiteral("/Fiscal");
        QDir().mkpath(pasta);
    }

    TPedidoUrsik marco(int empresa = 47) const
    {
        TPedidoUrsik p;
        p.idEmpresa = empresa;
        p.dataInicial = QDate(2024, 3, 1);
        p.dataFinal = QDate(2024, 3, 31);
        p.pasta = pasta;
        return p;
    }

    QStringList gera(const TPedidoUrsik& p)
    {
        TGeradorUrsik gerador(connection);
        return linesOf(gerador.Gerar(p));
    }

    db::Coordinates where;
    db::Connection connection;
    QString pasta;
};

}  // namespace fiscal::destda::teste
