#pragma once
// The fixture month of the Sintegra tests, on a database the schema
// scripts built: branch 1 of company 72 and its postings of March 2024
// (tests/data/desktop/declarations/sintegra_file), with the file helpers
// the generation's and the dialog's tests share.

#include "db/database.h"
#include "testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace fiscal::sintegra::testing {

constexpr int kCompany = 72;
constexpr int kBranch = 1;

struct Month {
    explicit Month(bool postings = true)
    {
        db.open(test::schemaDatabase());
        test::runFixture(db, QStringLiteral("desktop/declarations/sintegra_file/branch.sql"));
        if (postings) test::runFixture(db, QStringLiteral("desktop/declarations/sintegra_file/month.sql"));
        // The dialog keeps the last file in the user's settings: never the
        // settings of the machine's user.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, test::tempDir() + QStringLiteral("/settings"));
    }
    // A transport document whose sender is not registered.
    void addBrokenTransport()
    {
        db.execute(QStringLiteral(
            "INSERT INTO LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
            "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, ID_USUARIO, "
            "DT_UPDATE, ID_REMETENTE_DESTINATARIO, LA_DATA_EMISSAO_CARGA, LA_SERIE_CARGA, LA_NOTA_CARGA, "
            "LA_VALOR_CARGA) VALUES (72, 1, 9, 78, 78, 'CTR', '1', 5, '2024-03-25', 10, 1, CURRENT_TIMESTAMP, 999, "
            "'2024-03-24', '1', 1, 10)"));
        db.execute(QStringLiteral(
            "INSERT INTO ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, "
            "IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, "
            "ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL) VALUES (72, 1, 9, '5.353', 9721, 10, 12, 1.2, 0, "
            "0, 1, 1, 0)"));
    }
    db::Connection db;
};

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeOld(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ARQUIVO ANTERIOR\r\n");
}

inline QStringList linesOf(const QByteArray& bytes)
{
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace fiscal::sintegra::testing
