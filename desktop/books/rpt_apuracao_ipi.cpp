/*
 * Loads one sub-period of the IPI book and packs it for printing. The constructor fixes the tax
 * and the set of queries, AbreConsultas turns their rows into values and then figures, and
 * DadosTexto copies the lot into one struct, so AbreConsultas has to run first.
 */
#include "books/rpt_apuracao_ipi.h"

namespace fiscal::books {

TRpt_RegistroIPI::TRpt_RegistroIPI(TRpt_Registro& registro) : LivroApuracao(registro, CamposRegistro())
{
    registro_.IdImposto = registro_.GetIdImposto(QStringLiteral("03"));
    consultas_ = ConsultasPorCodigoFiscal();
}

QString TRpt_RegistroIPI::ErroSemImposto()
{
    return QStringLiteral("Não foi encontrado o imposto do tipo IPI na lista de impostos !\n\r"
                          "Verifique no cadastro de regime tributário ");
}

QString TRpt_RegistroIPI::VarRegTituloCalc(const QString& periodo)
{
    return QStringLiteral("LIVRO DE REGISTRO DE APURAÇÃO DO IPI (") + periodo + u')';
}

void TRpt_RegistroIPI::AbreConsultas()
{
    abreTodas();
    // The order matters: the values come from the rows just opened, and the figures are computed
    // from those values.
    valores = leValores(QStringLiteral("qrySaidaTotal"), QStringLiteral("qryEntradaTotal"), QStringLiteral("CF_IMPOSTO"));
    figuras = CalculaFigurasP9(valores);
}

TextoIPIDados TRpt_RegistroIPI::DadosTexto() const
{
    TextoIPIDados d;
    d.cabecalho = CabecalhoDe(registro_);
    d.dataInicial = registro_.DataInicial();
    const auto linhas = [this](const char* nome) { return consulta(QString::fromLatin1(nome)).linhas; };
    // Slots 0 to 2 hold groups 1 to 3, and 5 to 7 for the exits; the text layout picks its row
    // labels by slot.
    d.entradas = {linhas("qryEntradaCodF_1"), linhas("qryEntradaCodF_2"), linhas("qryEntradaCodF_3")};
    d.entradaTotal = linhas("qryEntradaTotal");
    d.saidas = {linhas("qrySaidaCodF_5"), linhas("qrySaidaCodF_6"), linhas("qrySaidaCodF_7")};
    d.saidaTotal = linhas("qrySaidaTotal");
    d.outros = PrimeiraLinha(linhas("qryOutros_Deb_Cre"));
    d.valores = valores;
    d.figuras = figuras;
    return d;
}

}  // namespace fiscal::books
