/*
 * Builds the five queries of the substitution book, runs them and turns their rows into the book's
 * values and figures. The constructor fixes the tax and the query texts, AbreConsultas fills the
 * rows and computes from them, and DadosTexto packs the result for the text layouts. AbreConsultas
 * must therefore run before DadosTexto. Query names are the keys shared by all three steps.
 */
#include "books/rpt_apuracao_subst.h"

namespace fiscal::books {

namespace {

// The assessment's rows of one tax, sub-period and month, by state: the
// pairs of contributors and non-contributors summed (a null counts 0).
QString somas()
{
    // For "ap_base" the loop yields "sum(coalesce(ap_base_contribuinte, 0) +
    // coalesce(ap_base_ncontribuinte, 0)) as ap_base"; coalescing each half keeps one null from
    // voiding the other.
    QStringList l;
    for (const char* campo : {"ap_base", "ap_imposto", "ap_isentas", "ap_outras", "ap_valor_contabil"})
        l << QStringLiteral("sum(coalesce(%1_contribuinte, 0) + coalesce(%1_ncontribuinte, 0)) as %1")
                 .arg(QString::fromLatin1(campo));
    return l.join(QStringLiteral(", "));
}

QString filtro()
{
    // Shared by the state and total queries, so both read the same stored rows.
    return QStringLiteral(
        "where id_empresa = :id_empresa and id_filial = :id_filial and id_imposto = :id_imposto "
        "and ap_exercicio between :dt_inicial and :dt_final and ap_periodo = :dc_periodo");
}

QString porEstado(const QString& tabela)
{
    return QStringLiteral("select id_uf, %1 from %2 %3 "
                          "group by id_empresa, id_filial, id_imposto, id_uf, ap_exercicio, ap_periodo")
        .arg(somas(), tabela, filtro());
}

QString total(const QString& tabela)
{
    // Without a group by this returns one row even when nothing matches, its sums then null; a row
    // here does not prove there was movement.
    return QStringLiteral("select %1 from %2 %3").arg(somas(), tabela, filtro());
}

}  // namespace

TRpt_RegistroSUBST::TRpt_RegistroSUBST(TRpt_Registro& registro) : LivroApuracao(registro, camposRegistroICMS())
{
    registro_.IdImposto = registro_.GetIdImposto(QStringLiteral("00"));
    const QString entrada = QStringLiteral("apuracao_aliq_entrada");
    const QString saida = QStringLiteral("apuracao_aliq_saida");
    consultas_ = {
        ConsultaDe(QStringLiteral("qryEntrada"), porEstado(entrada)),
        ConsultaDe(QStringLiteral("qryEntradaTotal"), total(entrada)),
        ConsultaDe(QStringLiteral("qrySaida"), porEstado(saida)),
        ConsultaDe(QStringLiteral("qrySaidaTotal"), total(saida)),
        ConsultaOutrosDebCre(),
    };
}

QString TRpt_RegistroSUBST::ErroSemImposto()
{
    return QStringLiteral("Não foi encontrado o imposto do tipo ICMS SUBSTITUTO na lista de impostos !\n\r"
                          "Verifique no cadastro de regime tributário ");
}

const QStringList& TRpt_RegistroSUBST::camposRegistroICMS()
{
    return CamposRegistro();
}

void TRpt_RegistroSUBST::AbreConsultas()
{
    // The order matters: the values come from the rows just opened, and the figures from the
    // values.
    abreTodas();
    valores = leValores(QStringLiteral("qrySaidaTotal"), QStringLiteral("qryEntradaTotal"), QStringLiteral("AP_IMPOSTO"));
    figuras = CalculaFigurasP9(valores);
}

TextoSUBSTDados TRpt_RegistroSUBST::DadosTexto() const
{
    TextoSUBSTDados d;
    d.cabecalho = CabecalhoDe(registro_);
    d.dataInicial = registro_.DataInicial();
    // The lambda returns copies, so the result stays as it is when the queries are opened again.
    const auto linhas = [this](const char* nome) { return consulta(QString::fromLatin1(nome)).linhas; };
    d.entradas = linhas("qryEntrada");
    d.entradaTotal = linhas("qryEntradaTotal");
    d.saidas = linhas("qrySaida");
    d.saidaTotal = linhas("qrySaidaTotal");
    d.outros = PrimeiraLinha(linhas("qryOutros_Deb_Cre"));
    d.valores = valores;
    d.figuras = figuras;
    return d;
}

}  // namespace fiscal::books
