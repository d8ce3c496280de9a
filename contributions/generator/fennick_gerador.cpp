/*
 * Builds the SPED PIS/COFINS text file of one branch for a chosen period out of the fiscal
 * database. Gerar resets the state and checks the two revenue codes; gerar then reads inside one
 * transaction and fills blocks 0, A, F and M of sped_ before the file is saved. The steps depend
 * on their order: leEmpresa supplies the Leitura the later ones take, preencheBlocoA leaves the
 * total and rates in totais_, and leRetencoes leaves the withholdings in qryF600_ and their sums
 * in totais_, from which blocks F and M are made.
 */
#include "fennick_gerador.h"

#include "table/sys_dataset.h"
#include "utils/message_presenter.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <tuple>

namespace fiscal::sped {

namespace {

// These two texts are compared whole with escolhas.dadosMovimento in leEmpresa, so they must stay
// equal to what the caller passes. A text that matches neither leaves both movement flags off.
const QString kComMovimento = QStringLiteral("COM MOVIMENTO");
const QString kSemMovimento = QStringLiteral("SEM MOVIMENTO");
// The taxes read as PIS and COFINS in the assessments and withholdings.
constexpr int kImpostoPis = 13;
constexpr int kImpostoCofins = 2;

// Trimming matters for the comparisons with short codes such as R, P or C, which a padded column
// would otherwise fail.
QString texto(const db::Value& v)
{
    return v.toString().trimmed();
}

// A negative largura means the whole text. The trim comes before the cut, so leading blanks do not
// use up the allowed width.
QString textoDe(const db::Row& r, const char* coluna, int largura = -1)
{
    const QString t = r.value(QLatin1String(coluna)).toString().trimmed();
    return largura < 0 ? t : t.left(largura);
}

int inteiroDe(const db::Row& r, const char* coluna)
{
    return r.value(QLatin1String(coluna)).toInt();
}

// Situation codes in the order of the enumerations' members; "00" is the
// member without a code.
template <typename E>
E situacaoDe(const QString& codigo, E inicial)
{
    // The position in this list is the enumeration's value, so the list and the enumeration have
    // to change together. For example 49 is at index 9 and becomes the tenth member, while 00 sits
    // last at index 33. A code that is not listed, the empty one included, gives back inicial.
    static const QStringList codigos{
        "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
        "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99", "00"};
    const qsizetype i = codigos.indexOf(codigo);
    return i < 0 ? inicial : static_cast<E>(i);
}

TFisCodCont codContDe(const QString& codigo, TFisCodCont inicial)
{
    // Same technique as situacaoDe with the contribution codes: 51 is at index 6 and becomes the
    // seventh member of TFisCodCont. The gaps in the codes are why a plain conversion to a number
    // would not do.
    static const QStringList codigos{"01", "02", "03", "04", "31", "32", "51", "52",
                                     "53", "54", "70", "71", "72", "99"};
    const qsizetype i = codigos.indexOf(codigo);
    return i < 0 ? inicial : static_cast<TFisCodCont>(i);
}

// value × part / total with four decimals, halves away from zero: the share
// of a document's withheld amount that belongs to one date of receipt.
Currency proporcao(Currency valor, Currency parte, Currency total)
{
    // A document received on a single date keeps its amount untouched, with no division or
    // rounding.
    if (parte == total) return valor;
    // Guards the division below against a zero total, and gives no share when the instalments sum
    // to a negative amount.
    if (total.raw() <= 0) return Currency();
    // The product is formed in 128 bits because two raw amounts, each scaled by 10000, can
    // overflow 64 bits when multiplied. With 30.00 withheld and 400.00 of 1000.00 received, the
    // raw values are 300000 × 4000000 / 10000000 = 120000, which is 12.00.
    return Currency::fromRaw(divRoundHalfAway(static_cast<__int128>(valor.raw()) * parte.raw(), total.raw()));
}

// The documents provided (kind "R") and taken ("D") of the month with their
// items, one row per item (a document without items gives one row with an
// empty item), in the order of issue date, kind, document and item. The
// positions below are those of the select list.
enum Col {
    // Positions count from zero here but from one in the query's order by clause: cEmissao is 9
    // and is sorted as column 10, cProduto is 15 and is sorted as column 16. Inserting a column
    // shifts both.
    cTipo, cDocumento, cRepresentante, cSerie, cChave, cTipoPagamento, cDataExe, cTotal, cNumero, cEmissao,
    cSituacao, cPisRet, cCofinsRet, cDesconto, cIndEmitente,
    cProduto, cValorItem, cDescontoItem, cCstPis, cBasePis, cAliqPis, cValorPis, cCstCofins, cBaseCofins,
    cAliqCofins, cValorCofins, cDescricao
};

QString selectDocumentos(const char* tipo, const char* lancamentos, const char* itens)
{
    // The kind and the table names are put into the text because a table name cannot be a bound
    // parameter; they come from literals in preencheBlocoA. Both halves of the union share this
    // select list, which keeps their columns aligned, and the same four parameters, which are
    // bound once. Documents with a total of zero or less are left out.
    return QStringLiteral(
               "select '%1' as mv_tipo, l.id_lancamento as id_documento, l.id_representante, l.la_serie as mv_serie,"
               " l.la_chave_nfe as mv_chave_nfe, l.la_tipo as mv_tipo_pagamento, l.la_data_exe_servico as mv_data_exe,"
               " l.la_valor_contabil as mv_total_documento, l.la_nota_fiscal_inicial as mv_numero_nota,"
               " l.la_saida as mv_data_emissao, l.la_situacao as mv_situacao_nota, l.la_valor_pis_ret as mv_pis_valor,"
               " l.la_valor_cofins_ret as mv_cofins_valor, 0 as mv_valor_desconto, l.la_ind_emitente as mv_ind_emitente,"
               " i.id_produto, i.it_valor as it_valor_produto, 0 as it_desconto,"
               " i.it_situacao_trib_pis as it_situacao_trib_pis_s, i.it_base_pis, i.it_aliq_pis, i.it_valor_pis,"
               " i.it_situacao_trib_cofins as it_situacao_trib_cofins_s, i.it_base_cofins, i.it_aliq_cofins,"
               " i.it_valor_cofins, i.it_descricao_servico"
               " from %2 l left join %3 i on i.id_empresa = l.id_empresa and i.id_filial = l.id_filial"
               " and i.id_lancamento = l.id_lancamento"
               " where l.id_empresa = :id_empresa and l.id_filial = :id_filial"
               " and l.la_saida between :dt_inicial and :dt_final and l.la_valor_contabil > 0")
        .arg(QLatin1String(tipo), QLatin1String(lancamentos), QLatin1String(itens));
}

}  // namespace

TGeradorSpedPisCofins::TGeradorSpedPisCofins(db::Connection& conexao) : conexao_(conexao)
{
    // Format settings are made once per generator; Gerar sets only the period, the folder and the
    // file name on each run.
    sped_.SetDelimitador(QStringLiteral("|"));
    sped_.SetReplaceDelimitador(false);
    sped_.SetTrimString(true);
    sped_.SetCurMascara(QStringLiteral("###0.00"));
}

void TGeradorSpedPisCofins::etapa(const char* bloco)
{
    // The callback is optional, and an empty std::function would throw if called. It runs on the
    // generating thread while the read transaction is still open, so a slow callback prolongs that
    // transaction.
    if (AposBloco) AposBloco(QString::fromLatin1(bloco));
}

QString TGeradorSpedPisCofins::Gerar(int idEmpresa, int idFilial, const QDate& exercicio,
                                     const TEscolhasSped& escolhas, core::MessagePresenter& avisos)
{
    // What an earlier generation left behind never reaches this file.
    qryF600_.clear();
    totais_ = TTotaisSped();
    sped_.LimpaRegistros();
    // Both revenue codes are checked before the database is touched, since block M writes them
    // into M205 and M605. The exception's flag tells the caller which one is lacking: false for
    // PIS, true for COFINS.
    if (escolhas.pisRecolher.isEmpty())
        throw EReceitaNaoInformada(false, QStringLiteral("Informe o Pis a Recolher"));
    if (escolhas.cofinsRecolher.isEmpty())
        throw EReceitaNaoInformada(true, QStringLiteral("Informe o Cofis a Recolher"));
    try {
        gerar(idEmpresa, idFilial, exercicio, escolhas, avisos);
    } catch (...) {
        // A failure halfway leaves some blocks filled, so the records are dropped before the same
        // exception goes on to the caller.
        sped_.LimpaRegistros();
        throw;
    }
    // The two parts are joined as they are, so a separator between folder and file name has to
    // come from Path().
    return sped_.Path() + sped_.Arquivo();
}

// What the generation reads before its first block: the choices, the
// period, the company and branch rows with their municipalities, the
// accountant and the company's settings.
struct TGeradorSpedPisCofins::Leitura {
    explicit Leitura(const TEscolhasSped& e) : escolhas(e) {}

