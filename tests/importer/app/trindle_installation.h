#pragma once
// What the import program's tests share: an installation laid out in the
// test's folder (the root with the modules' folders, the desktop program's
// folder, the program's folder Dll/ and the settings folder ZoltuFiscal/),
// and small file helpers.

#include "app/configuracao.h"
#include "testsupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace fiscal::test::importer {

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

struct Installation {
    QString root = test::tempDir() + QStringLiteral("/inst");
    QString working = root + QStringLiteral("/Fiscal");
    QString program = root + QStringLiteral("/Dll");
    // The program's own file and its error log lie here, not in Dll/.
    QString settings = root + QStringLiteral("/ZoltuFiscal");
    Installation()
    {
        QDir().mkpath(working);
        QDir().mkpath(program);
        QDir().mkpath(settings);
    }
    QString fiscalIni() const { return root + QStringLiteral("/ZoltuFiscal/Fiscal.ini"); }
    QString automacaoIni() const { return root + QStringLiteral("/ZoltuAutomacao/Automacao.ini"); }
    QString trindleIni() const { return settings + QStringLiteral("/VrkTrindle.ini"); }
    QString errorLog() const { return settings + QStringLiteral("/LogErrosNFSe.txt"); }
    fiscal::trindle::TConfiguracao configuracao(fiscal::trindle::TTipoSystema alvo) const
    {
        fiscal::trindle::TConfiguracao c(program, working);
        c.fSystema = alvo;
        c.fArquivoIni = QStringLiteral("VrkTrindle.ini");
        return c;
    }
    // The fiscal settings of Kelvane's file.
    void fiscalSettings(const QString& hostPath, int company, int branch) const
    {
        writeFile(fiscalIni(), "[Fiscal]\nHostName=localhost\nHostPath=" + hostPath.toUtf8() +
                                   "\nEmpresa=" + QByteArray::number(company) +
                                   "\nEstabelecimento=" + QByteArray::number(branch) + "\n");
    }
    // The Automação settings of the Brovik module over that database.
    QByteArray automacaoSettings(const QString& database, int company) const
    {
        const QByteArray content = "[Automacao]\r\nHostName=\r\nHostPath=" + database.toLatin1() +
                                   "\r\nEmpresa=" + QByteArray::number(company) +
                                   "\r\nEstabelecimento=1\r\nLoginServerPwd=" +
                                   fiscal::trindle::CriptoStr(QByteArray("caixa")) + "\r\n";
        writeFile(automacaoIni(), content);
        return content;
    }
};

}  // namespace fiscal::test::importer
