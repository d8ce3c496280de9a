/*
 * Turns the month's staging rows into R-2010 and R-2020 events and routes an event code to its
 * builder. GerarEventos looks the code up and calls a builder; GerarServicos reads one grouped row
 * per event, then the party's invoices, then one tax line per invoice, and adds up the totals from
 * what it listed. Each event goes to the sending step as its own batch, and the component's
 * container is emptied before the next one is built. The small helpers for identification, month
 * key, labels and file names are shared with the builders of the contributor, closings and
 * payments, which keep to the same fill, send and clear order.
 */
#include "reinf_geracao.h"

#include "fis_reinf_eventos.h"
#include "fis_reinf_r2010_r2020.h"
#include "services/inss_retido.h"

namespace fiscal::events::telas {

using namespace fiscal::events::reinf;

namespace {

// The party number of a person: its CNPJ when it holds one, else its CPF.
const char* const kDocumento =
    "CASE WHEN CHAR_LENGTH(TRIM(COALESCE(RE.RE_CGC, ''))) > 10 THEN TRIM(RE.RE_CGC) "
    "WHEN CHAR_LENGTH(TRIM(COALESCE(RE.RE_CPF, ''))) > 8 THEN TRIM(RE.RE_CPF) END";

// What differs between services taken and provided, as SQL fragments spliced into the query texts
// with arg(). They are not bound as parameters, so they must stay constants of the program, and
// their aliases R and L must match those of the queries.
struct TTabelasServico {
    const char* staging;  // R2010 / R2020
    const char* lancamento;
    const char* item;
    // Goes into both the select list and the GROUP BY, so a column added here also splits the
    // groups and may give more events.
    const char* colunas;   // the establishment and party columns of the staging row
    const char* partido;   // the staging column holding the party's document
    // Appended straight after a complete condition, so a non-empty text has to begin with " AND".
    const char* situacao;  // extra condition on the posting
    bool prestados;        // the tax lines read: INSS withheld, and for services provided its own line too
    // The branch as a party's invoices are searched by: the postings of
    // services taken index the party without the branch, so the branch (like
    // the date) is kept out of the index choice there, or the engine walks
    // the whole branch, or the whole month, for each party.
    const char* filialDaParte;
};

// The values follow the field order of the struct; a new field has to be added at the same place
// in both constants. The "+ 0" leaves the branch number as it is but turns the column into an
// expression, which an index on it cannot serve.
const TTabelasServico kTomados{
    "R2010", "LANCAMENTO_SERVICO_ENT", "ITEM_LANCAMENTO_SERVICO_ENT",
    "R.TPINSCESTAB, R.NRINSCESTAB, R.CNPJPRESTADOR, R.INDCPRB", "R.CNPJPRESTADOR", "", false, "L.ID_FILIAL + 0"};
// INDCPRB is absent here because only the R-2010 branch of GerarServicos reads it. Postings whose
// LA_SITUACAO is not R, P or L stay out of both the grouping and the invoice list.
const TTabelasServico kPrestados{
    "R2020", "LANCAMENTO_SERVICO", "ITEM_LANCAMENTO_SERVICO",
    "R.TPINSCESTABPREST, R.NRINSCESTABPREST, R.NRINSCTOMADOR", "R.NRINSCTOMADOR",
    " AND L.LA_SITUACAO IN ('R', 'P', 'L')", true, "L.ID_FILIAL"};

// Groups first and numbers afterwards: the inner query yields one row per party, service type and
// receipt, and the outer one draws a sequence value for each finished group. Drawing it inside
// would number postings, not groups.
QString ConsultaAgrupada(const TTabelasServico& t)
{
    // A 14-character RE_CGC passes the "> 10" test and wins; otherwise an 11-character RE_CPF
    // passes "> 8". With neither, the expression is NULL, the comparison with the staging document
    // is not true, and the posting drops out.
    const QString doc = QString::fromLatin1(kDocumento);
    const QString id = QStringLiteral("ID_") + QLatin1String(t.staging);
    // Staging rows are paired with their postings by the party's document,
    // the series and the number: two parties may use the same number.
    return QStringLiteral(
               "SELECT NEXT VALUE FOR SQ_COUNT_LINHAS AS %1, G.* FROM ("
               "SELECT R.ID_EMPRESA, R.ID_FILIAL, R.PERAPUR, R.TPINSC, R.NRINSC, R.INDOBRA, %2, L.ID_REPRESENTANTE, "
               "%3 AS CPF_CNPJ, R.TPSERVICO, R.IDE_EVENTO_NRRECIBO, SUM(L.LA_TOT_IRPF) AS LA_TOT_IRPF, "
               "SUM(L.LA_VALOR_CONTABIL) AS LA_VALOR_CONTABIL "
               "FROM %4 R JOIN %5 L ON L.ID_EMPRESA = R.ID_EMPRESA AND L.ID_FILIAL = R.ID_FILIAL AND "
               "L.LA_NOTA_FISCAL_INICIAL = R.ID_NOTA AND (TRIM(COALESCE(R.SERIE, '')) = '' OR TRIM(R.SERIE) = "
               "TRIM(COALESCE(L.LA_SERIE, ''))) "
               "JOIN REPRESENTANTE RE ON RE.ID_EMPRESA = L.ID_EMPRESA AND RE.ID_REPRESENTANTE = L.ID_REPRESENTANTE "
               "WHERE R.ID_EMPRESA = :ID_EMPRESA AND R.ID_FILIAL = :ID_FILIAL AND L.LA_SAIDA BETWEEN :DATA_INICIAL AND "
               ":DATA_FINAL AND R.PERAPUR = :P_APURACAO AND R.TIPO_ENVIO IN ('P', 'R') AND %6 = %3%7 "
               "GROUP BY R.ID_EMPRESA, R.ID_FILIAL, R.PERAPUR, R.TPINSC, R.NRINSC, R.INDOBRA, %2, L.ID_REPRESENTANTE, "
               "%3, R.TPSERVICO, R.IDE_EVENTO_NRRECIBO) G ORDER BY G.CPF_CNPJ, G.TPSERVICO")
        .arg(id, QLatin1String(t.colunas), doc, QLatin1String(t.staging), QLatin1String(t.lancamento),
             QLatin1String(t.partido), QLatin1String(t.situacao));
}

// The invoices of a grouped row: those of its party, found by the party's
// id through the postings' index of the party rather than by its document,
// which read every posting of the branch's month for each party. The date is
// kept out of the index choice: on a database whose statistics are those of
// its empty tables the engine would otherwise walk the month's date range
// for each party.
QString ConsultaNotas(const TTabelasServico& t)
{
    // Postings without a positive value are not listed. The order by date, number and id fixes the
    // sequence of the invoices inside the event.
    return QStringLiteral(
               "SELECT L.ID_LANCAMENTO, L.LA_NOTA_FISCAL_INICIAL AS ID_NOTA, L.LA_SAIDA AS DTEMISSAONF, "
               "L.LA_VALOR_CONTABIL FROM %1 L WHERE L.ID_EMPRESA = :ID_EMPRESA AND %2 = :ID_FILIAL "
               "AND L.ID_REPRESENTANTE = :ID_REPRESENTANTE AND L.LA_SAIDA + 0 BETWEEN :DATA_INICIAL AND :DATA_FINAL "
               "AND L.LA_VALOR_CONTABIL > 0%3 "
               "ORDER BY L.LA_SAIDA, L.LA_NOTA_FISCAL_INICIAL, L.ID_LANCAMENTO")
        .arg(QLatin1String(t.lancamento), QLatin1String(t.filialDaParte), QLatin1String(t.situacao));
}

// Reads at most one tax line per posting. When a posting holds both taxes, the lower ID_IMPOSTO
// wins through the ORDER BY; for services taken both parameters carry the same id, so the IN list
// has a single value.
QString ConsultaItem(const TTabelasServico& t)
{
    return QStringLiteral("SELECT FIRST 1 IT_VALOR_BASE, IT_VALOR_IMPOSTO FROM %1 WHERE ID_EMPRESA = :ID_EMPRESA AND "
                          "ID_FILIAL = :ID_FILIAL AND ID_LANCAMENTO = :ID_LANCAMENTO AND ID_IMPOSTO IN (:IMPOSTO, "
                          ":IMPOSTO_PRESTADOS) ORDER BY ID_IMPOSTO")
        .arg(QLatin1String(t.item));
}

// Only 4 means a CNO; any other number falls back to CNPJ.
TtpInsc InscricaoEstab(int tipo)
{
    return tipo == 4 ? TtpInsc::tiCNO : TtpInsc::tiCNPJ;
}

// Numbers other than 1 and 2 count as no construction work.
TpindObra IndObra(int valor)
{
    switch (valor) {
    case 1: return TpindObra::ioObradeConstrucaoCivilTotal;
    case 2: return TpindObra::ioObradeConstrucaoCivilParcial;
    default: return TpindObra::ioNaoeObraDeConstrucaoCivil;
    }
}

}  // namespace

QString OperacaoDoLote(int posicao)
{
    // The order must match ModoDaOperacao, which maps the same positions to the event's mode. A
    // position outside 0 to 2 gives an empty text.
    static const char* const nomes[] = {"INCLUSAO", "ALTERACAO", "EXCLUSAO"};
    return posicao >= 0 && posicao < 3 ? QString::fromLatin1(nomes[posicao]) : QString();
}

db::Params ChaveDoMes(const TContextoGeracao& c)
{
    // The first day is rebuilt from year and month, so any day of the month works as input. For
    // February 2024 the start is 2024-02-01, one month on is 2024-03-01, and a day less gives
    // 2024-02-29. The names must match the placeholders of the queries.
    const QDate inicio(c.exercicio.year(), c.exercicio.month(), 1);
    return {{QStringLiteral("ID_EMPRESA"), c.idEmpresa},
            {QStringLiteral("ID_FILIAL"), c.idFilial},
            {QStringLiteral("DATA_INICIAL"), inicio},
            {QStringLiteral("DATA_FINAL"), inicio.addMonths(1).addDays(-1)}};
}

// Leaves the period alone: callers whose event has one set perApur themselves. Any contributor
// type but 2 is taken as CNPJ.
void IdentificacaoComum(TIdeEvento& ideEvento, TideContri& ideContri, const TContextoGeracao& c)
{
    ideEvento.ProcEmi = TprocEmi::peAplicEmpregador;
    ideEvento.VerProc = c.verProc;
    ideContri.TpInsc = c.tipoContribuinte == 2 ? TtpInsc::tiCPF : TtpInsc::tiCNPJ;
    ideContri.NrInsc = c.nrContribuinte;
}

void IdentificacaoDaLinha(TIdeEvento2& ideEvento, TideContri& ideContri, const db::Row& r, const TContextoGeracao& c)
{
    // Trimmed first, so a receipt column padded with blanks counts as empty and the event goes as
    // an original.
    const QString recibo = r[QStringLiteral("IDE_EVENTO_NRRECIBO")].toString().trimmed();
    ideEvento.indRetif = recibo.isEmpty() ? TIndRetificacao::trOriginal : TIndRetificacao::trRetificacao;
    ideEvento.NrRecibo = recibo;
    ideEvento.perApur = r[QStringLiteral("PERAPUR")].toString().trimmed();
    IdentificacaoComum(ideEvento, ideContri, c);
}

// Three digits is a minimum width: batch 7 shows as 007, batch 1000 as 1000.
QString RotuloGeracao(const QString& codigo, int lote)
{
    return QStringLiteral("Gerando Evento ") + codigo + QStringLiteral(" [ LOTE ")
        + QStringLiteral("%1").arg(lote, 3, 10, QLatin1Char('0')) + QStringLiteral(" ]...");
}

QString NomeArquivoLote(const QString& codigo, int lote, int idEmpresa, int idFilial)
{
    // Each arg() fills the lowest placeholder left, so the calls must stay in this order. Batch 12
    // of R-2010 for company 3, branch 1 gives "R-2010-LOTE-012-EMP-00003-FL-00001.xml".
    return QStringLiteral("%1-LOTE-%2-EMP-%3-FL-%4.xml")
        .arg(codigo)
        .arg(lote, 3, 10, QLatin1Char('0'))
        .arg(idEmpresa, 5, 10, QLatin1Char('0'))
        .arg(idFilial, 5, 10, QLatin1Char('0'));
}

// The connection and the component are kept as references and must outlive the generator; the
// context and the sending step are taken over by move.
TGeradorReinf::TGeradorReinf(db::Connection& conexao, TFisReinf& componente, TContextoGeracao contexto,
                             TEnvioLote envio)
    : conexao_(conexao), componente_(componente), contexto_(std::move(contexto)), envio_(std::move(envio))
{
}

int TGeradorReinf::GerarEventos(const QString& codigo)
{
    // An unknown code gives 0, the same answer as a known code with nothing to send, so callers
    // cannot tell the two apart by the result.
    const TTipoListaReinf* linha = LinhaTipoReinf(codigo);
    if (!linha) return 0;
    switch (linha->construtor) {
    case TConstrutorReinf::Contribuinte: return GerarR1000();
    case TConstrutorReinf::Servicos: return GerarServicos(linha->tipo == reinf::TTipoEvento::teR2010);
    // One builder serves the reopening and both closings, so it needs the code itself to choose.
    case TConstrutorReinf::Fechamento: return GerarFechamento(codigo);
    case TConstrutorReinf::Pagamentos: return GerarPagamentos(linha->tipo == reinf::TTipoEvento::teR4010);
    case TConstrutorReinf::Nenhum:
    case TConstrutorReinf::SemLinhas: break;
    }
    return 0;
}

int TGeradorReinf::GerarServicos(bool tomados)
{
    const TTabelasServico& t = tomados ? kTomados : kPrestados;
    const QString codigo = tomados ? QStringLiteral("R-2010") : QStringLiteral("R-2020");
    const QDate inicio(contexto_.exercicio.year(), contexto_.exercicio.month(), 1);
    const db::Params chave = ChaveDoMes(contexto_);

    // Must run before the grouped query, which draws its row numbers from this sequence; otherwise
    // they would go on from an earlier run.
    conexao_.executeRaw(QStringLiteral("ALTER SEQUENCE SQ_COUNT_LINHAS RESTART WITH 0"));
    db::Params grupo = chave;
    // The period is matched as text, such as "2024-03", against the staging row, while the dates
    // limit the posting; a group needs both to fit.
    grupo.emplace_back(QStringLiteral("P_APURACAO"), inicio.toString(QStringLiteral("yyyy-MM")));
    const std::vector<db::Row> linhas = conexao_.selectAll(ConsultaAgrupada(t), grupo);

    int lote = 0;
    TTabelaLote tabela;
    for (const db::Row& r : linhas) {
        ++lote;
        // The table is refilled with this one row, which is why the values below are set at index
        // 0.
        tabela.CopiarDe({r});
        const QString documento = r[QStringLiteral("CPF_CNPJ")].toString();
        rotulo_ = RotuloGeracao(codigo, lote);

        // Both kinds of event expose their invoices and totals through this common type, so one
        // loop fills either. It points into the event held by the container and is valid only
        // until the Clear() that ends the pass.
        TServicosRetencao* servicos = nullptr;
        if (tomados) {
            TevtServTom& e = componente_.Eventos().ReinfEventos().R2010().New().evtServTom();
            IdentificacaoDaLinha(e.ideEvento, e.ideContri, r, contexto_);
            TideEstabObra& estab = e.infoServTom.ideEstabObra;
            estab.tpInscEstab = InscricaoEstab(r[QStringLiteral("TPINSCESTAB")].toInt());
            estab.nrInscEstab = r[QStringLiteral("NRINSCESTAB")].toString().trimmed();
            estab.indObra = IndObra(r[QStringLiteral("INDOBRA")].toInt());
            estab.idePrestServ.cnpjPrestador = documento;
            // A provider on gross revenue has its withholding at 3.5 %; the
            // event must say so or it contradicts its own amounts.
            estab.idePrestServ.indCPRB = r[QStringLiteral("INDCPRB")].toInt() == 1
                ? TpindCPRB::icContribuintePrevidenciaReceitaBruta
                : TpindCPRB::icNaoContribuintePrevidenciariaReceitaBruta;
            servicos = &estab.idePrestServ;
        } else {
            TevtServPrest& e = componente_.Eventos().ReinfEventos().R2020().New().evtServPrest();
            IdentificacaoDaLinha(e.ideEvento, e.ideContri, r, contexto_);
            TideEstabPrest& estab = e.infoServPrest.ideEstabPrest;
            estab.tpInscEstabPrest = InscricaoEstab(r[QStringLiteral("TPINSCESTABPREST")].toInt());
            estab.nrInscEstabPrest = r[QStringLiteral("NRINSCESTABPREST")].toString().trimmed();
            estab.ideTomador.tpInscTomador = TtpInsc::tiCNPJ;
            estab.ideTomador.nrInscTomador = documento;
            estab.ideTomador.indObra = IndObra(r[QStringLiteral("INDOBRA")].toInt());
            servicos = &estab.ideTomador;
        }

        // The service code has nine digits: seven fixed ones and the type padded to two, so type 1
        // gives 100000001 and type 17 gives 100000017.
        const QString tpServico =
            QStringLiteral("1000000") + QStringLiteral("%1").arg(r[QStringLiteral("TPSERVICO")].toInt(), 2, 10, QLatin1Char('0'));
        // A fresh copy for each group, since the party's id is added to it.
        db::Params notaParams = chave;
        notaParams.emplace_back(QStringLiteral("ID_REPRESENTANTE"), r[QStringLiteral("ID_REPRESENTANTE")]);
        Currency bruto, base, retencao;
        for (const db::Row& n : conexao_.selectAll(ConsultaNotas(t), notaParams)) {
            const db::Row item = conexao_.selectOne(
                ConsultaItem(t), {{QStringLiteral("ID_EMPRESA"), contexto_.idEmpresa},
                                  {QStringLiteral("ID_FILIAL"), contexto_.idFilial},
                                  {QStringLiteral("ID_LANCAMENTO"), n[QStringLiteral("ID_LANCAMENTO")]},
                                  {QStringLiteral("IMPOSTO"), movements::kImpostoInssRetido},
                                  {QStringLiteral("IMPOSTO_PRESTADOS"),
                                   t.prestados ? movements::kImpostoInssRetidoPrestados : movements::kImpostoInssRetido}});
            TnfsCollectionItem& nf = servicos->nfs.New();
            nf.serie = QStringLiteral("0");
            nf.numDocto = n[QStringLiteral("ID_NOTA")].toString();
            nf.dtEmissaoNF = n[QStringLiteral("DTEMISSAONF")].toDate();
            nf.vlrBruto = n[QStringLiteral("LA_VALOR_CONTABIL")].toCurrency();
            TinfoTpServCollectionItem& tp = nf.infoTpServ.New();
            tp.tpServico = tpServico;
            // An invoice without a tax line is still listed and counted in the gross total; its
            // base and withholding stay as New() made them.
            if (!item.isEmpty()) {
                tp.vlrBaseRet = item[QStringLiteral("IT_VALOR_BASE")].toCurrency();
                tp.vlrRetencao = item[QStringLiteral("IT_VALOR_IMPOSTO")].toCurrency();
            }
            // The gross total is made from the invoices listed, so the two
            // always agree.
            bruto = bruto + nf.vlrBruto;
            // For services taken each base is rounded to cents before it is added, for services
            // provided it is added as read: two bases of 10.004 add 20.00 in the first case and
            // 20.008 in the second.
            base = base + (tomados ? tp.vlrBaseRet.rounded(2) : tp.vlrBaseRet);
            // Rounded per invoice, not on the sum: three withholdings of 1.004 give 3.00, not
            // 3.01.
            retencao = retencao + tp.vlrRetencao.rounded(2);
        }
        servicos->vlrTotalBruto = bruto;
        servicos->vlrTotalBaseRet = base;
        servicos->vlrTotalRetPrinc = retencao;
        // No builder empties this list, so several calls on one generator add to it.
        listaID_ << documento;

        tabela.SetValor(0, QStringLiteral("DETALHE"),
                        QStringLiteral(" Empresa : ")
                            + (QStringLiteral(" CNPJ/CPF : ") + r[QStringLiteral("NRINSC")].toString()
                               + QStringLiteral(" Apuração : ") + r[QStringLiteral("PERAPUR")].toString())
                                  .trimmed());
        tabela.SetValor(0, QStringLiteral("OPERACAO"), OperacaoDoLote(contexto_.operacao));
        // Without a sending step the batch is still built, counted and cleared.
        if (envio_) envio_(componente_, tabela, codigo, lote);
        // Must follow the sending, which reads the events from the container; without it the next
        // batch would carry this event again.
        componente_.Eventos().ReinfEventos().Clear();
    }
    return lote;
}

}  // namespace fiscal::events::telas