    // Held by reference: the caller's choices must outlive this object, which they do because it
    // lives inside gerar. The reference member also means a Leitura can be copied but not
    // assigned.
    const TEscolhasSped& escolhas;
    QDate ini;
    QDate fim;
    int idEmpresa = 0;
    // The company row is read for exercicio and the branch row for the first day of the period, so
    // the two may show different registration data when it changed in between.
    db::Row empresa;
    db::Row filial;
    TMunicipio municipio;
    TContador contador;
    TEmpPropriedade prop;
    // Two flags instead of one, because both can be false; blocks A and F write their opening
    // record under whichever is set.
    bool comMovimento = false;
    bool semMovimento = false;
    // The branch number as the procedure returned it in RID_FILIAL, not the one the caller asked
    // for; the month's queries are bound to this one.
    int idFilialDados = 0;
    int idEmpresaDados = 0;
    TMunicipio municipioFilial;
    QString cnpjFilial;
};

void TGeradorSpedPisCofins::gerar(int idEmpresa, int idFilial, const QDate& exercicio,
                                  const TEscolhasSped& escolhas, core::MessagePresenter& avisos)
{
    sped_.SetDT_INI(escolhas.dataInicial);
    sped_.SetDT_FIN(escolhas.dataFinal);
    sped_.SetPath(escolhas.pasta);
    sped_.SetArquivo(escolhas.nomeArquivo + QStringLiteral(".txt"));

    // Every read in one read-only snapshot: the records of every block see
    // the month as it was when the generation started, even while others
    // post (and the month's total is summed from the very rows its A100
    // records are made of).
    db::Transaction tx(conexao_, db::TransactionOptions{.readOnly = true, .snapshot = true});
    tx.start();
    // Must come first: it throws when the branch or the settings cannot be read, so that no block
    // is begun without them.
    const Leitura leitura = leEmpresa(tx, idEmpresa, idFilial, exercicio, escolhas, avisos);
    preencheBloco0(tx, leitura);
    etapa("0");
    // Has to run before block M, which reads its total and rates from totais_.
    preencheBlocoA(tx, leitura);
    etapa("A");
    // Fills qryF600_ for block F and the withheld sums for block M, so it goes ahead of both.
    leRetencoes(tx, leitura);
    preencheBlocoF(leitura);
    etapa("F");
    preencheBlocoM(tx, leitura);
    etapa("M");
    tx.commit();

    // Written after the commit, so the transaction is not held open during disk work, and reached
    // only when each block was filled without an exception.
    sped_.SaveFileTXT();
}

TGeradorSpedPisCofins::Leitura TGeradorSpedPisCofins::leEmpresa(db::Transaction& tx, int idEmpresa, int idFilial,
                                                                const QDate& exercicio,
                                                                const TEscolhasSped& escolhas,
                                                                core::MessagePresenter& avisos)
{
    const QDate ini = escolhas.dataInicial;
    TLeitorFennick leitor(conexao_);
    leitor.cID_Empresa = idEmpresa;
    leitor.cID_Filial = idFilial;
    leitor.cExercicio = exercicio;
    // Puts the reader's own queries into the same transaction, and so into the same snapshot as
    // the blocks. It has to be set before the first get call below.
    leitor.usarTransacao(&tx);

    db::Row empresa;
    {
        // The inner join gives no row in two cases, when the branch has no data for exercicio and
        // when the company has no settings row. The test on empresa further down tells them apart.
        db::Query q(tx, QStringLiteral(" select * from sp_locate_filial(:id_empresa,:id_filial,:exercicio,'N') emp "
                                       " inner join propriedade_empresa pr on pr.id_empresa = emp.rid_empresa"));
        q.bind(QStringLiteral("id_empresa"), idEmpresa);
        q.bind(QStringLiteral("id_filial"), idFilial);
        q.bind(QStringLiteral("exercicio"), exercicio);
        empresa = q.first();
    }
    db::Row filial;
    {
        // The same procedure without the settings join, asked for the first day of the period
        // instead of exercicio.
        db::Query q(tx, QStringLiteral(" select * from sp_locate_filial(:id_empresa,:id_filial,:exercicio,'N') "));
        q.bind(QStringLiteral("id_empresa"), idEmpresa);
        q.bind(QStringLiteral("id_filial"), idFilial);
        q.bind(QStringLiteral("exercicio"), ini);
        filial = q.first();
    }
    // Without the branch's data nothing can be filed: every later step
    // needs it.
    const QString semFilial = QStringLiteral("Filial sem dados cadastrais válidos na data inicial do período!");
    if (filial.isEmpty()) throw EFisEPCErro(semFilial);
    if (empresa.isEmpty()) {
        // Repeats the first query without the join: still no row means the branch itself is
        // lacking for exercicio, while a row means the join failed for want of settings.
        db::Query q(tx, QStringLiteral(" select * from sp_locate_filial(:id_empresa,:id_filial,:exercicio,'N') "));
        q.bind(QStringLiteral("id_empresa"), idEmpresa);
        q.bind(QStringLiteral("id_filial"), idFilial);
        q.bind(QStringLiteral("exercicio"), exercicio);
        if (q.first().isEmpty()) throw EFisEPCErro(semFilial);
        // The branch is there, the company's settings row is not.
        avisos.showMessage(core::MessageKind::Error, ErroPropriedadeEmpresa());
        throw core::SilentAbort();
    }

    Leitura l(escolhas);
    l.ini = ini;
    l.fim = escolhas.dataFinal;
    l.idEmpresa = idEmpresa;
    l.empresa = empresa;
    l.filial = filial;
    // The company's municipality, used in 0000 and 0100; municipioFilial below comes from the
    // branch row and serves 0140 and 0150.
    l.municipio = leitor.getMunicipio(inteiroDe(empresa, "RID_MUNICIPIO"));
    l.contador = leitor.getContador(inteiroDe(empresa, "ID_CONTADOR"));
    l.prop = leitor.getPropriedade_emp(avisos);
    l.comMovimento = escolhas.dadosMovimento == kComMovimento;
    l.semMovimento = escolhas.dadosMovimento == kSemMovimento;
    l.idFilialDados = inteiroDe(filial, "RID_FILIAL");
    l.idEmpresaDados = idEmpresa;
    l.municipioFilial = leitor.getMunicipio(inteiroDe(filial, "RID_MUNICIPIO"));
    l.cnpjFilial = textoDe(filial, "RFL_CGC");
    return l;
}

// Block 0: the opening, the accountant, the regime, the branch, the
// participants, units and items of the month, and the one account.
void TGeradorSpedPisCofins::preencheBloco0(db::Transaction& tx, const Leitura& l)
{
    TBloco_0& b0 = sped_.Bloco_0();
    TRegistro0000& r0000 = b0.Registro0000New();
    r0000.FCOD_VER = l.escolhas.versao;
    r0000.FTIPO_ESCRIT = tpEscrOriginal;
    // Zero is a real choice here, the opening of a company; no special situation is -1. A value
    // outside the list leaves the field as the new record has it.
    switch (l.prop.PrInd_SitEspecial) {
    case 0: r0000.FIND_SIT_ESP = indSitAbertura; break;
    case 1: r0000.FIND_SIT_ESP = indSitCisao; break;
    case 2: r0000.FIND_SIT_ESP = indSitFusao; break;
    case 3: r0000.FIND_SIT_ESP = indSitIncorporacao; break;
    case 4: r0000.FIND_SIT_ESP = indSitEncerramento; break;
    case -1: r0000.FIND_SIT_ESP = indNenhum; break;
    default: break;
    }
    r0000.FNUM_REC_ANTERIOR.clear();
    r0000.FNOME = textoDe(l.empresa, "REM_NOMERAZAO");
    r0000.FCNPJ = textoDe(l.empresa, "RFL_CGC");
    r0000.FUF = l.municipio.UF;
    r0000.FCOD_MUN = l.municipio.ID_MUNICIPIO;
    r0000.FSUFRAMA.clear();
    r0000.FIND_NAT_PJ = indNatPJSocEmpresariaGeral;
    // Values 1 and 2 both count as commerce; one outside 1 to 4 leaves the record's initial
    // activity.
    switch (l.prop.Atividade_Comercial) {
    case 1:
    case 2: r0000.FIND_ATIV = indAtivComercio; break;
    case 3: r0000.FIND_ATIV = indAtivIndustrial; break;
    case 4: r0000.FIND_ATIV = indAtivPrestadorServico; break;
    default: break;
    }
    b0.Registro0001New().FIND_MOV = imComDados;

    TRegistro0100& r0100 = b0.Registro0100New();
    r0100.FNOME = l.contador.CONTADOR;
    r0100.FCPF = l.contador.CPF;
    r0100.FCRC = l.contador.CRC;
    r0100.FCNPJ = l.contador.CNPJ;
    r0100.FCEP = l.contador.CEP;
    r0100.FEND = l.contador.ENDERECO;
    r0100.FNUM = l.contador.NUMERO;
    r0100.FCOMPL = l.contador.COMPLEMENTO;
    r0100.FBAIRRO = l.contador.BAIRRO;
    r0100.FFONE = l.contador.TELEFONE;
    r0100.FCOD_MUN = l.municipio.ID_MUNICIPIO;

    TRegistro0110& r0110 = b0.Registro0110New();
    // The same setting later picks the field number in block M, where 1 and 2 have a number and 3,
    // both regimes, has none.
    switch (l.prop.PrCod_Incidencia_Trib) {
    case 1: r0110.FCOD_INC_TRIB = codEscrOpIncNaoCumulativo; break;
    case 2: r0110.FCOD_INC_TRIB = codEscrOpIncCumulativo; break;
    case 3: r0110.FCOD_INC_TRIB = codEscrOpIncAmbos; break;
    default: break;
    }
    switch (l.prop.PrInd_Apropriacao_Cedito) {
    case 1: r0110.FIND_APRO_CRED = indMetodoApropriacaoDireta; break;
    case 2: r0110.FIND_APRO_CRED = indMetodoDeRateioProporcional; break;
    default: break;
    }
    switch (l.prop.PrCod_TipoContribuicao) {
    case 1: r0110.FCOD_TIPO_CONT = codIndTipoConExclAliqBasica; break;
    case 2: r0110.FCOD_TIPO_CONT = codIndTipoAliqEspecificas; break;
    default: break;
    }
    // The company's kind of cumulative bookkeeping; none chosen, an empty
    // field (block 0 also empties it outside the cumulative regime). The
    // field the state asks of every cumulative company was always empty.
    switch (l.prop.PrInd_Reg_Cum) {
    case 1: r0110.FIND_REG_CUM = codRegimeCaixa; break;
    case 2: r0110.FIND_REG_CUM = codRegimeCompetEscritConsolidada; break;
    case 9: r0110.FIND_REG_CUM = codRegimeCompetEscritDetalhada; break;
    default: r0110.FIND_REG_CUM = static_cast<TFisIndRegCum>(255); break;
    }

    if (l.semMovimento) {
        TRegistro0120& r0120 = b0.Registro0120New();
        r0120.FMES_DISPENSA = TLeitorFennick::getDataAbreviada(l.ini);
        r0120.FINF_COMP = QStringLiteral("99");
    }

    // In the file's layout the participants, units and items belong to an establishment, so 0140
    // is created before the 0150, 0190 and 0200 records that follow.
    TRegistro0140& r0140 = b0.Registro0140New();
    r0140.FCOD_EST = QString::number(l.idFilialDados);
    r0140.FNOME = textoDe(l.filial, "RFL_NOME", 60);
    r0140.FCNPJ = l.cnpjFilial;
    r0140.FUF = l.municipioFilial.UF;
    r0140.FCOD_MUN = l.municipioFilial.ID_MUNICIPIO;
    {
        // Limited to the branch and the period, like the item list below. FCOD_PART is written
        // from the representative's number, the same form A100 uses to refer to a participant.
        db::Query q(tx, QStringLiteral(" select * from SP_LIST_PARTICIPANTE_SPED_C_MOV(:ID_EMPRESA, :ID_FILIAL, "
                                       ":DT_INICIAL, :DT_FINAL ) "));
        q.bind(QStringLiteral("ID_EMPRESA"), l.idEmpresaDados);
        q.bind(QStringLiteral("ID_FILIAL"), l.idFilialDados);
        q.bind(QStringLiteral("DT_INICIAL"), l.ini);
        q.bind(QStringLiteral("DT_FINAL"), l.fim);
        q.execute();
        while (q.next()) {
            const db::Row& p = q.row();
            TRegistro0150& r = b0.Registro0150New();
            r.FCOD_PART = QString::number(inteiroDe(p, "RID_REPRESENTANTE"));
            r.FNOME = textoDe(p, "RRE_NOME");
            r.FCOD_PAIS = QStringLiteral("1058");
            // One column holds either document number; the person type decides the field it goes
            // to, and anything other than J is written as a CPF.
            if (textoDe(p, "RRE_TIPO_PESSOA") == QLatin1String("J"))
                r.FCNPJ = textoDe(p, "RRE_CNPJ");
            else
                r.FCPF = textoDe(p, "RRE_CNPJ");
            r.FIE = textoDe(p, "RRE_INSCRICAO_EST");
            r.FCOD_MUN = l.municipioFilial.ID_MUNICIPIO;
            r.FEND = textoDe(p, "RRE_ENDERECO");
            r.FNUM = textoDe(p, "RRE_NUMERO");
            r.FCOMPL = textoDe(p, "RRE_COMPLEMENTO");
            r.FBAIRRO = textoDe(p, "RRE_BAIRRO");
        }
    }
    {
        // Units are listed for the whole company, with no filter by branch or period, unlike the
        // participants and the items.
        db::Query q(tx, QStringLiteral(" select distinct(pr_unidade) from produto where id_empresa = :id_empresa"));
        q.bind(QStringLiteral("id_empresa"), l.idEmpresa);
        q.execute();
        while (q.next()) {
            TRegistro0190& r = b0.Registro0190New();
            r.FUNID = texto(q.row().at(0));
            r.FDESCR = r.FUNID == QLatin1String("UN") ? QStringLiteral("UNIDADE") : QString();
        }
    }
    {
        db::Query q(tx, QStringLiteral("select * from SP_LIST_PRODUTO_SPED(:id_empresa,:id_filial,:dt_inicio,:dt_fim,0)"));
        q.bind(QStringLiteral("id_empresa"), l.idEmpresaDados);
        q.bind(QStringLiteral("id_filial"), l.idFilialDados);
        q.bind(QStringLiteral("dt_inicio"), l.ini);
        q.bind(QStringLiteral("dt_fim"), l.fim);
        q.execute();
        while (q.next()) {
            const db::Row& p = q.row();
            TRegistro0200& r = b0.Registro0200New();
            r.FCOD_ITEM = QString::number(inteiroDe(p, "RID_PRODUTO"));
            r.FDESCR_ITEM = textoDe(p, "RPR_NOME");
            r.FUNID_INV = textoDe(p, "RPR_UNIDADE");
            const QString situacao = textoDe(p, "RPR_SITUACAO_ESTOQUE");
            // A stock situation other than 1 or 2 leaves the item type as the new record has it.
            if (situacao == QLatin1String("2"))
                r.FTIPO_ITEM = tiServicos;
            else if (situacao == QLatin1String("1"))
                r.FTIPO_ITEM = tiMercadoriaRevenda;
            r.FCOD_LST = QString::number(inteiroDe(p, "RID_CODIGO_SERVICO"));
            r.FALIQ_ICMS = TFisVariant(0);
        }
    }
    TRegistro0500& r0500 = b0.Registro0500New();
    r0500.FDT_ALT = l.ini;
    r0500.FCOD_NAT_CC = ncgOutras;
    r0500.FIND_CTA = indCTASintetica;
    r0500.FNIVEL = QStringLiteral("5");
    // Block A's items refer to this account by the same literal 01, so a change here needs the
    // same change in preencheBlocoA.
    r0500.FCOD_CTA = QStringLiteral("01");
    r0500.FNOME_CTA = QStringLiteral("PADRÃO");
    r0500.FCNPJ_EST = l.cnpjFilial;
}

// Block A: one A100 per document provided or taken, one A170 per item; the
// month's total and its last rates go to the totals block M is made of.
void TGeradorSpedPisCofins::preencheBlocoA(db::Transaction& tx, const Leitura& l)
{
    TBloco_A& ba = sped_.Bloco_A();
    if (l.comMovimento) ba.RegistroA001New().FIND_MOV = imComDados;
    if (l.semMovimento) ba.RegistroA001New().FIND_MOV = imSemDados;
    ba.RegistroA010New().fCNPJ = l.cnpjFilial;
    Currency total;
    Currency aliqPis;
    Currency aliqCofins;
    {
        // The order is part of the logic. A document's rows share date, kind and number, so
        // sorting by these keeps them together, and the loop can recognise a new document by
        // comparing with the row before. Product number comes last and settles the numbering of
        // the items.
        db::Query q(tx, selectDocumentos("R", "lancamento_servico", "item_servico") + QStringLiteral(" union all ") +
                            selectDocumentos("D", "lancamento_servico_ent", "item_servico_ent") +
                            QStringLiteral(" order by 10, 1, 2, 16"));
        q.bind(QStringLiteral("id_empresa"), l.idEmpresaDados);
        q.bind(QStringLiteral("id_filial"), l.idFilialDados);
        q.bind(QStringLiteral("dt_inicial"), l.ini);
        q.bind(QStringLiteral("dt_final"), l.fim);
        q.execute();
        QString tipoAtual;
        int docAtual = 0;
        TRegistroA100* a100 = nullptr;
        Currency bcPis, vlPis, bcCofins, vlCofins;
        int item = 0;
        // Writes the sums gathered from the items into the document they belong to. It does
        // nothing before the first document, when a100 is still null.
        const auto fechaDocumento = [&] {
            if (!a100) return;
            a100->fVL_BC_PIS = TFisVariant(bcPis);
            a100->fVL_PIS = TFisVariant(vlPis);
            a100->fVL_BC_COFINS = TFisVariant(bcCofins);
            a100->fVL_COFINS = TFisVariant(vlCofins);
        };
        while (q.next()) {
            const db::Row& r = q.row();
            const QString tipo = texto(r.at(cTipo));
            const int doc = r.at(cDocumento).toInt();
            const bool prestado = tipo == QLatin1String("R");
            // Kind and number are compared together because the two halves of the union come from
            // different tables: a provided document 7 and a taken document 7 are not the same one.
            if (!a100 || tipo != tipoAtual || doc != docAtual) {
                // The previous document is closed before the sums are zeroed and a100 is moved to
                // the new record; in any other order its totals would be lost or land on the wrong
                // document.
                fechaDocumento();
                tipoAtual = tipo;
                docAtual = doc;
                item = 0;
                bcPis = vlPis = bcCofins = vlCofins = Currency();
                a100 = &ba.RegistroA100New();
                a100->fIND_OPER = prestado ? itoPrestado : itoContratado;
                // A null issuer is left at the record's initial value instead of being read as
                // code 0, the branch's own issue.
                if (!r.at(cIndEmitente).isNull()) {
                    switch (r.at(cIndEmitente).toInt()) {
                    case 0: a100->fIND_EMIT = iedfProprio; break;
                    case 1: a100->fIND_EMIT = iedfTerceiro; break;
                    default: break;
                    }
                }
                const QString situacao = texto(r.at(cSituacao));
                if (situacao == QLatin1String("P"))
                    a100->fCOD_SIT = sdfRegular;
                else if (situacao == QLatin1String("C"))
                    a100->fCOD_SIT = sdfCancelado;
                const QString pagamento = texto(r.at(cTipoPagamento));
                // Tested as text first, so that a blank payment type is not mistaken for code 0,
                // payment at sight.
                if (pagamento.isEmpty()) {
                    a100->fIND_PGTO = tpNenhum;
                } else {
                    switch (r.at(cTipoPagamento).toInt()) {
                    case 0: a100->fIND_PGTO = tpVista; break;
                    case 1: a100->fIND_PGTO = tpPrazo; break;
                    default: break;
                    }
                }
                a100->fCOD_PART = QString::number(r.at(cRepresentante).toInt());
                a100->fSER = texto(r.at(cSerie));
                a100->fNUM_DOC = texto(r.at(cNumero));
                a100->fCHV_NFSE = texto(r.at(cChave));
                a100->fDT_DOC = r.at(cEmissao).toDate();
                a100->fDT_EXE_SERV = r.at(cDataExe).toDate();
                const Currency vlDoc = r.at(cTotal).toCurrency();
                // Added on the document's first row alone. The query repeats the total on each
                // item row, so a document of 500.00 with three items counts 500.00 here, not
                // 1500.00.
                total += vlDoc;
                a100->fVL_DOC = TFisVariant(vlDoc);
                a100->fVL_DESC = TFisVariant(r.at(cDesconto).toCurrency());
                a100->fVL_PIS_RET = TFisVariant(r.at(cPisRet).toCurrency());
                a100->fVL_COFINS_RET = TFisVariant(r.at(cCofinsRet).toCurrency());
                a100->fVL_ISS = TFisVariant(0);
            }
            // The left join yields a null product in this case. The A100 above already exists and
            // its total is counted; it simply gets no A170, and its sums stay zero.
            if (r.at(cProduto).isNull()) continue;  // a document without items
            const Currency basePis = r.at(cBasePis).toCurrency();
            const Currency valorPis = r.at(cValorPis).toCurrency();
            const Currency baseCofins = r.at(cBaseCofins).toCurrency();
            const Currency valorCofins = r.at(cValorCofins).toCurrency();
            bcPis += basePis;
            vlPis += valorPis;
            bcCofins += baseCofins;
            vlCofins += valorCofins;
            TRegistroA170& a170 = a100->FRegistroA170.New();
            // Raised before use, so the items of a document are numbered from 1.
            a170.fNUM_ITEM = ++item;
            a170.fCOD_ITEM = QString::number(r.at(cProduto).toInt());
            a170.fDESCR_COMPL = texto(r.at(cDescricao));
            a170.fVL_ITEM = TFisVariant(r.at(cValorItem).toCurrency());
            a170.fVL_DESC = TFisVariant(r.at(cDescontoItem).toCurrency());
            a170.fNAT_BC_CRED = bccVazio;
            a170.fIND_ORIG_CRED = prestado ? opcVazio : opcMercadoInterno;
            // The record's own initial value is passed as the fallback, so an unknown code changes
            // nothing; the same goes for COFINS below.
            a170.fCST_PIS = situacaoDe(texto(r.at(cCstPis)), a170.fCST_PIS);
            a170.fCST_COFINS = situacaoDe(texto(r.at(cCstCofins)), a170.fCST_COFINS);
            a170.fVL_BC_PIS = TFisVariant(basePis);
            // Declared outside the loop and overwritten by each item, so the value left at the end
            // is that of the last item row in the query's order. If the last two items bear 1.65
            // and then 0.65, totais_ receives 0.65. Changing the order by clause can therefore
            // change the rate block M uses.
            aliqPis = r.at(cAliqPis).toCurrency();
            a170.fALIQ_PIS = TFisVariant(aliqPis);
            a170.fVL_PIS = TFisVariant(valorPis);
            a170.fVL_BC_COFINS = TFisVariant(baseCofins);
            aliqCofins = r.at(cAliqCofins).toCurrency();
            a170.fALIQ_COFINS = TFisVariant(aliqCofins);
            a170.fVL_COFINS = TFisVariant(valorCofins);
            a170.fCOD_CTA = QStringLiteral("01");
        }
        // The last document has no successor to close it inside the loop. With no rows at all this
        // does nothing.
        fechaDocumento();
    }
    // A period without documents leaves three zeros here, and one whose documents have no items
    // leaves the rates at zero.
    totais_.totalDocumentos = total;
    totais_.aliquotaPis = aliqPis;
    totais_.aliquotaCofins = aliqCofins;
}

// The PIS and COFINS withheld from what the month received, per CNPJ and
// date of receipt, and their sums for block M.
void TGeradorSpedPisCofins::leRetencoes(db::Transaction& tx, const Leitura& l)
{
    int idPis = 0;
    int idCofins = 0;
    {
        db::Query q(tx, QStringLiteral("select ir.id_imposto, im.im_tipo from imposto_regime ir"
                                       " inner join imposto im on im.id_imposto = ir.id_imposto"
                                       " where ir.id_regime = :Regime and im.im_tipo in (:Tipo_Pis, :Tipo_Cofis)"
                                       " order by ir.id_imposto"));
        q.bind(QStringLiteral("Regime"), inteiroDe(l.filial, "RID_REGIME"));
        q.bind(QStringLiteral("Tipo_Pis"), QStringLiteral("12"));
        q.bind(QStringLiteral("Tipo_Cofis"), QStringLiteral("04"));
        q.execute();
        while (q.next()) {
            const QString tipo = texto(q.row().at(1));
            // Rows arrive by ascending id and the first match is kept, so the lowest id of each
            // type wins when the regime lists several. A type that is not found leaves its id at
            // zero.
            if (tipo == QLatin1String("12") && idPis == 0) idPis = q.row().at(0).toInt();
            if (tipo == QLatin1String("04") && idCofins == 0) idCofins = q.row().at(0).toInt();
        }
    }

    // The withholdings: the tax lines summed per document and tax, the
    // instalments per document and date, then joined here, so that neither
    // the instalments nor the tax lines multiply one another. A document
    // received on several dates shares its withheld amount among them in
    // proportion to what was received on each.
    struct Recebimentos {
        Currency total;
        std::vector<std::pair<QDate, Currency>> noPeriodo;
    };
    // Keyed by document: total adds up its instalments whatever their payment date, while
    // noPeriodo keeps those paid within the period.
    QHash<int, Recebimentos> recebimentos;
    // Shared by the two queries below, so that both see the same documents and both must bind
    // these parameters. The distinct is essential: a document paid twice in the period would
    // otherwise be joined twice, and 30.00 withheld would be summed as 60.00.
    const QString documentosDoPeriodo = QStringLiteral(
        "(select distinct pp.id_lancamento from parcela_servico pp where pp.id_empresa = :emp"
        " and pp.id_filial = :fil and pp.pr_pagamento between :dt_inicial and :dt_final)");
    {
        // The instalments are not filtered by date here, because the share needs the document's
        // full total as its divisor.
        db::Query q(tx, QStringLiteral("select p.id_lancamento, p.pr_pagamento, sum(p.pr_valor) from ") +
                            documentosDoPeriodo +
                            QStringLiteral(" d inner join parcela_servico p on p.id_empresa = :emp"
                                           " and p.id_filial = :fil and p.id_lancamento = d.id_lancamento"
                                           " group by p.id_lancamento, p.pr_pagamento"));
        q.bind(QStringLiteral("emp"), l.idEmpresaDados);
        q.bind(QStringLiteral("fil"), l.idFilialDados);
        q.bind(QStringLiteral("dt_inicial"), l.ini);
        q.bind(QStringLiteral("dt_final"), l.fim);
        q.execute();
        while (q.next()) {
            const db::Row& r = q.row();
            Recebimentos& rec = recebimentos[r.at(0).toInt()];
            const QDate data = r.at(1).toDate();
            const Currency valor = r.at(2).toCurrency();
            rec.total += valor;
            // With 400.00 paid inside the period and 600.00 in the next month, the total becomes
            // 1000.00 but only the 400.00 is kept. The run for the next month keeps the 600.00, so
            // the withheld amount is divided between the two.
            if (data >= l.ini && data <= l.fim) rec.noPeriodo.emplace_back(data, valor);
        }
    }
    // (CNPJ, date, tax) -> withheld, received.
    std::map<std::tuple<QString, QDate, int>, std::pair<Currency, Currency>> grupos;
    {
        // Gives one row per document, tax and CNPJ, with the tax lines already summed. The left
        // join keeps a document whose representative row is not found.
        db::Query q(tx, QStringLiteral("select it.id_lancamento, it.id_imposto, r.re_cgc, sum(it.it_valor_imposto) from ") +
                            documentosDoPeriodo +
                            QStringLiteral(" d inner join item_lancamento_servico it on it.id_empresa = :emp"
                                           " and it.id_filial = :fil and it.id_lancamento = d.id_lancamento"
                                           " inner join lancamento_servico l on l.id_empresa = it.id_empresa"
                                           " and l.id_filial = it.id_filial and l.id_lancamento = it.id_lancamento"
                                           " left join representante r on r.id_empresa = l.id_empresa"
                                           " and r.id_representante = l.id_representante"
                                           " where it.id_imposto in (:pis, :cofins)"
                                           " group by it.id_lancamento, it.id_imposto, r.re_cgc"));
        q.bind(QStringLiteral("emp"), l.idEmpresaDados);
        q.bind(QStringLiteral("fil"), l.idFilialDados);
        q.bind(QStringLiteral("dt_inicial"), l.ini);
        q.bind(QStringLiteral("dt_final"), l.fim);
        q.bind(QStringLiteral("pis"), idPis);
        q.bind(QStringLiteral("cofins"), idCofins);
        q.execute();
        while (q.next()) {
            const db::Row& r = q.row();
            const auto rec = recebimentos.constFind(r.at(0).toInt());
            // A document without instalments read above has no total to divide by, and the end
            // iterator must not be dereferenced below.
            if (rec == recebimentos.constEnd()) continue;
            const int imposto = r.at(1).toInt();
            const QString cnpj = texto(r.at(2));
            const Currency valor = r.at(3).toCurrency();
            for (const auto& [data, parte] : rec->noPeriodo) {
                auto& g = grupos[{cnpj, data, imposto}];
                // Documents of one CNPJ received on the same date add up in one group per tax. A
                // document with 30.00 withheld and payments of 400.00 and 600.00 puts 12.00 on the
                // first date and 18.00 on the second.
                g.first += proporcao(valor, parte, rec->total);
                // The received amount is gathered separately for each tax, so PIS and COFINS
                // groups of the same documents hold the same base.
                g.second += parte;
            }
        }
    }
    // Grouped per CNPJ and date, the PIS and the COFINS side by side.
    QString cnpjAnterior;
    QString dataAnterior;
    for (const auto& [chave, somas] : grupos) {
        const auto& [cnpj, data, imposto] = chave;
        const auto& [valor, recebido] = somas;
        // Skipped before the totals as well as before the list, so block M deducts from the same
        // groups that block F shows.
        if (valor.raw() <= 0 || recebido.raw() <= 0) continue;
        if (imposto == kImpostoPis) totais_.retidoPis += valor;
        if (imposto == kImpostoCofins) totais_.retidoCofins += valor;
        const QString dataTexto = data.toString(Qt::ISODate);
        // The map is ordered by CNPJ, date and tax, so the two taxes of one CNPJ and date come one
        // after the other, COFINS (2) before PIS (13). The first opens the line and the second
        // joins it. The test for an empty list makes sure back() is not called before a line
        // exists.
        if (qryF600_.empty() || cnpj != cnpjAnterior || dataTexto != dataAnterior) {
            TRetencaoF600 f;
            f.ID_IMPOSTO = imposto;
            f.CNPJ = cnpj;
            f.RECEBIDO = data;
            // Taken from the group that opens the line and not added again for the second tax,
            // which was withheld from the same receipt. With 1000.00 received, 30.00 COFINS and
            // 6.50 PIS, the line shows a base of 1000.00, not 2000.00.
            f.VALOR_RECEBIDO = recebido;
            if (imposto == kImpostoPis)
                f.VALOR_IMPOSTO_PIS = valor;
            else
                f.VALOR_IMPOSTO_COFIS = valor;
            qryF600_.push_back(f);
        } else if (imposto == kImpostoCofins) {
            qryF600_.back().VALOR_IMPOSTO_COFIS += valor;
        } else if (imposto == kImpostoPis) {
            qryF600_.back().VALOR_IMPOSTO_PIS += valor;
        }
        cnpjAnterior = cnpj;
        dataAnterior = dataTexto;
    }
    std::stable_sort(qryF600_.begin(), qryF600_.end(), [](const TRetencaoF600& a, const TRetencaoF600& b) {
        return std::tie(a.CNPJ, a.RECEBIDO) < std::tie(b.CNPJ, b.RECEBIDO);
    });
}

// Block F: one F600 per CNPJ and date of the withholdings read.
void TGeradorSpedPisCofins::preencheBlocoF(const Leitura& l)
{
    TBloco_F& bf = sped_.Bloco_F();
    if (l.comMovimento) bf.RegistroF001New().FIND_MOV = imComDados;
    if (l.semMovimento) bf.RegistroF001New().FIND_MOV = imSemDados;
    bf.RegistroF010New().fCNPJ = l.cnpjFilial;
    // An empty list leaves the block with its opening and branch records but no F600.
    for (const TRetencaoF600& f : qryF600_) {
        TRegistroF600& r = bf.RegistroF600New();
        r.FIND_NAT_RET = indRetPesJuridicasDireitoPri;
        r.FDT_RET = f.RECEBIDO;
        r.FVL_BC_RET = f.VALOR_RECEBIDO;
        // The total withheld is the sum of the two amounts written separately below: 6.50 of PIS
        // and 30.00 of COFINS give 36.50.
        r.FVL_RET = f.VALOR_IMPOSTO_PIS + f.VALOR_IMPOSTO_COFIS;
        r.FCOD_REC.clear();
        r.FIND_NAT_REC = inrNenhum;
        r.FCNPJ = f.CNPJ;
        r.FVL_RET_PIS = f.VALOR_IMPOSTO_PIS;
        r.FVL_RET_COFINS = f.VALOR_IMPOSTO_COFIS;
        r.FIND_DEC = QStringLiteral("0");
    }
}

// Block M: the month's PIS and COFINS from the total and the rates of
// block A, less what was withheld.
void TGeradorSpedPisCofins::preencheBlocoM(db::Transaction& tx, const Leitura& l)
{
    bool apurado = false;
    {
        // Asks merely whether a row exists: first 1 stops at one row and the second 1 is the
        // constant selected. The assessment is matched by the first day of the period.
        db::Query q(tx, QStringLiteral("select first 1 1 from apuracao_imposto where id_empresa = :id_empresa"
                                       " and id_filial = :id_filial and ap_exercicio = :exercicio"
                                       " and id_imposto = :id_imposto"));
        q.bind(QStringLiteral("id_empresa"), l.idEmpresaDados);
        q.bind(QStringLiteral("id_filial"), l.idFilialDados);
        q.bind(QStringLiteral("exercicio"), l.ini);
        q.bind(QStringLiteral("id_imposto"), kImpostoPis);
        apurado = !q.first().isEmpty();
    }
    TBloco_M& bm = sped_.Bloco_M();
    // The PIS assessment alone decides the movement indicator of the block, for COFINS too.
    bm.RegistroM001New().FIND_MOV = apurado ? imComDados : imSemDados;
    // Follows the same setting as 0110: 1 is the non-cumulative regime and 2 the cumulative one.
    // Any other value leaves the field number empty in M205 and M605.
    const QString numCampo = l.prop.PrCod_Incidencia_Trib == 1   ? QStringLiteral("08")
                             : l.prop.PrCod_Incidencia_Trib == 2 ? QStringLiteral("12")
                                                               : QString();
    // Takes the base type, so M200 and M600 can share it. A contribution of 6.50 with 2.00
    // withheld gives 4.50, both as the cumulative amount to collect and as the overall total.
    const auto totaliza = [&](TRegistroTotalM& m, Currency contribuicao, Currency retido) {
        m.FVL_TOT_CONT_CUM_PER = contribuicao;
        m.FVL_RET_CUM = retido;
        m.FVL_CONT_CUM_REC = contribuicao - retido;
        m.FVL_TOT_CONT_REC = m.FVL_CONT_CUM_REC;
    };
    // Read back from block A, so the base here is the sum of the very documents written there.
    const Currency total = totais_.totalDocumentos;
    const Currency aliqPis = totais_.aliquotaPis;
    const Currency aliqCofins = totais_.aliquotaCofins;
    const Currency contribPis = Currency::percentOf(total, aliqPis);
    const Currency contribCofins = Currency::percentOf(total, aliqCofins);

    // PIS (M200, M205, M210) and COFINS (M600, M605, M610) are told the same
    // way; only the rate and base-quantity fields bear the contribution's name.
    const auto contribuicao = [&](auto& consolidacao, auto& recolher, auto& detalhe, auto aliquotaCampo,
                                  auto quantidadeCampo, Currency aliquota, Currency valor, Currency retido,
                                  const QString& codigoRecolher) {
        // Has to come first: the amount to collect that goes into fVL_DEBITO below is computed in
        // this call.
        totaliza(consolidacao, valor, retido);
        recolher.fNUM_CAMPO = numCampo;
        recolher.fCOD_REC = codigoRecolher;
        recolher.fVL_DEBITO = consolidacao.FVL_CONT_CUM_REC;
        detalhe.FCOD_CONT = codContDe(l.prop.PrCod_CONT, detalhe.FCOD_CONT);
        // Gross revenue, base and adjusted base are the same amount, since no adjustment is
        // applied here.
        detalhe.FVL_REC_BRT = total;
        detalhe.FVL_BC_CONT = total;
        detalhe.FVL_BC_CONT_AJUS = total;
        // The field is reached through a pointer to member, because M210 and M610 name their rate
        // and quantity fields differently; the remaining fields have the same names in both.
        detalhe.*aliquotaCampo = TFisVariant(aliquota);
        detalhe.*quantidadeCampo = TFisVariant(0);
        detalhe.FVL_CONT_APUR = valor;
        detalhe.FVL_CONT_DIFER = TFisVariant(0);
        detalhe.FVL_CONT_DIFER_ANT = TFisVariant(0);
        detalhe.FVL_CONT_PER = valor;
    };
    TRegistroM200& m200 = bm.RegistroM200New();
    TRegistroM205& m205 = bm.RegistroM205New();
    TRegistroM210& m210 = bm.RegistroM210New();
    // Rate, contribution, withheld sum and revenue code must all belong to the same tax. The
    // amounts share one type, so the compiler would not notice a PIS value passed in the COFINS
    // call.
    contribuicao(m200, m205, m210, &TRegistroM210::FALIQ_PIS, &TRegistroM210::FQUANT_BC_PIS, aliqPis, contribPis,
                 totais_.retidoPis, l.escolhas.pisRecolher);
    TRegistroM600& m600 = bm.RegistroM600New();
    TRegistroM605& m605 = bm.RegistroM605New();
    TRegistroM610& m610 = bm.RegistroM610New();
    contribuicao(m600, m605, m610, &TRegistroM610::FALIQ_COFINS, &TRegistroM610::FQUANT_BC_COFINS, aliqCofins,
                 contribCofins, totais_.retidoCofins, l.escolhas.cofinsRecolher);
}

}  // namespace fiscal::sped
