// The fault corpus of tests/data/faults against the readers of outside
// files, in one table: each bad file, what the person must get (the file
// refused with its message, the note refused and logged naming the field, or
// the file posted) and how many postings and parties it leaves. Each case
// runs on a database of its own, so that what one case posted cannot hide
// what another must not.
//
// A reader joins the corpus with a row in `leitores()` and its cases in
// `casos()`; its files lie in tests/data/faults/<its folder>.

#include "db/database.h"
#include "import_seed.h"
#include "run/processa_notas.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace fiscal;
using namespace fiscal::trindle;
namespace seed = fiscal::test::seed;

namespace {

// What a reader did with one file.
struct Saida {
    QString erro;  // the message of a run that stopped (empty: it ran to its end)
    QString log;   // the error log the person reads afterwards
};

struct Leitor {
    const char* nome;
    const char* pasta;  // under tests/data/faults
    // Reads the file into the database as the program does.
    std::function<Saida(db::Connection&, const QString& arquivo, const QString& pastaLog)> executar;
    // What the file may add: its postings and its parties.
    const char* contarPostagens;
    const char* contarPartes;
};

QString lerTexto(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The NFS-e import of Trindle in a layout, services taken by the seed's
// branch or provided by it.
Saida importarNfse(db::Connection& c, const QString& arquivo, const QString& pastaLog, int layout, bool tomado,
                   bool nfcom = false)
{
    EscolhasImportacao e;
    if (nfcom) e.itemFiscal = 3;  // "Importar [NFS-e Modelo 62]"
    e.layout = layout;
    e.abaAtiva = tomado ? abaServicoTomado : abaServicoPrestado;
    e.vTipoAba_Ativa = tomado ? TTipoImportacao::tpTomadorServico : TTipoImportacao::tpPrestadorServico;
    e.empresa = QString::number(seed::kCompany);
    e.filial = QString::number(seed::kBranch);
    e.cnpjFilial = QString::fromLatin1(seed::kBranchCnpj);
    e.servicoPadrao = QString::number(seed::kServiceProduct);
    e.pasta = QFileInfo(arquivo).absolutePath();
    e.arquivos.push_back({arquivo, QFileInfo(arquivo).fileName(), 0});
    e.arquivosNaLista = 1;
    ProcessaNotasXML run(c, pastaLog);
    Saida s;
    try {
        run.importar(e, {});
    } catch (const db::Error& erro) {
        s.erro = erro.message();
    }
    s.log = lerTexto(QDir(pastaLog).filePath(QStringLiteral("LogErrosNFSe.txt")));
    return s;
}

const std::vector<Leitor>& leitores()
{
    static const std::vector<Leitor> l{
        {"NFS-e", "nfse",
         [](db::Connection& c, const QString& a, const QString& l) { return importarNfse(c, a, l, 0, true); },
         "select count(*) from lancamento_servico_ent where id_empresa = 2 and id_filial = 1",
         "select count(*) from representante where id_empresa = 2"},
        {"NFCom", "nfse",
         [](db::Connection& c, const QString& a, const QString& l) {
             return importarNfse(c, a, l, 0, true, /*nfcom=*/true);
         },
         "select count(*) from lancamento_servico_ent where id_empresa = 2 and id_filial = 1",
         "select count(*) from representante where id_empresa = 2"},
        {"NFCom doc", "nfcom",
         [](db::Connection& c, const QString& a, const QString& l) {
             return importarNfse(c, a, l, 0, true, /*nfcom=*/true);
         },
         "select count(*) from lancamento_servico_ent where id_empresa = 2 and id_filial = 1",
         "select count(*) from representante where id_empresa = 2"},
        {"NFS-e Pojuca", "nfse",
         [](db::Connection& c, const QString& a, const QString& l) { return importarNfse(c, a, l, 6, false); },
         "select count(*) from lancamento_servico where id_empresa = 2 and id_filial = 1",
         "select count(*) from representante where id_empresa = 2"},
    };
    return l;
}

enum class Fim {
    ArquivoRecusado,  // the run stops with the message; the log says it too
    NotaRecusada,     // the note is refused and logged naming the field
    Logado,           // the note is logged and not posted
    Postado,          // read and posted
};

struct Caso {
    const char* leitor;
    const char* arquivo;  // in the reader's folder; made by the test when it starts with "!"
    Fim fim;
    const char* mensagem;  // what the log (and a refused file's message) must hold
    int postagens;         // postings after less before
    int partes;            // parties after less before
    const char* razao = nullptr;  // a party that must then hold this name, as the file wrote it
};

const Caso kCasos[] = {
    {"NFS-e", "sem-numero.xml", Fim::NotaRecusada, "o campo Numero não foi informado", 0, 0},
    {"NFS-e", "numero-com-letra.xml", Fim::NotaRecusada, "o campo Numero \"12A\" não é um número de nota", 0, 0},
    {"NFS-e", "sem-codigo-verificacao.xml", Fim::NotaRecusada, "o campo CodigoVerificacao não foi informado", 0, 0},
    {"NFS-e", "sem-servico.xml", Fim::NotaRecusada, "o campo Servico não foi informado", 0, 0},
    {"NFS-e", "valor-com-letra.xml", Fim::NotaRecusada,
     "o campo ValorServicos \"1O00.00\" não é um valor (algarismos e um só separador decimal)", 0, 0},
    {"NFS-e", "valor-com-milhar.xml", Fim::NotaRecusada,
     "o campo ValorServicos \"1,000.00\" não é um valor (algarismos e um só separador decimal)", 0, 0},
    {"NFS-e", "valor-20-algarismos.xml", Fim::NotaRecusada,
     "o campo ValorServicos \"12345678901234567890\" excede o maior valor aceito", 0, 0},
    {"NFS-e", "valor-acima-da-coluna.xml", Fim::NotaRecusada,
     "o campo ValorServicos \"999999999999999.99\" excede o maior valor aceito", 0, 0},
    {"NFS-e", "aliquota-texto.xml", Fim::NotaRecusada,
     "o campo Aliquota \"abc\" não é um valor (algarismos e um só separador decimal)", 0, 0},
    {"NFS-e", "iss-maior-que-valor.xml", Fim::NotaRecusada,
     "o campo ValorIss (50) é maior que o valor dos serviços (10)", 0, 0},
    {"NFS-e", "data-0001.xml", Fim::NotaRecusada, "o campo DataEmissao \"0001-01-01\" está fora do período aceito", 0, 0},
    {"NFS-e", "data-9999.xml", Fim::NotaRecusada, "o campo DataEmissao \"9999-12-31\" está fora do período aceito", 0, 0},
    {"NFS-e", "cnpj-20-algarismos.xml", Fim::NotaRecusada,
     "o campo Cnpj do prestador \"45723174000110123456\" tem mais algarismos que um CNPJ", 0, 0},
    {"NFS-e", "uma-ruim-entre-boas.xml", Fim::NotaRecusada,
     "Arquivo uma-ruim-entre-boas.xml, nota 502 (2ª do arquivo): o campo ValorServicos \"1O00.00\"", 2, 1},
    {"NFS-e", "cnpj-digitos-errados.xml", Fim::Logado,
     "==< Erros no cadastro do representante, CNPJ ou CPF com dígitos verificadores inválidos >==\n"
     "Numero NFSe          : 501\nChave NFSe           : FALHA001\nCNPJ                 : 45723174000111\n",
     0, 0},
    {"NFS-e", "cnpj-zeros.xml", Fim::Logado, "CNPJ                 : 00000000000000\n", 0, 0},
    {"NFS-e", "prefixo-namespace.xml", Fim::Postado, "", 1, 1},
    {"NFS-e", "bom.xml", Fim::Postado, "", 1, 1},
    {"NFS-e", "utf8-declarado-latin1.xml", Fim::Postado, "", 1, 1},
    {"NFS-e", "nomes-estranhos.xml", Fim::Postado, "", 1, 1, "O'Brien\"; drop table representante; --<&>"},
    {"NFS-e", "vazio.xml", Fim::ArquivoRecusado, "não pôde ser lido", 0, 0},
    {"NFS-e", "truncado.xml", Fim::ArquivoRecusado, "não pôde ser lido", 0, 0},
    {"NFS-e", "binario.xml", Fim::ArquivoRecusado, "não pôde ser lido", 0, 0},
    // Written in UTF-16 under a UTF-8 declaration: the parser knows it by
    // its bytes, and the note reads whole.
    {"NFS-e", "utf16.xml", Fim::Postado, "", 1, 1, "Prestador da Falha Ltda"},
    {"NFS-e", "entidades-em-cascata.xml", Fim::ArquivoRecusado, "as entidades se referem umas às outras sem fim", 0, 0},
    // The entity is never fetched, and the name that uses it is refused:
    // logged, and no party registered without its name.
    {"NFS-e", "entidade-externa.xml", Fim::Logado,
     "O elemento \"RazaoSocial\" usa a entidade externa \"segredo\", que não é lida", 0, 0},
    {"NFS-e", "aninhamento-profundo.xml", Fim::ArquivoRecusado, "não pôde ser lido", 0, 0},
    {"NFS-e", "muitos-atributos.xml", Fim::ArquivoRecusado,
     "O arquivo \"muitos-atributos.xml\" não pode ser lido: um elemento tem mais de 256 atributos.", 0, 0},
    {"NFS-e", "leiaute-belo-horizonte.xml", Fim::ArquivoRecusado, "não segue o leiaute de Salvador", 0, 0},
    {"NFS-e", "nfe.xml", Fim::ArquivoRecusado, "não segue o leiaute de Salvador", 0, 0},
    {"NFS-e", "raiz-sem-filhos.xml", Fim::ArquivoRecusado,
     "não segue o leiaute de Salvador: o elemento raiz \"ConsultarNfseResposta\" não tem o elemento que guarda as notas",
     0, 0},
    // Every layout's notes: the date and the ISS checked after its reading.
    // (its taker's address lacks a complement element: logged, and posted)
    {"NFS-e Pojuca", "pojuca-boa.xml", Fim::Logado,
     "=============< Erro XML, leitura de dados Tomados Serviço >===================\nChave NFSe                       : "
     "PJ401TOM\n",
     1, 1},
    {"NFS-e Pojuca", "pojuca-data-9999.xml", Fim::NotaRecusada,
     "o campo DataEmissao \"9999-12-31\" está fora do período aceito", 0, 0},
    {"NFS-e Pojuca", "pojuca-sem-data.xml", Fim::NotaRecusada, "o campo DataEmissao não foi informado", 0, 0},
    // Its values and number, refused as Salvador's are.
    {"NFS-e Pojuca", "pojuca-valor-com-letra.xml", Fim::NotaRecusada,
     "o campo ValorServicos \"1O00.00\" não é um valor (algarismos e um só separador decimal)", 0, 0},
    {"NFS-e Pojuca", "pojuca-valor-20-algarismos.xml", Fim::NotaRecusada,
     "o campo ValorServicos \"12345678901234567890\" excede o maior valor aceito", 0, 0},
    {"NFS-e Pojuca", "pojuca-valor-com-milhar.xml", Fim::NotaRecusada,
     "o campo ValorServicos \"1,000.00\" não é um valor (algarismos e um só separador decimal)", 0, 0},
    {"NFS-e Pojuca", "pojuca-valor-negativo.xml", Fim::NotaRecusada,
     "o campo ValorServicos \"-1000.00\" é negativo, e o leiaute não tem valor negativo", 0, 0},
    {"NFS-e Pojuca", "pojuca-sem-numero.xml", Fim::NotaRecusada, "o campo Numero não foi informado", 0, 0},
    {"NFS-e Pojuca", "pojuca-numero-com-letra.xml", Fim::NotaRecusada, "o campo Numero \"12A\" não é um número de nota",
     0, 0},
    {"NFS-e", "!fifo.xml", Fim::ArquivoRecusado, "O arquivo \"fifo.xml\" não pode ser lido: não é um arquivo comum.", 0, 0},
    {"NFS-e", "!pasta.xml", Fim::ArquivoRecusado, "O arquivo \"pasta.xml\" não pode ser lido: não é um arquivo comum.", 0,
     0},
    // The NFCom documents: what the posting takes is judged as the layout
    // writes it, and a file without a whole document is named.
    {"NFCom doc", "vnf-20-algarismos.xml", Fim::NotaRecusada,
     "o campo vNF \"12345678901234567890\" não é um valor de até 13 algarismos e 2 decimais", 0, 0},
    {"NFCom doc", "vnf-acima-da-coluna.xml", Fim::NotaRecusada,
     "o campo vNF \"999999999999999.99\" não é um valor de até 13 algarismos e 2 decimais", 0, 0},
    {"NFCom doc", "vnf-com-letra.xml", Fim::NotaRecusada,
     "o campo vNF \"1O0.00\" não é um valor de até 13 algarismos e 2 decimais", 0, 0},
    {"NFCom doc", "vnf-negativo.xml", Fim::NotaRecusada,
     "o campo vNF \"-149.90\" é negativo, e o leiaute não tem valor negativo", 0, 0},
    {"NFCom doc", "sem-nnf.xml", Fim::NotaRecusada, "o campo nNF não foi informado", 0, 0},
    {"NFCom doc", "dhemi-9999.xml", Fim::NotaRecusada,
     "o campo dhEmi \"9999-12-31\" está fora do período aceito (1900 a 2100)", 0, 0},
    {"NFCom doc", "item-repetido.xml", Fim::NotaRecusada,
     "o campo nItem \"1\" aparece em dois itens (det), que seriam contados duas vezes", 0, 0},
    {"NFCom doc", "emitente-digitos-errados.xml", Fim::Logado,
     "==< Erros no cadastro do representante, CNPJ ou CPF com dígitos verificadores inválidos >==\n", 0, 0},
    {"NFCom doc", "emitente-digitos-errados.xml", Fim::Logado, "CNPJ                 : 12345678000196\n", 0, 0},
    {"NFCom doc", "vazio.xml", Fim::Logado,
     "O arquivo \"vazio.xml\" não traz nenhuma NFCom inteira: está vazio, cortado ou é de outro tipo.", 0, 0},
    {"NFCom doc", "cortado.xml", Fim::Logado,
     "O arquivo \"cortado.xml\" não traz nenhuma NFCom inteira: está vazio, cortado ou é de outro tipo.", 0, 0},
    {"NFCom", "!fifo.xml", Fim::ArquivoRecusado, "O arquivo \"fifo.xml\" não pode ser lido: não é um arquivo comum.", 0, 0},
    {"NFS-e", "!zero.xml", Fim::ArquivoRecusado, "O arquivo \"zero.xml\" não pode ser lido: não é um arquivo comum.", 0, 0},
    {"NFCom", "!zero.xml", Fim::ArquivoRecusado, "O arquivo \"zero.xml\" não pode ser lido: não é um arquivo comum.", 0, 0},
    {"NFCom", "!pasta.xml", Fim::ArquivoRecusado, "O arquivo \"pasta.xml\" não pode ser lido: não é um arquivo comum.", 0,
     0},
    {"NFS-e", "!enorme.xml", Fim::ArquivoRecusado, "acima do limite de 67108864 bytes", 0, 0},
};

// The files the repository cannot hold: a pipe, a link to /dev/zero, a
// folder and a file past the size limit (sparse, so it costs no disk).
QString fazer(const QString& pasta, const QString& nome)
{
    const QString caminho = QDir(pasta).filePath(nome);
    const QByteArray nativo = QFile::encodeName(caminho);
    if (nome == QLatin1String("fifo.xml")) ::mkfifo(nativo.constData(), 0600);
    if (nome == QLatin1String("pasta.xml")) QDir().mkpath(caminho);
    if (nome == QLatin1String("zero.xml")) QFile::link(QStringLiteral("/dev/zero"), caminho);
    if (nome == QLatin1String("enorme.xml")) {
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly)) f.resize(65LL * 1024 * 1024);
    }
    return caminho;
}

