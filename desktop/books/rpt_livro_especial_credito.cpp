/*
 * Defines the queries of the credit transfer book and turns their rows into its figures. The
 * constructor only lists the statements by name; AbreConsultas runs them, reads the earlier months
 * with a statement of its own and leaves the result in figuras, which the report handlers read.
 * The calculating functions take rows and amounts and touch no database, so the arithmetic can be
 * followed apart from the queries. memRegistroICMS has to hold the selection before AbreConsultas
 * runs, because the earlier months are bound from it.
 */
#include "books/rpt_livro_especial_credito.h"

#include "fiscal/dm_fiscal.h"

namespace fiscal::books {

using db::Row;

namespace {

// The order is part of the contract: SlotsDe fills SlotsEspeciais by position (creditos,
// estornosDebito, debitos, estornosCredito). Reordering this list would still compile and would
// swap credits with debits.
const char* const kSlots[] = {"CREDITO", "ESTORNO_DEBITO", "DEBITO", "ESTORNO_CREDITO"};

// "(id_codigo_fiscal = '1.601' or id_codigo_fiscal = '1.602' ...)": only the
// transfers of credit and of credit balance belong to this book.
QString codigosTransferencia(const QStringList& grupos)
{
    // Needs at least one group: an empty list would give "()", which is not a valid condition.
    QStringList l;
    for (const QString& g : grupos)
        for (const char* fim : {".601", ".602"})
            l << QStringLiteral("id_codigo_fiscal = '%1%2'").arg(g, QString::fromLatin1(fim));
    // The brackets keep the alternatives together. Without them the "or" would bind looser than
    // the "and" conditions around it, and rows of other companies, taxes or months would match.
    return QStringLiteral("(") + l.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

// The grouping includes cf_exercicio, so a code gives one row per distinct cf_exercicio between
// the two dates. Table and codes are put into the text; the selection values stay named
// parameters.
QString codigoFiscalGrupo(const QString& tabela, const QString& grupo)
{
    return QStringLiteral(
               "select id_codigo_fiscal, sum(cf_base) as cf_base, sum(cf_imposto) as cf_imposto, "
               "sum(cf_isentas) as cf_isentas, sum(cf_outras) as cf_outras, sum(cf_contabil) as cf_contabil "
               "from %1 where id_empresa = :id_empresa and id_filial = :id_filial and id_imposto = :id_imposto "
               "and %2 and cf_exercicio >= :dt_inicial and cf_exercicio <= :dt_final and cf_periodo = :dc_periodo "
               "group by id_empresa, id_filial, id_imposto, id_codigo_fiscal, cf_exercicio")
        .arg(tabela, codigosTransferencia({grupo}));
}

// With no "group by" the aggregate gives one row even when nothing matches, and its sums are then
// null.
QString totalGrupos(const QString& tabela, const QStringList& grupos)
{
    return QStringLiteral(
               "select sum(cf_base) as cf_base, sum(cf_imposto) as cf_imposto, sum(cf_isentas) as cf_isentas, "
               "sum(cf_outras) as cf_outras, sum(cf_contabil) as cf_contabil "
               "from %1 where id_empresa = :id_empresa and id_filial = :id_filial and id_imposto = :id_imposto "
               "and %2 and cf_exercicio >= :dt_inicial and cf_exercicio <= :dt_final and cf_periodo = :dc_periodo")
        .arg(tabela, codigosTransferencia(grupos));
}

// qryOutros_Deb_Cre_AC: the same sub-period's rows up to the limit month.
const QString kMesesAnteriores = QStringLiteral(
    "select * from OUTRO_DEB_CRE "
    "where id_empresa = :id_empresa and id_filial = :id_filial and id_imposto = :id_imposto "
    "and dc_periodo = :dc_periodo and dc_exercicio >= '1990-01-01' and dc_exercicio <= :dc_exercicio "
    "order by id_empresa, id_filial, id_imposto, dc_exercicio");

// With prefix "RDC_ESP_" and slot "CREDITO" this adds RDC_ESP_VAL_CREDITO1, RDC_ESP_VAL_CREDITO2
// and RDC_ESP_VAL_CREDITO3. The first arg call fills %1 and %2, which leaves %3 for the number.
Currency somaSlot(const Row& r, const QString& prefixo, const char* slot)
{
    Currency s;
    for (int i = 1; i <= 3; ++i)
        s += ValorDe(r, QStringLiteral("%1VAL_%2%3").arg(prefixo, QString::fromLatin1(slot)).arg(i));
    return s;
}

}  // namespace

SlotsEspeciais SlotsDe(const Row& linha, const QString& prefixo)
{
    return {somaSlot(linha, prefixo, kSlots[0]), somaSlot(linha, prefixo, kSlots[1]),
            somaSlot(linha, prefixo, kSlots[2]), somaSlot(linha, prefixo, kSlots[3])};
}

// The rows must come in ascending month order, as kMesesAnteriores sorts them, because the cut at
// zero makes the result depend on the order.
Currency SaldoAnteriorEspecial(const std::vector<Row>& mesesAnteriores)
{
    Currency saldo;
    for (const Row& r : mesesAnteriores) {
        const SlotsEspeciais s = SlotsDe(r, QStringLiteral("DC_ESP_"));
        saldo = saldo + s.creditos + s.estornosDebito - (s.debitos + s.estornosCredito);
        // The cut is made month by month, not at the end. With 100 of credits against 150 of
        // debits the first month gives -50 and carries 0; 30 of credits in the next month then
        // gives 30, where one sum over both months would give -20.
        if (saldo.isNegative()) saldo = Currency();
    }
    return saldo;
}

FigurasP9 CalculaFigurasEspeciais(const SlotsEspeciais& mes, Currency saldoAnterior, Currency servico1,
                                  Currency servico2)
{
    // Lines 001 and 005 have no counterpart here, and the book has no
    // deduction: the figures of every assessment book over the ESP slots.
    ValoresP9 v;
    // Each of these lines takes three amounts. The slots arrive already summed, so the sum goes in
    // the first place and the other two stay zero; repeating it would count it more than once.
    v.outrosDebitos = {mes.debitos, Currency(), Currency()};
    v.estornosCredito = {mes.estornosCredito, Currency(), Currency()};
    v.outrosCreditos = {mes.creditos, Currency(), Currency()};
    v.estornosDebito = {mes.estornosDebito, Currency(), Currency()};
    v.saldoAnterior = saldoAnterior;
    v.servico1 = servico1;
    v.servico2 = servico2;
    return CalculaFigurasP9(v);
}

QDate LimiteSaldoAnterior(const QDate& mes)
{
    // Going to day 1 first gives an exact month start: 31 March becomes 1 March and then 1
    // February, whereas taking a month off 31 March directly would land on the last day of
    // February. The query includes this date.
    return QDate(mes.year(), mes.month(), 1).addMonths(-1);
}

TRpt_LivroEspecialCredito::TRpt_LivroEspecialCredito(TRpt_Registro& registro)
    : LivroApuracao(registro, camposRegistroICMS())
{
    // GetIdImposto gives -1 when there is no such tax. TRpt_Registro::CarregaPeriodos looks the
    // period type up by this same IdImposto, so it has to be set before the periods are loaded.
    registro_.IdImposto = registro_.GetIdImposto(QStringLiteral("02"));
    const QString entrada = QStringLiteral("rcf_entrada");
    const QString saida = QStringLiteral("rcf_saida");
    // First digits of the CFOP: 1, 2 and 3 are entries from within the state, from other states
    // and from abroad; 5, 6 and 7 are the matching exits.
    const QStringList ge{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const QStringList gs{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
    // One list serves both procedures below, though each statement names only one of the two:
    // ret_zero in qryValor_Imposto, acumulado in qryOutra_Receita.
    const db::Params nao{{QStringLiteral("acumulado"), QStringLiteral("N")}, {QStringLiteral("ret_zero"), QStringLiteral("N")}};
    // The names are lookup keys. AbreConsultas and the form's preencheDados fetch the results by
    // these strings, so a rename has to be made there too.
    consultas_ = {
        ConsultaDe(QStringLiteral("qryEntradaCodF_1"), codigoFiscalGrupo(entrada, ge[0])),
        ConsultaDe(QStringLiteral("qryEntradaCodF_2"), codigoFiscalGrupo(entrada, ge[1])),
        ConsultaDe(QStringLiteral("qryEntradaCodF_3"), codigoFiscalGrupo(entrada, ge[2])),
        ConsultaDe(QStringLiteral("qryEntradaTotal"), totalGrupos(entrada, ge)),
        ConsultaDe(QStringLiteral("qrySaidaCodF_5"), codigoFiscalGrupo(saida, gs[0])),
        ConsultaDe(QStringLiteral("qrySaidaCodF_6"), codigoFiscalGrupo(saida, gs[1])),
        ConsultaDe(QStringLiteral("qrySaidaCodF_7"), codigoFiscalGrupo(saida, gs[2])),
        ConsultaDe(QStringLiteral("qrySaidaTotal"), totalGrupos(saida, gs)),
        ConsultaOutrosDebCre(),
        ConsultaDe(QStringLiteral("qryValor_Imposto"),
                   QStringLiteral("select * from sp_list_saldo_imposto(:id_empresa, :id_filial, :id_regime, "
                                  ":dc_exercicio, :dt_final, :ret_zero)"),
                   nao),
        ConsultaDe(QStringLiteral("qryOutra_Receita"),
                   QStringLiteral("select * from sp_locate_outra_receita(:id_empresa, :id_filial, :dc_exercicio, "
                                  ":acumulado, :ano)"),
                   nao),
    };
}

QString TRpt_LivroEspecialCredito::ErroSemImposto()
{
    return QStringLiteral("Não foi encontrado o imposto do tipo ICMS na lista de impostos !\n\r"
                          "Verifique no cadastro de regime tributário ");
}

const QStringList& TRpt_LivroEspecialCredito::camposRegistroICMS()
{
    // Built on the first call and kept, so the reference handed out stays valid.
    static const QStringList campos = CamposRegistro() + QStringList{QStringLiteral("Ano")};
    return campos;
}

QStringList TRpt_LivroEspecialCredito::CamposOutrosDebCreEspecial()
{
    // Adds 24 columns to the common ones: four kinds, three slots each, a description and a value
    // per slot.
    QStringList l = CamposOutrosDebCre();
    for (const char* tipo : kSlots)
        for (int i = 1; i <= 3; ++i) {
            l << QStringLiteral("RDC_ESP_DESC_%1%2").arg(QString::fromLatin1(tipo)).arg(i);
            l << QStringLiteral("RDC_ESP_VAL_%1%2").arg(QString::fromLatin1(tipo)).arg(i);
        }
    return l;
}

void TRpt_LivroEspecialCredito::AbreConsultas()
{
    // Runs first because the figures below read the rows of qryOutros_Deb_Cre and
    // qryOutra_Receita.
    abreTodas();
    db::Query anteriores(registro_.fiscal().database(), kMesesAnteriores);
    const auto campo = [this](const char* nome) { return memRegistroICMS.value(QString::fromLatin1(nome)); };
    // Company, branch, tax and sub-period come from the selection row, so the carried balance
    // belongs to the same book as the month; only the date limit differs.
    anteriores.bind({{QStringLiteral("id_empresa"), campo("Id_Empresa")},
                     {QStringLiteral("id_filial"), campo("Id_Filial")},
                     {QStringLiteral("id_imposto"), campo("Id_Imposto")},
                     {QStringLiteral("dc_periodo"), campo("Dc_Periodo")},
                     {QStringLiteral("dc_exercicio"), db::Value(LimiteSaldoAnterior(registro_.DataInicial()))}});
    mesesAnteriores = anteriores.all();
    const Row& receita = PrimeiraLinha(consulta(QStringLiteral("qryOutra_Receita")).linhas);
    // The month's slots are read under "RDC_ESP_" because they come from the procedure, while
    // SaldoAnteriorEspecial reads the table's own rows under "DC_ESP_".
    figuras = CalculaFigurasEspeciais(SlotsDe(PrimeiraLinha(consulta(QStringLiteral("qryOutros_Deb_Cre")).linhas),
                                              QStringLiteral("RDC_ESP_")),
                                      SaldoAnteriorEspecial(mesesAnteriores),
                                      ValorDe(receita, QStringLiteral("ROR_VAL_SERVICO1")),
                                      ValorDe(receita, QStringLiteral("ROR_VAL_SERVICO2")));
}

}  // namespace fiscal::books
