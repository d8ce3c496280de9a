// Trindle's import of a SPED ICMS/IPI file against the least that writing
// its documents costs: a file of 10,000 C100 documents (entries and exits
// by turns) with two C190 rows each, of 1,000 participants none of which is
// registered yet, is read and imported into a fresh copy of the tests'
// seeded fiscal database; then, in the same database and the same run, the
// same SP_INSERT_REPRESENTANTE, posting and tax-line procedures are called
// again with the same values, each prepared once, in one transaction: the
// floor. Then the same with 5,000 documents in another fresh database.
//
//   sped-import-bench [--documents N] [--folder DIR] [--forced-writes on|off]
//
// Forced writes are off unless asked, for both the import and the floor, so
// that the ratio measures the work and not the disk's waits (the import
// commits once per document, the floor once).
//
// Each size is timed three times on fresh databases, the best kept.
// Prints documents/s, the floor's time over the import's (reading the file
// included and apart), and the time of the larger run over the smaller one.
// The bars: the floor's time over the import's at least 0.50, the time ratio
// at most 2.2, and the progress shown once per document; the exit status is
// 1 below them.
#include "db/database.h"
#include "import_seed.h"
#include "sped/sped_importacao.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace fiscal;
using namespace fiscal::sped;
namespace seed = fiscal::test::seed;

constexpr int kParticipantes = 1000;

QByteArray arquivoSped(int documentos)
{
    QByteArray t = "|0000|017|0|01032026|31032026|COMERCIO EXEMPLO LTDA|11222333000181||BA|12345678|2927408|||A|1|\n"
                   "|0001|0|\n";
    for (int p = 0; p < kParticipantes; ++p)
        t += QStringLiteral("|0150|%1|Participante %1 Ltda|01058|%2||12345%3|2927408||Rua %1|%1||Centro|\n")
                 .arg(p + 1)
                 .arg(fiscal::test::cnpjComDigitos(QStringLiteral("8%1").arg(p, 11, 10, QChar(u'0'))))
                 .arg(p, 4, 10, QChar(u'0'))
                 .toLatin1();
    t += "|C001|0|\n";
    for (int i = 0; i < documentos; ++i) {
        const bool entrada = i % 2 == 0;
        const QString chave = QStringLiteral("2926031122233300018155001%1").arg(i + 1, 19, 10, QChar(u'0'));
        t += QStringLiteral("|C100|%1|%2|%3|55|00|1|%4|%5|05032026|06032026|1500,00|1|0,00|0,00|1500,00|9|0,00|0,00|"
                            "0,00|1500,00|225,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|\n")
                 .arg(entrada ? 0 : 1)
                 .arg(entrada ? 1 : 0)
                 .arg(i % kParticipantes + 1)
                 .arg(i + 1)
                 .arg(chave)
                 .toLatin1();
        const char* cfop = entrada ? "1102" : "5102";
        t += QStringLiteral("|C190|000|%1|18,00|1000,00|1000,00|180,00|0,00|0,00|0,00|0,00||\n"
                            "|C190|000|%1|9,00|500,00|500,00|45,00|0,00|0,00|0,00|0,00||\n")
                 .arg(QLatin1String(cfop))
                 .toLatin1();
    }
    t += "|C990|0|\n|9999|0|\n";
    return t;
}

struct Medida {
    int documentos = 0;
    double leitura = 0;   // seconds reading the file
    double importacao = 0;  // seconds importing what was read
    double piso = 0;      // seconds of the floor
    double total() const { return leitura + importacao; }
};