int contar(db::Connection& c, const char* sql)
{
    db::Connection outra;  // what is committed, as any other process sees it
    outra.open(c.coordinates());
    return outra.selectOne(QString::fromUtf8(sql)).at(0).toInt();
}

TEST(CorpusDeFalhas, EveryReaderRefusesLogsOrPostsEachBadFileAsItsRowSays)
{
    int n = 0;
    for (const Caso& caso : kCasos) {
        SCOPED_TRACE(std::string(caso.leitor) + " " + caso.arquivo);
        const Leitor* leitor = nullptr;
        for (const Leitor& l : leitores())
            if (QLatin1String(l.nome) == QLatin1String(caso.leitor)) leitor = &l;
        ASSERT_NE(leitor, nullptr);
        const db::Coordinates banco = test::seededFiscalDatabase(QStringLiteral("corpus%1.fdb").arg(++n));
        db::Connection c;
        c.open(banco);
        test::runFixture(c, QStringLiteral("import/ibge_parcial.sql"));
        c.commitIfActive();
        const QString nome = QString::fromUtf8(caso.arquivo);
        const QString arquivo =
            nome.startsWith(u'!') ? fazer(test::tempDir(), nome.mid(1))
                                  : test::testDataPath(QStringLiteral("faults/%1/%2").arg(QString::fromUtf8(leitor->pasta), nome));
        const int postagens = contar(c, leitor->contarPostagens);
        const int partes = contar(c, leitor->contarPartes);
        QElapsedTimer t;
        t.start();
        const Saida s = leitor->executar(c, arquivo, test::tempDir());
        // No case may hold the run: a pipe is not waited on, and a heap of
        // attributes is refused before the parser spends minutes on them.
        EXPECT_LT(t.elapsed(), 20000);
        // What is no file at all is refused before anything is read.
        if (nome.startsWith(u'!') && nome != QLatin1String("!enorme.xml")) EXPECT_LT(t.elapsed(), 1000);
        const QString mensagem = QString::fromUtf8(caso.mensagem);
        switch (caso.fim) {
        case Fim::ArquivoRecusado:
            EXPECT_TRUE(s.erro.contains(mensagem)) << s.erro.toStdString();
            EXPECT_TRUE(s.log.contains(QStringLiteral("=============< Erro no Arquivo >===================\n")))
                << s.log.toStdString();
            EXPECT_TRUE(s.log.contains(mensagem)) << s.log.toStdString();
            break;
        case Fim::NotaRecusada:
            EXPECT_TRUE(s.erro.isEmpty()) << s.erro.toStdString();
            EXPECT_TRUE(s.log.contains(QStringLiteral("=============< Nota Recusada >===================\n"
                                                      "Erro                             : Arquivo ") +
                                       QFileInfo(arquivo).fileName() + QStringLiteral(", nota ")))
                << s.log.toStdString();
            EXPECT_TRUE(s.log.contains(mensagem)) << s.log.toStdString();
            break;
        case Fim::Logado:
            EXPECT_TRUE(s.erro.isEmpty()) << s.erro.toStdString();
            EXPECT_TRUE(s.log.contains(mensagem)) << s.log.toStdString();
            break;
        case Fim::Postado:
            EXPECT_TRUE(s.erro.isEmpty()) << s.erro.toStdString();
            EXPECT_TRUE(s.log.isEmpty()) << s.log.toStdString();
            break;
        }
        if (caso.razao) {
            db::Connection outra;
            outra.open(c.coordinates());
            EXPECT_EQ(outra.selectOne(QStringLiteral("select count(*) from representante where id_empresa = 2 and "
                                                     "coalesce(re_razao_social, '') = :r"),
                                      {{QStringLiteral("r"), QString::fromUtf8(caso.razao)}})
                          .at(0)
                          .toInt(),
                      1);
        }
        EXPECT_EQ(contar(c, leitor->contarPostagens) - postagens, caso.postagens);
        EXPECT_EQ(contar(c, leitor->contarPartes) - partes, caso.partes);
    }
}

}  // namespace
