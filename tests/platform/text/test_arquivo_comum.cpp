// The one guard every reader of outside files reads through: a regular file
// only, opened without waiting and read no further than its limit, counted on
// the bytes read; what is no such file is refused at once, by its name, in
// Portuguese, and costs no memory.
#include "text/arquivo_comum.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace fiscal;
using namespace fiscal::text;

namespace {

// The process's peak resident size, in kibibytes.
long picoDeMemoria()
{
    rusage uso {};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

QString gravar(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return caminho;
}

TEST(ArquivoComum, WhatIsNoRegularFileIsRefusedAtOnceByItsNameAndCostsNoMemory)
{
    const QString pasta = test::tempDir();
    const QString fifo = QDir(pasta).filePath(QStringLiteral("fila.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = QDir(pasta).filePath(QStringLiteral("zero.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString nulo = QDir(pasta).filePath(QStringLiteral("nulo.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), nulo));
    const QString dir = QDir(pasta).filePath(QStringLiteral("pasta.txt"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString grande = QDir(pasta).filePath(QStringLiteral("grande.txt"));
    {
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(4096));  // sparse
    }
    const struct {
        QString caminho;
        QString motivo;
    } casos[] = {
        {fifo, QStringLiteral("O arquivo \"fila.xml\" não pode ser lido: não é um arquivo comum.")},
        {zero, QStringLiteral("O arquivo \"zero.txt\" não pode ser lido: não é um arquivo comum.")},
        {nulo, QStringLiteral("O arquivo \"nulo.txt\" não pode ser lido: não é um arquivo comum.")},
        {dir, QStringLiteral("O arquivo \"pasta.txt\" não pode ser lido: não é um arquivo comum.")},
        {QDir(pasta).filePath(QStringLiteral("sumido.txt")),
         QStringLiteral("O arquivo \"sumido.txt\" não pode ser lido: o arquivo não existe.")},
        {QString(), QStringLiteral("O arquivo \"\" não pode ser lido: nenhum arquivo foi informado.")},
        {grande, QStringLiteral("O arquivo \"grande.txt\" não pode ser lido: tem 4096 bytes, acima do limite de 1000 bytes.")},
    };
    const long antes = picoDeMemoria();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caminho.toStdString());
        QElapsedTimer t;
        t.start();
        QString dito;
        try {
            // The text readers' limit: a device read up to it would cost a gibibyte.
            lerArquivoComum(c.caminho, c.caminho == grande ? 1000 : kLimiteArquivoTexto);
        } catch (const ErroArquivoComum& e) {
            dito = e.message();
        }
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_EQ(dito, c.motivo);
    }
    EXPECT_LT(picoDeMemoria() - antes, 100L * 1024);
}

TEST(ArquivoComum, ARegularFileIsReadWholeUpToItsLimitAndTheNameShownCanBeGiven)
{
    const QString pasta = test::tempDir();
    const QString vazio = gravar(QDir(pasta).filePath(QStringLiteral("vazio.txt")), {});
    EXPECT_EQ(lerArquivoComum(vazio, 10), QByteArray());
    const QString dez = gravar(QDir(pasta).filePath(QStringLiteral("dez.txt")), "0123456789");
    EXPECT_EQ(lerArquivoComum(dez, 10), QByteArray("0123456789"));
    try {
        lerArquivoComum(dez, 9, QStringLiteral("C:\\dados\\dez.txt"));
        FAIL() << "a file past its limit was read";
    } catch (const ErroArquivoComum& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("O arquivo \"C:\\dados\\dez.txt\" não pode ser lido: tem 10 bytes, acima do limite de 9 bytes."));
    }
    // A link to a regular file is read as the file.
    const QString link = QDir(pasta).filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(dez, link));
    EXPECT_EQ(lerArquivoComum(link, 10), QByteArray("0123456789"));
    // The system's reasons are Portuguese.
    EXPECT_EQ(motivoDoSistema(EACCES), QStringLiteral("sem permissão de leitura"));
    EXPECT_EQ(motivoDoSistema(EISDIR), QStringLiteral("não é um arquivo comum"));
}

}  // namespace