// The same procedures with the same values, prepared once, one transaction.
double piso(db::Connection& c, const TSped& s, const ImportacaoSped& imp)
{
    db::Transaction tx(c);
    tx.start();
    db::Query rep(tx, QStringLiteral("execute procedure SP_INSERT_REPRESENTANTE(:E, 0, :M, null, :N, :CGC, '', :END, "
                                     "'', :B, '', '', '0', 2, :D, :IE, 'S', null, 1)"));
    db::Query ent(tx, QStringLiteral("execute procedure SP_INSERT_LANCAMENTO_ENTRADA(:E, :F, 0, :NF, 'NFE', :S, :R, "
                                     ":EM, :DE, :V, '0', null, 2, :D, :ICMS, :ST, :IPI, :OUT, 'S', null, null, null, "
                                     "null, null, null, :K)"));
    db::Query sai(tx, QStringLiteral("execute procedure SP_INSERT_LANCAMENTO_SAIDA(:E, :F, 0, :NF, :NF, 'NFE', :S, :R, "
                                     "null, :CC, :DE, :V, '0', null, 2, :D, :ICMS, :ST, :IPI, :OUT, null, 'S', null, "
                                     "null, null, null, null, :K)"));
    const QString item = QStringLiteral("(:E, :F, :L, :CFOP, :IMP, :BASE, :ALIQ, :ICMS, 0, :OUTRAS, '', 0, :ICMS, 0, "
                                        ":CONF, :CC%1, 0)");
    db::Query itEnt(tx, QStringLiteral("execute procedure SP_INSERT_ITEM_ENTRADA") + item.arg(QString()));
    db::Query itSai(tx, QStringLiteral("execute procedure SP_INSERT_ITEM_SAIDA") + item.arg(QStringLiteral(", null, null, null")));
    const QDateTime hoje = QDate::currentDate().startOfDay();
    const std::vector<TNF_Sped_Itens_190> linhas = s.Load_Impostos();
    QElapsedTimer t;
    t.start();
    for (const TNF_Sped_150& p : s.fNotas) {
        rep.bind({{QStringLiteral("E"), seed::kCompany}, {QStringLiteral("M"), seed::kSalvador},
                  {QStringLiteral("N"), p.Representante}, {QStringLiteral("CGC"), p.CNPJ},
                  {QStringLiteral("END"), p.Endereco}, {QStringLiteral("B"), p.Bairro},
                  {QStringLiteral("D"), hoje}, {QStringLiteral("IE"), p.IE}});
        rep.execute();
        rep.close();
    }
    size_t l = 0;
    for (int i = 0; i < s.CabecalhoCount(); ++i) {
        const TNF_Sped_Itens_100& d = s.fCabecalho[static_cast<size_t>(i)];
        const bool entrada = d.IND_OPER == QLatin1String("0");
        db::Query& cab = entrada ? ent : sai;
        cab.bind({{QStringLiteral("E"), seed::kCompany}, {QStringLiteral("F"), seed::kBranch},
                  {QStringLiteral("NF"), d.NUM_DOC.toInt()}, {QStringLiteral("S"), d.SERIE},
                  {QStringLiteral("R"), s.fNotas[static_cast<size_t>(d.Documento_ID - 1)].Representante_ID},
                  {QStringLiteral("DE"), d.Data_Entrada_Saida}, {QStringLiteral("V"), d.VL_Total},
                  {QStringLiteral("D"), hoje}, {QStringLiteral("ICMS"), d.VL_ICMS}, {QStringLiteral("ST"), d.VL_ICMS_ST},
                  {QStringLiteral("IPI"), d.VL_IPI}, {QStringLiteral("OUT"), d.VL_OUT_DA},
                  {QStringLiteral("K"), d.Chave_NFe}});
        cab.bind(entrada ? QStringLiteral("EM") : QStringLiteral("CC"),
                 entrada ? db::Value(d.Data_Emissao) : db::Value(seed::kCostCentre));
        cab.execute();
        const int id = cab.field(QStringLiteral("RID_LANCAMENTO")).toInt();
        cab.close();
        db::Query& it = entrada ? itEnt : itSai;
        for (; l < linhas.size() && linhas[l].documento == i; ++l) {
            const TNF_Sped_Itens_190& r = linhas[l];
            it.bind({{QStringLiteral("E"), seed::kCompany}, {QStringLiteral("F"), seed::kBranch},
                     {QStringLiteral("L"), id}, {QStringLiteral("CFOP"), r.CFOP},
                     {QStringLiteral("IMP"), imp.impostoIcms()}, {QStringLiteral("BASE"), r.VL_BC_ICMS},
                     {QStringLiteral("ALIQ"), r.ALIQ_ICMS}, {QStringLiteral("ICMS"), r.VL_ICMS},
                     {QStringLiteral("OUTRAS"), r.VL_OPR}, {QStringLiteral("CONF"), entrada ? 3 : 1},
                     {QStringLiteral("CC"), seed::kCostCentre}});
            it.execute();
            it.close();
        }
    }
    tx.commit();
    return t.nsecsElapsed() / 1e9;
}

