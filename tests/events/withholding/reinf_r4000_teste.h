#pragma once
// What the tests of the R-4000 series share: the golden documents and the
// alerts of the lists longer than their layout takes.
#include "fis_reinf_evento.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

namespace {

const QString kExcesso = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");

QByteArray golden(const char* nome)
{
    QFile f(fiscal::test::testDataPath(QStringLiteral("events/withholding/") + QLatin1String(nome)));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << nome;
        return {};
    }
    return f.readAll();
}

QString alertas(const fiscal::events::reinf::TReinfEvento& e) { return e.Gerador.ListaDeAlertas.join(u'\n'); }

// The document holds itens groups of the tag and, past the maximum (0:
// none expected), one list-size alert naming the group, the list and the
// maximum; alerts of the items' own values do not count.
void conferirLista(const fiscal::events::reinf::TReinfEvento& e, const char* tag, int itens, int maximo,
                   const char* descricao)
{
    EXPECT_EQ(e.XML().count(QStringLiteral("<") + QLatin1String(tag) + u'>'), itens);
    QStringList excessos;
    for (const QString& a : e.Gerador.ListaDeAlertas)
        if (a.contains(kExcesso))
            excessos << a;
    if (maximo == 0) {
        EXPECT_TRUE(excessos.isEmpty()) << excessos.join(u'\n').toStdString();
        return;
    }
    ASSERT_EQ(excessos.size(), 1) << excessos.join(u'\n').toStdString();
    EXPECT_TRUE(excessos[0].contains(QStringLiteral("/") + QLatin1String(tag) + u'(' + QString::fromUtf8(descricao) +
                                     QStringLiteral(") - ") + kExcesso + QString::number(maximo) + u'.'))
        << excessos[0].toStdString();
}

}  // namespace
