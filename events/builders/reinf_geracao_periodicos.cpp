// The builders of the contributor (R-1000), of the reopening and closings
// of the period (R-2098, R-2099, R-4099) and of the month's payments with
// income tax withheld, to individuals (R-4010) and to companies (R-4020).
#include "reinf_geracao.h"

#include "fis_reinf_eventos.h"
#include "fis_reinf_r1000.h"
#include "fis_reinf_r2098_r2099.h"
#include "fis_reinf_r4010.h"
#include "fis_reinf_r4020_r4099.h"

#include <QRegularExpression>

namespace fiscal::events::telas {

using namespace fiscal::events::reinf;

namespace {

// A column of a row that may be absent: a closing is built also when the
// company has no closing row.
QString Texto(const db::Row& r, const char* coluna)
{
    // An absent row answers with an empty text before any column is looked up, so the closings can
    // read a row that was not found.
    return r.isEmpty() ? QString() : r[QLatin1String(coluna)].toString().trimmed();
}

// Tells a filled period from one holding only blanks or separators: "  -  " has no digit and
// counts as not given.
bool TemDigito(const QString& texto)
{
    static const QRegularExpression digito(QStringLiteral("[0-9]"));
    return texto.contains(digito);
}

// "S" is yes, anything else (null included) no.
TtpSimNao SimNao(const db::Row& r, const char* coluna)
{
    return Texto(r, coluna) == QLatin1String("S") ? TtpSimNao::tpSim : TtpSimNao::tpNao;
}

// An indicator read from its integer column: a number the enumeration has
// not, or none, leaves the property as it was.
template <typename E>
void Indicador(E& propriedade, const db::Value& valor, E (*converter)(bool&, const QString&))
{
    // NULL returns before the conversion, so the event keeps its own default and does not take the
    // entry a number such as 0 might stand for.
    if (valor.isNull()) return;
    bool ok = false;
    // The converter works on text and reports through ok whether it knows the code; its result is
    // used only when ok is true, as it says nothing otherwise.
    const E lido = converter(ok, QString::number(valor.toInt64()));
    if (ok) propriedade = lido;
}

// The classification typed as a number ("5", "05", "99"); one outside the
// table leaves the class as it was.
void Classificacao(TpClassTrib& classe, const QString& texto)
{
    bool numero = false;
    const int n = texto.trimmed().toInt(&numero);
    // Empty or non-numeric text and negative numbers stop here, before the padding.
    if (!numero || n < 0) return;
    bool ok = false;
    // The table's codes have two digits, so "5" and "05" both become 5 and then "05".
    const TpClassTrib lida = StrTotpClassTrib(ok, QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    if (ok) classe = lida;
}

// Same positions as OperacaoDoLote, but a position outside 0 to 2 means inclusion here, while the
// text there is empty.
TTipoOperacao ModoDaOperacao(int posicao)
{
    if (posicao == 1) return TTipoOperacao::toAlteracao;
    if (posicao == 2) return TTipoOperacao::toExclusao;
    return TTipoOperacao::toInclusao;
}

TtpInsc InscricaoDoEstab(const db::Value& tipo)
{
    // The staging column counts from 1 (CNPJ), the enumeration from 0.
    const int posicao = tipo.toInt() - 1;
    // The cast relies on the order of TtpInsc, with tiCNO as the upper bound. A column value of 1
    // gives position 0; a value of 0 gives -1 and falls back to CNPJ, as does one above the bound.
    return posicao >= 0 && posicao <= static_cast<int>(TtpInsc::tiCNO) ? static_cast<TtpInsc>(posicao)
                                                                       : TtpInsc::tiCNPJ;
}

// Shared by R-2099 and R-4099. With no closing row the four fields are set to empty text.
void RespInf(TideRespInf& resp, const db::Row& r)
{
    resp.nmResp = Texto(r, "NMRESP");
    resp.cpfResp = Texto(r, "CPFRESP");
    resp.telefone = Texto(r, "TELEFONE");
    resp.email = Texto(r, "EMAIL");
}

// The batch table of one event from a row that may be absent: without it
// the table still has the event's row, for its DETALHE and OPERACAO.
void TabelaDeUmEvento(TTabelaLote& tabela, const db::Row& r)
{
    if (r.isEmpty()) {
        tabela.CopiarDe({});
        // The caller writes DETALHE and OPERACAO at row 0, which must exist by then.
        tabela.AdicionarLinha();
    } else {
        tabela.CopiarDe({r});
    }
}

}  // namespace

// Walks the company's pending rows in id order and rebuilds the single event for each, so the row
// with the highest ID_R1000 is what remains when the batch is sent after the loop. Returns 1 when
// a batch was made, 0 when there was no row.
int TGeradorReinf::GerarR1000()
{
    const QString periodo = contexto_.exercicio.toString(QStringLiteral("yyyy-MM"));
    // The registration belongs to the company, so the branch of the context takes no part in the
    // search.
    db::Query q(conexao_, QStringLiteral("SELECT * FROM R1000 WHERE ID_EMPRESA = :ID_EMPRESA AND ID_R1000 > 0 AND "
                                         "TIPO_ENVIO IN ('P', 'R') ORDER BY ID_R1000"));
    q.setReadOnly(true);
    q.bind(QStringLiteral("ID_EMPRESA"), contexto_.idEmpresa);
    const std::vector<db::Row> linhas = q.all();
    if (linhas.empty()) return 0;

    // Each row replaces the event of the one before: the batch sends the
    // company's last registration.
    TTabelaLote tabela;
    for (const db::Row& r : linhas) {
        TR1000Collection& lista = componente_.Eventos().ReinfEventos().R1000();
        // Emptied inside the loop, or the batch would carry one event per row and not just the
        // last.
        lista.Clear();
        TevtInfoContri& e = lista.New().evtInfoContri();
        e.ModoLancamento = ModoDaOperacao(contexto_.operacao);
        IdentificacaoComum(e.ideEvento, e.ideContri, contexto_);
        rotulo_ = RotuloGeracao(QStringLiteral("R-1000"), 1);

        TidePeriodo& periodoValido = e.infoContribuinte.idePeriodo;
        periodoValido.IniValid = Texto(r, "INIVALID_IDEPERIODO");
        const QString fim = Texto(r, "FIMVALID_IDEPERIODO");
        // An end without digits leaves FimValid untouched, so the validity stays open and no blank
        // date is written.
        if (TemDigito(fim)) periodoValido.FimValid = fim;

        TInfoCadastro& cad = e.infoContribuinte.infoCadastro();
        // Both the check box and environment 1 are needed. The block has to come after
        // ModoLancamento and IdentificacaoComum, because it replaces the mode and the version text
        // they set.
        if (Cadastro.zeraBase && Cadastro.ambiente == 1) {
            // The restricted environment's removal of the contributor's
            // test data; production never takes it.
            e.ModoLancamento = TTipoOperacao::toAlteracao;
            e.ideEvento.VerProc = QStringLiteral("RemoverContribuinte");
            // The row's classification is not read in this case; the else branch below is the only
            // place that does so.
            cad.ClassTrib = TpClassTrib::ct00;
        } else {
            Classificacao(cad.ClassTrib, Texto(r, "CLASSTRIB_INCLUSAO"));
        }
        // The indicators and the contact are filled in both cases. A NULL or a code the
        // enumeration lacks keeps the default of the event.
        Indicador(cad.indEscrituracao, r[QStringLiteral("INDESCRITURACAO_INCLUSAO")], StrToindEscrituracao);
        Indicador(cad.indDesoneracao, r[QStringLiteral("INDDESONERACAO_INCLUSAO")], StrToindDesoneracao);
        Indicador(cad.indAcordoIsenMulta, r[QStringLiteral("INDACORDOISENMULTA_INCLUSAO")], StrToindAcordoIsenMulta);
        Indicador(cad.indSitPJ, r[QStringLiteral("INDSITPJ_INCLUSAO")], StrToindSitPJ);
        cad.Contato.NmCtt = Texto(r, "NMCTT_INCLUSAO");
        cad.Contato.CpfCtt = Texto(r, "CPFCTT_INCLUSAO");
        cad.Contato.FoneFixo = Texto(r, "FONEFIXO_INCLUSAO");
        cad.Contato.FoneCel = Texto(r, "FONECEL_INCLUSAO");
        cad.Contato.Email = Texto(r, "EMAIL_INCLUSAO");
        cad.SoftwareHouse.Clear();
        // The maker is copied in after the Clear(), so the event names exactly one, whatever the
        // list held before.
        cad.SoftwareHouse.New() = Cadastro.softwareHouse;

        // Refilled for each row like the event above, so table and event describe the same
        // registration when they are sent.
        tabela.CopiarDe({r});
        tabela.SetValor(0, QStringLiteral("DETALHE"),
                        QStringLiteral(" Empresa : ") + Texto(r, "NRINSC") + QStringLiteral(" Apuração : ") + periodo);
        tabela.SetValor(0, QStringLiteral("OPERACAO"), OperacaoDoLote(contexto_.operacao));
    }
    // Stands after the loop: however many rows were read, one batch with one event goes out.
    if (envio_) envio_(componente_, tabela, QStringLiteral("R-1000"), 1);
    componente_.Eventos().ReinfEventos().Clear();
    return 1;
}

// Builds one event from the branch's closing row, or without it. A code other than R-2098 and
// R-2099 ends in the R-4099 branch, so the caller must pass only codes of this kind, as
// GerarEventos does through the constructor kind of the code.
int TGeradorReinf::GerarFechamento(const QString& codigo)
{
    const QString periodo = contexto_.exercicio.toString(QStringLiteral("yyyy-MM"));
    // The reopening takes the closing row whatever its state; the closings
    // only one still to be sent.
    const bool reabertura = codigo == QLatin1String("R-2098");
    // The three codes share the table R2099. When several rows qualify, the one with the lowest id
    // is used.
    db::Query q(conexao_, QStringLiteral("SELECT FIRST 1 * FROM R2099 WHERE ID_EMPRESA = :ID_EMPRESA AND ID_FILIAL = "
                                         ":ID_FILIAL AND ID_R2099 > 0")
                              + (reabertura ? QString() : QStringLiteral(" AND TIPO_ENVIO IN ('P', 'R')"))
                              + QStringLiteral(" ORDER BY ID_R2099"));
    q.setReadOnly(true);
    q.bind(QStringLiteral("ID_EMPRESA"), contexto_.idEmpresa).bind(QStringLiteral("ID_FILIAL"), contexto_.idFilial);
    // May be empty, which is not an error here: from this point on the columns are read through
    // Texto, SimNao and RespInf, or under a test for an empty row.
    const db::Row r = q.first();

    TReinfEventos& eventos = componente_.Eventos().ReinfEventos();
    rotulo_ = RotuloGeracao(codigo, 1);
    // Without a closing row the number stays blank and the text still names the period.
    const QString contribuinte =
        (QStringLiteral(" CNPJ/CPF : ") + Texto(r, "NRINSC") + QStringLiteral(" Apuração : ") + periodo).trimmed();
    QString detalhe;
    if (reabertura) {
        eventos.R2098().Clear();
        TevtReabreEvPer& e = eventos.R2098().New().evtReabreEvPer();
        // Set here because IdentificacaoComum does not fill the period, and the event is not built
        // by IdentificacaoDaLinha, which would take it from a staging row.
        e.ideEvento.perApur = periodo;
        IdentificacaoComum(e.ideEvento, e.ideContri, contexto_);
        detalhe = QStringLiteral(" Evento Reabertura : [ R-2098 ] : ") + contribuinte;
    } else if (codigo == QLatin1String("R-2099")) {
        eventos.R2099().Clear();
        TevtFechaEvPer& e = eventos.R2099().New().evtFechaEvPer();
        e.ideEvento.perApur = periodo;
        IdentificacaoComum(e.ideEvento, e.ideContri, contexto_);
        RespInf(e.ideRespInf, r);
        // A reference into the event, so the flags set below, by either way, are both what the
        // person is shown and what is sent.
        TinfoFech& f = e.infoFech;
        if (r.isEmpty()) {
            // No closing row: a closing that denies the period's accepted
            // events is refused, so each flag says whether the period holds
            // an accepted event of its kind.
            FlagsDoPeriodo(f, periodo);
        } else {
            f.evtServTm = SimNao(r, "EVTSERVTM");
            f.evtServPr = SimNao(r, "EVTSERVPR");
            f.evtAssDespRec = SimNao(r, "EVTASSDESPREC");
            f.evtAssDespRep = SimNao(r, "EVTASSDESPREP");
            f.evtComProd = SimNao(r, "EVTCOMPROD");
            f.evtCPRB = SimNao(r, "EVTCPRB");
            f.evtPgtos = SimNao(r, "EVTPGTOS");
            // No column is read for this flag; it is set outright so that it does not depend on
            // the event's default.
            f.evtAquis = TtpSimNao::tpNao;
        }
        // The person sees what the closing will say before it goes.
        if (ConfirmarFechamento && !ConfirmarFechamento(ResumoDoFechamento(f))) {
            // A refusal takes the finished event out again, or it would remain in the container
            // for the next batch, and 0 tells the caller that nothing was handed over.
            eventos.R2099().Clear();
            return 0;
        }
        const QString semMovimento = Texto(r, "COMPSEMMOVTO");
        // Filled after the question, so the summary does not mention it. A text without a digit,
        // or an absent row, leaves it as it was.
        if (TemDigito(semMovimento)) f.compSemMovto = semMovimento;
        detalhe = QStringLiteral(" Evento Fechamento [ R-2099] : ") + contribuinte;
    } else {
        eventos.R4099().Clear();
        TevtFech& e = eventos.R4099().New().evtFech();
        e.ideEvento.perApur = periodo;
        IdentificacaoComum(e.ideEvento, e.ideContri, contexto_);
        RespInf(e.ideRespInf, r);
        // This event has no flags to choose, so it is always a closing and goes without the
        // question asked for R-2099.
        e.infoFech.fechRet = TtpFechRet::tfrFechamento;
        detalhe = QStringLiteral(" Evento Fechamento [ R-4099] : ") + contribuinte;
    }

    TTabelaLote tabela;
    // Gives the table its one row even when r is empty, which the two SetValor calls at index 0
    // depend on.
    TabelaDeUmEvento(tabela, r);
    tabela.SetValor(0, QStringLiteral("DETALHE"), detalhe);
    tabela.SetValor(0, QStringLiteral("OPERACAO"), OperacaoDoLote(contexto_.operacao));
    if (envio_) envio_(componente_, tabela, codigo, 1);
    // Comes after the sending, which reads the event from this container, and leaves it empty for
    // the next builder.
    componente_.Eventos().ReinfEventos().Clear();
    return 1;
}

QString ResumoDoFechamento(const TinfoFech& f)
{
    // Any value but tpSim is shown as N, so the text gives a plain answer for each flag it lists.
    const auto sn = [](TtpSimNao v) { return v == TtpSimNao::tpSim ? QStringLiteral("S") : QStringLiteral("N"); };
    // The placeholders are filled by position: a flag added to the text needs its argument at the
    // same place in the list below.
    return QStringLiteral("O fechamento R-2099 vai informar:\n"
                          "Serviços tomados (evtServTm): %1\n"
                          "Serviços prestados (evtServPr): %2\n"
                          "Recursos recebidos por associação desportiva (evtAssDespRec): %3\n"
                          "Recursos repassados para associação desportiva (evtAssDespRep): %4\n"
                          "Comercialização da produção rural (evtComProd): %5\n"
                          "Contribuição sobre a receita bruta (evtCPRB): %6\n"
                          "Aquisição de produção rural (evtAquis): %7\n"
                          "Enviar o fechamento?")
        .arg(sn(f.evtServTm), sn(f.evtServPr), sn(f.evtAssDespRec), sn(f.evtAssDespRep), sn(f.evtComProd),
             sn(f.evtCPRB), sn(f.evtAquis));
}

// Sets every flag to no and then raises those for which an accepted event is found, so the outcome
// does not depend on what f held before.
void TGeradorReinf::FlagsDoPeriodo(TinfoFech& f, const QString& periodo)
{
    // The kinds whose events this system sends from staging rows: a row
    // holding a receipt is an accepted event (its rectification pending
    // or not). The others are sent by no builder here.
    struct TFlag {
        // The table needs the columns the query below names: company, branch, PERAPUR and the
        // receipt.
        const char* tabela;
        TtpSimNao TinfoFech::*flag;
    };
    // Each entry pairs a staging table with the flag it raises through a pointer to member.
    // Another kind takes one more entry, not another query.
    static const TFlag kFlags[] = {{"R2010", &TinfoFech::evtServTm}, {"R2020", &TinfoFech::evtServPr}};
    f.evtServTm = f.evtServPr = f.evtAssDespRec = f.evtAssDespRep = f.evtComProd = f.evtCPRB = f.evtPgtos =
        f.evtAquis = TtpSimNao::tpNao;
    for (const TFlag& k : kFlags) {
        // Only the existence of a row matters, so one is enough. A table name cannot be bound as a
        // parameter, so it is spliced in from the constant list above.
        db::Query q(conexao_, QStringLiteral("SELECT FIRST 1 1 AS ACEITO FROM %1 WHERE ID_EMPRESA = :ID_EMPRESA AND "
                                             "ID_FILIAL = :ID_FILIAL AND PERAPUR = :PERAPUR AND "
                                             "TRIM(COALESCE(IDE_EVENTO_NRRECIBO, '')) <> ''")
                                  .arg(QLatin1String(k.tabela)));
        q.setReadOnly(true);
        q.bind(QStringLiteral("ID_EMPRESA"), contexto_.idEmpresa)
            .bind(QStringLiteral("ID_FILIAL"), contexto_.idFilial)
            .bind(QStringLiteral("PERAPUR"), periodo);
        // One accepted event is enough for yes. For example, a receipt in R2010 and none in R2020
        // gives evtServTm yes and evtServPr no.
        if (!q.all().empty())
            f.*k.flag = TtpSimNao::tpSim;
    }
}

// Tests the counts from the widest to the narrowest: no row at all, rows without a nature of
// income, and otherwise all sent. The last text is right only when aEnviar is 0, so it is meant
// for a month in which nothing was left to send.
QString FaltaDosPagamentos(bool pessoaFisica, const TPagamentosDoMes& p, const QDate& mes)
{
    const QString evento = pessoaFisica ? QStringLiteral("R-4010") : QStringLiteral("R-4020");
    // Gives the month as "03/2024", both parts padded with zeros.
    const QString mesTexto =
        QStringLiteral("%1/%2").arg(mes.month(), 2, 10, QLatin1Char('0')).arg(mes.year(), 4, 10, QLatin1Char('0'));
    if (p.linhas == 0) {
        const QString quem = pessoaFisica ? QStringLiteral("de pessoa física (CPF)")
                                          : QStringLiteral("de pessoa jurídica (CNPJ)");
        const QString linha = pessoaFisica
            ? QStringLiteral("uma linha do imposto de tipo \"07=IRRF\"")
            : QStringLiteral("uma linha do imposto de tipo \"07=IRRF\" ou \"16\" (CSLL/PIS/COFINS)");
        return QStringLiteral("O mês %1 não tem pagamento para o %2: ele vem de uma nota de serviço tomado %3 "
                              "(Movimentação → \"NF de Serviços Tomados\") com %4 e a natureza do rendimento na aba "
                              "\"EFD Reinf R4000\", com data de pagamento no mês. Se o imposto não existe, "
                              "cadastre-o em Cadastro → \"Impostos\" com o tipo IRRF.")
            .arg(mesTexto, evento, quem, linha);
    }
    // Reached only when rows exist, so the count shown is at least 1.
    if (p.comNatureza == 0)
        return QStringLiteral("As %1 nota(s) de %2 para o %3 não têm natureza do rendimento: escolha-a na aba "
                              "\"EFD Reinf R4000\" da nota de serviço tomado.")
            .arg(p.linhas)
            .arg(mesTexto, evento);
    // With 5 rows, 3 of them naming their nature and none left to send, the text reports 3 - 0 = 3
    // with a receipt.
    return QStringLiteral("Os pagamentos de %1 para o %2 já foram enviados (%3 com recibo): para enviá-los de novo, "
                          "escolha a operação de alteração.")
        .arg(mesTexto, evento)
        .arg(p.comNatureza - p.aEnviar);
}

// Counts in one pass over the month. COUNT skips NULL, which a CASE without ELSE gives when its
// condition fails, so each column counts the rows that meet its condition. With 10 rows, 7 with a
// nature and 2 of those in state P or R, the result is 10, 7 and 2.
TPagamentosDoMes TGeradorReinf::PagamentosDoMes(bool pessoaFisica)
{
    const QString tabela = pessoaFisica ? QStringLiteral("R4010") : QStringLiteral("R4020");
    const db::Row r = conexao_.selectOne(
        QStringLiteral("SELECT COUNT(*) AS LINHAS, COUNT(CASE WHEN R.NATREND > 0 THEN 1 END) AS COM_NATUREZA, "
                       "COUNT(CASE WHEN R.NATREND > 0 AND R.TIPO_ENVIO IN ('P', 'R') THEN 1 END) AS A_ENVIAR FROM ")
            + tabela
            + QStringLiteral(" R WHERE R.ID_EMPRESA = :ID_EMPRESA AND R.ID_FILIAL = :ID_FILIAL AND R.DTFG BETWEEN "
                             ":DATA_INICIAL AND :DATA_FINAL"),
        ChaveDoMes(contexto_));
    // Filled by position, so the order must follow the fields of TPagamentosDoMes.
    return {r[QStringLiteral("LINHAS")].toInt(), r[QStringLiteral("COM_NATUREZA")].toInt(),
            r[QStringLiteral("A_ENVIAR")].toInt()};
}

// Reads the pending rows first, then builds one event per row and fetches its withholding lines
// with a single query bound anew each time. Events pile up in the container until a batch is full;
// what is left over goes after the loop. For R-4020 a row is a group of postings, so there may be
// fewer events than PagamentosDoMes counts as still to be sent.
int TGeradorReinf::GerarPagamentos(bool pessoaFisica)
{
    const QString codigo = pessoaFisica ? QStringLiteral("R-4010") : QStringLiteral("R-4020");
    const db::Params chave = ChaveDoMes(contexto_);
    // The rows of the month still to be sent that name their nature of
    // income.
    const QString condicoes = QStringLiteral(
        "R.ID_EMPRESA = :ID_EMPRESA AND R.ID_FILIAL = :ID_FILIAL AND R.DTFG BETWEEN :DATA_INICIAL AND :DATA_FINAL AND "
        "R.TIPO_ENVIO IN ('P', 'R') AND R.NATREND > 0");
    // The withholding lines of a posting the events read.
    const QString linhasIr = QStringLiteral(
        "LEFT JOIN ITEM_LANCAMENTO_SERVICO_ENT I ON I.ID_EMPRESA = R.ID_EMPRESA AND I.ID_FILIAL = R.ID_FILIAL AND "
        "I.ID_LANCAMENTO = R.ID_LANCAMENTO AND EXISTS (SELECT 1 FROM IMPOSTO T WHERE T.ID_IMPOSTO = I.ID_IMPOSTO AND "
        "T.IM_TIPO IN ('07', '08', '16')) LEFT JOIN IMPOSTO M ON M.ID_IMPOSTO = I.ID_IMPOSTO ");

    std::vector<db::Row> linhas;
    // R-4020: one row per beneficiary of an establishment, with the postings
    // it groups; R-4010: one row per posting.
    const QString grupo = QStringLiteral(
        "R.ID_EMPRESA, R.ID_FILIAL, R.IDE_EVENTO_NRRECIBO, R.PERAPUR, R.CONTRIBUINTE_TPINSC, R.CONTRIBUINTE_NRINSC, "
        "R.TPINSCESTAB, R.NRINSCESTAB, R.CNPJBENEF, R.NMBENEF, R.TIPO_ENVIO");
    if (pessoaFisica) {
        db::Query q(conexao_, QStringLiteral("SELECT R.* FROM R4010 R WHERE R.ID_R4010 > 0 AND ") + condicoes
                                  + QStringLiteral(" ORDER BY R.ID_R4010"));
        q.setReadOnly(true);
        q.bind(chave);
        linhas = q.all();
    } else {
        // Groups the postings of a beneficiary and numbers the finished groups. LIST joins the
        // posting ids into one text, such as "101,102", which travels with the row into the batch
        // table. The text holds 8000 characters: at the widest, 11 per id and a comma between,
        // that is 666 ids.
        db::Query q(conexao_, QStringLiteral("SELECT NEXT VALUE FOR SQ_COUNT_LINHAS AS ID_R4020, G.* FROM (SELECT ")
                                  + grupo
                                  + QStringLiteral(", CAST(LIST(CAST(R.ID_LANCAMENTO AS VARCHAR(11)), ',') AS VARCHAR(8000)) AS ID_LANCAMENTOS "
                                                   "FROM R4020 R WHERE R.ID_R4020 > 0 AND ")
                                  + condicoes + QStringLiteral(" GROUP BY ") + grupo
                                  + QStringLiteral(") G ORDER BY G.CNPJBENEF, G.NRINSCESTAB, G.IDE_EVENTO_NRRECIBO"));
        q.setReadOnly(true);
        q.bind(chave);
        linhas = q.all();
        // Runs after all rows have been fetched, so their numbers are already drawn; the next
        // numbering starts over.
        conexao_.executeRaw(QStringLiteral("ALTER SEQUENCE SQ_COUNT_LINHAS RESTART WITH 0"));
    }
    // Leaves before the detail query is set up. The 0 returned is the case FaltaDosPagamentos has
    // a text for.
    if (linhas.empty()) return 0;

    // One query object serves the whole loop and only its parameters change. Its LEFT JOINs keep a
    // posting that has no withholding line, with the tax columns NULL, so its payment can still be
    // built.
    db::Query itens(conexao_);
    itens.setReadOnly(true);
    if (pessoaFisica) {
        // An R-4010 row is a single posting, so its own id finds the lines, while R-4020 has to
        // find them by the values of the group.
        itens.setSql(QStringLiteral("SELECT M.IM_TIPO, I.IT_VALOR_IMPOSTO FROM R4010 R ") + linhasIr
                     + QStringLiteral("WHERE R.ID_R4010 = :ID ORDER BY I.ID_IMPOSTO, I.IT_ALIQUOTA"));
    } else {
        // The postings of the group itself: a beneficiary's other rows (sent,
        // or under another receipt) belong to other events.
        itens.setSql(QStringLiteral("SELECT R.ID_LANCAMENTO, R.NATREND, R.OBSERV, R.DTFG, R.VLRRENDBRUTO, M.IM_TIPO, "
                                    "I.IT_VALOR_IMPOSTO FROM R4020 R ")
                     + linhasIr + QStringLiteral("WHERE R.ID_R4020 > 0 AND ") + condicoes
                     + QStringLiteral(
                         " AND R.IDE_EVENTO_NRRECIBO IS NOT DISTINCT FROM :IDE_EVENTO_NRRECIBO AND R.PERAPUR IS NOT "
                         "DISTINCT FROM :PERAPUR AND R.CONTRIBUINTE_TPINSC IS NOT DISTINCT FROM :CONTRIBUINTE_TPINSC "
                         "AND R.CONTRIBUINTE_NRINSC IS NOT DISTINCT FROM :CONTRIBUINTE_NRINSC AND R.TPINSCESTAB IS NOT "
                         "DISTINCT FROM :TPINSCESTAB AND R.NRINSCESTAB IS NOT DISTINCT FROM :NRINSCESTAB AND "
                         "R.CNPJBENEF IS NOT DISTINCT FROM :CNPJBENEF AND R.NMBENEF IS NOT DISTINCT FROM :NMBENEF AND "
                         "R.TIPO_ENVIO = :TIPO_ENVIO ORDER BY R.DTFG, R.ID_LANCAMENTO, I.ID_IMPOSTO, I.IT_ALIQUOTA"));
    }

    int lote = 0;
    // A batch is the half-open range from inicioLote up to, not including, fimLote, as positions
    // in linhas.
    size_t inicioLote = 0;
    // A batch takes at most kMaximoEventosLote events: the month goes in as
    // many batches as it needs, each with the table of its own rows.
    const auto enviarLote = [&](size_t fimLote) {
        ++lote;
        TTabelaLote tabela;
        // The events were built in the order of linhas, so this slice gives table row n the
        // staging row of event n in the batch.
        tabela.CopiarDe(std::vector<db::Row>(linhas.begin() + std::ptrdiff_t(inicioLote),
                                             linhas.begin() + std::ptrdiff_t(fimLote)));
        for (size_t i = inicioLote; i < fimLote; ++i) {
            // Positions start again in each batch: row 50 of the month is row 0 of the second
            // batch's table.
            const int linha = int(i - inicioLote);
            tabela.SetValor(linha, QStringLiteral("DETALHE"),
                            QStringLiteral(" Empresa : ")
                                + (QStringLiteral(" Apuração : ") + Texto(linhas[i], "PERAPUR")).trimmed());
            tabela.SetValor(linha, QStringLiteral("OPERACAO"), OperacaoDoLote(contexto_.operacao));
        }
        if (envio_) envio_(componente_, tabela, codigo, lote);
        // The container must be empty before the next event is added, or the next batch would hold
        // these events too and pass the limit.
        componente_.Eventos().ReinfEventos().Clear();
        // Moved last, because the table and the row positions above are counted from the old
        // start.
        inicioLote = fimLote;
    };

    for (size_t i = 0; i < linhas.size(); ++i) {
        const db::Row& r = linhas[i];
        // lote counts the batches already handed over, so the event being built belongs to the
        // next one.
        rotulo_ = RotuloGeracao(codigo, lote + 1);
        if (pessoaFisica) {
            TevtRetPF& e = componente_.Eventos().ReinfEventos().R4010().New().evtRetPF();
            IdentificacaoDaLinha(e.ideEvento, e.ideContri, r, contexto_);
            e.ideEstab.tpInscEstab = InscricaoDoEstab(r[QStringLiteral("TPINSCESTAB")]);
            e.ideEstab.nrInscEstab = Texto(r, "NRINSCESTAB");
            r4010::TideBenef& benef = e.ideEstab.ideBenef;
            benef.cpfBenef = Texto(r, "CPFBENEF");
            benef.idePgto.Clear();
            // The row gives one nature of income and one payment; clearing both lists before New()
            // keeps it at exactly one of each.
            r4010::TidePgtoCollectionItem& natureza = benef.idePgto.New();
            natureza.natRend = QString::number(r[QStringLiteral("NATREND")].toInt64());
            natureza.observ = Texto(r, "OBSERV");
            natureza.infoPgto.Clear();
            r4010::TinfoPgtoCollectionItem& pgto = natureza.infoPgto.New();
            pgto.dtFG = r[QStringLiteral("DTFG")].toDate();
            pgto.vlrRendBruto = r[QStringLiteral("VLRRENDBRUTO")].toCurrency();
            pgto.vlrRendTrib = r[QStringLiteral("VLRRENDTRIB")].toCurrency();
            // Has to be bound before itens.all() below, or the query would run with the id of the
            // previous row.
            itens.bind(QStringLiteral("ID"), r[QStringLiteral("ID_R4010")]);
            // Withholding lines of other types are passed over; with no line of type 07, vlrIR
            // stays as New() made it.
            for (const db::Row& item : itens.all())
                if (item[QStringLiteral("IM_TIPO")].toString() == QLatin1String("07"))
                    pgto.vlrIR = item[QStringLiteral("IT_VALOR_IMPOSTO")].toCurrency();
        } else {
            TevtRetPJ& e = componente_.Eventos().ReinfEventos().R4020().New().evtRetPJ();
            IdentificacaoDaLinha(e.ideEvento, e.ideContri, r, contexto_);
            e.ideEstab.tpInscEstab = InscricaoDoEstab(r[QStringLiteral("TPINSCESTAB")]);
            e.ideEstab.nrInscEstab = Texto(r, "NRINSCESTAB");
            r4020::TideBenef& benef = e.ideEstab.ideBenef;
            benef.cnpjBenef = Texto(r, "CNPJBENEF");
            // The detail query repeats the month's conditions, so it needs these parameters
            // besides those of the group.
            itens.bind(chave);
            // These are the grouping columns other than company and branch, which come from the
            // month's key. A column added to the grouping must be added here and to the detail
            // query, or one group would pick up another's postings. The query compares those that
            // may be NULL with IS NOT DISTINCT FROM, because GROUP BY puts NULLs together while
            // "=" would find none of them.
            for (const char* c : {"IDE_EVENTO_NRRECIBO", "PERAPUR", "CONTRIBUINTE_TPINSC", "CONTRIBUINTE_NRINSC",
                                  "TPINSCESTAB", "NRINSCESTAB", "CNPJBENEF", "NMBENEF", "TIPO_ENVIO"})
                itens.bind(QLatin1String(c), r[QLatin1String(c)]);
            const std::vector<db::Row> detalhes = itens.all();
            benef.idePgto.Clear();
            r4020::TidePgtoCollectionItem& natureza = benef.idePgto.New();
            // front() needs at least one row; without details the nature is left as New() made it
            // and the payment list stays empty.
            if (!detalhes.empty()) {
                natureza.natRend = QString::number(detalhes.front()[QStringLiteral("NATREND")].toInt64());
                natureza.observ = Texto(detalhes.front(), "OBSERV");
            }
            natureza.infoPgto.Clear();
            // One payment per posting, its lines' withholdings together.
            std::int64_t anterior = 0;
            for (const db::Row& d : detalhes) {
                const std::int64_t lancamento = d[QStringLiteral("ID_LANCAMENTO")].toInt64();
                // Works because the details are ordered by date and posting, so the lines of a
                // posting follow one another. Lines of postings 101, 101 and 102 give two
                // payments, the first with two withholdings. The count test makes the first line
                // open a payment even if its posting id equals the starting 0.
                if (lancamento != anterior || natureza.infoPgto.Count() == 0) {
                    r4020::TinfoPgtoCollectionItem& pgto = natureza.infoPgto.New();
                    pgto.dtFG = d[QStringLiteral("DTFG")].toDate();
                    pgto.vlrBruto = d[QStringLiteral("VLRRENDBRUTO")].toCurrency();
                }
                // The last payment is the one the current line belongs to, and the step above has
                // made sure that there is one.
                r4020::Tretencoes& ret = natureza.infoPgto.Items(natureza.infoPgto.Count() - 1).retencoes;
                const QString tipo = d[QStringLiteral("IM_TIPO")].toString().trimmed();
                // The base is the gross value of the posting, the same for each of its lines, and
                // not a base held by the tax line.
                const Currency base = d[QStringLiteral("VLRRENDBRUTO")].toCurrency();
                const Currency valor = d[QStringLiteral("IT_VALOR_IMPOSTO")].toCurrency();
                if (tipo == QLatin1String("07")) {
                    ret.vlrBaseIR = base;
                    ret.vlrIR = valor;
                } else if (tipo == QLatin1String("04")) {
                    ret.vlrBaseCofins = base;
                    ret.vlrCofins = valor;
                } else if (tipo == QLatin1String("12")) {
                    ret.vlrBasePP = base;
                    ret.vlrPP = valor;
                } else if (tipo == QLatin1String("09")) {
                    ret.vlrBaseCSLL = base;
                    ret.vlrCSLL = valor;
                } else if (tipo == QLatin1String("16")) {
                    // One amount for the taxes withheld together, kept apart from the income tax
                    // of type 07, so a posting with both lines fills both pairs.
                    ret.vlrBaseAgreg = base;
                    ret.vlrAgreg = valor;
                }
                anterior = lancamento;
            }
            // Added for R-4020 only; an R-4010 run leaves the list as it was.
            listaID_ << benef.cnpjBenef;
        }
        // i + 1 - inicioLote is the number of events in the container: at i = 49 in the first
        // batch it is 50, and rows 0 to 49 go out.
        if (i + 1 - inicioLote == size_t(kMaximoEventosLote)) enviarLote(i + 1);
    }
    // Sends the remainder: 120 rows make batches of 50, 50 and 20. With exactly 100 rows
    // inicioLote has reached the end, and no empty batch follows.
    if (inicioLote < linhas.size()) enviarLote(linhas.size());
    return lote;
}

}  // namespace fiscal::events::telas