Medida medir(const QString& pasta, int documentos, bool forcedWrites)
{
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("sped-bench-%1.fdb").arg(documentos));
    const QString modelo = QStringLiteral(FISCAL_TEMPLATE_DIR "/fiscal.fdb");
    QFile::remove(arquivo);
    if (!QFile::copy(modelo, arquivo)) throw std::runtime_error("sem o banco modelo " + modelo.toStdString());
    QFile(arquivo).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db::Connection::setForcedWrites(db::Coordinates{arquivo}, forcedWrites);
    db::Connection c;
    c.open(db::Coordinates{arquivo});
    test::runFixture(c, QStringLiteral("import/fiscal_seed.sql"));
    c.commitIfActive();

    const QByteArray texto = arquivoSped(documentos);
    Medida md;
    md.documentos = documentos;
    QElapsedTimer t;
    t.start();
    TSped s;
    s.SerializaDados_Sped(texto, QStringLiteral("bench.txt"));
    md.leitura = t.nsecsElapsed() / 1e9;

    OpcoesImportacaoSped o;
    o.Empresa_ID = seed::kCompany;
    o.Filial_ID = seed::kBranch;
    o.CentroCusto_ID = seed::kCostCentre;
    ImportacaoSped imp(c, o);
    int passos = 0;
    imp.progresso = [&](int, int) { ++passos; };
    t.restart();
    const ResultadoImportacaoSped r = imp.importar(s);
    md.importacao = t.nsecsElapsed() / 1e9;
    if (r.gravados != documentos || r.representantesCadastrados != kParticipantes)
        throw std::runtime_error(QStringLiteral("a importação gravou %1 de %2 documentos e %3 participantes")
                                     .arg(r.gravados)
                                     .arg(documentos)
                                     .arg(r.representantesCadastrados)
                                     .toStdString());
    if (passos != documentos) throw std::runtime_error("a barra não andou a cada documento");
    md.piso = piso(c, s, imp);
    c.close();
    return md;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int documentos = 10000;
    bool forcedWrites = false;
    QString pasta;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--documents") && i + 1 < args.size())
            documentos = args[++i].toInt();
        else if (args[i] == QLatin1String("--folder") && i + 1 < args.size())
            pasta = args[++i];
        else if (args[i] == QLatin1String("--forced-writes") && i + 1 < args.size())
            forcedWrites = args[++i] == QLatin1String("on");
        else {
            std::fprintf(stderr, "uso: sped-import-bench [--documents N] [--folder DIR] [--forced-writes on|off]\n");
            return 2;
        }
    }
    if (documentos < 2 * kParticipantes) documentos = 2 * kParticipantes;
    db::useEngineConfig(QStringLiteral(FISCAL_BUILD_FIREBIRD_CONF));
    QTemporaryDir temp;
    const QString dir = pasta.isEmpty() ? temp.path() : pasta;
    QDir().mkpath(dir);
    try {
        std::vector<Medida> medidas;
        bool ok = true;
        for (int n : {documentos, documentos / 2}) {
            // The best of three, each on a fresh database: the machine is shared.
            Medida md = medir(dir, n, forcedWrites);
            for (int vez = 1; vez < 3; ++vez) {
                const Medida outra = medir(dir, n, forcedWrites);
                if (outra.total() < md.total()) md = outra;
            }
            const double razao = md.piso / md.importacao;
            std::printf("%6d documentos: leitura %.2f s, importação %.2f s (%.0f documentos/s), piso %.2f s; "
                        "piso/importação %.2f (com a leitura %.2f)\n",
                        n, md.leitura, md.importacao, n / md.total(), md.piso, razao, md.piso / md.total());
            if (razao < 0.50) ok = false;
            medidas.push_back(md);
        }
        const double tempo = medidas[0].total() / medidas[1].total();
        std::printf("tempo de %d sobre %d documentos: %.2f (barra 2.2)\n", medidas[0].documentos,
                    medidas[1].documentos, tempo);
        if (tempo > 2.2) ok = false;
        std::printf("%s\n", ok ? "dentro das barras" : "FORA DAS BARRAS");
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
