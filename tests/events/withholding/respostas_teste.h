#pragma once
// The hand-written answers of the withholding services, as the tests of
// their readers load them.
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace fiscal::test::reinf {

inline QByteArray bytesDe(const char* nome)
{
    QFile f(fiscal::test::testDataPath(QStringLiteral("events/withholding/") + QLatin1String(nome)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

inline QString textoDe(const char* nome)
{
    return QString::fromUtf8(bytesDe(nome));
}

// The event document inside an answer, from its Reinf start tag (the one
// that names the schema) to the end of that document.
inline QByteArray documentoInterno(const QByteArray& resposta, const QByteArray& esquema)
{
    const qsizetype inicio = resposta.indexOf("<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/" + esquema);
    const qsizetype fim = resposta.indexOf("</Reinf>", inicio);
    if (inicio < 0 || fim < 0)
        return {};
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + resposta.mid(inicio, fim + 8 - inicio);
}

}  // namespace fiscal::test::reinf
