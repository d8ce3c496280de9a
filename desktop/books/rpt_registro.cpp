/*
 * Holds the selection and the sheet numbering that the fiscal books share: months, sub-periods,
 * branch data and the stored page counters. CarregaNumeracao works out the sheet on which the
 * selected month starts, ppVarFolhaCalc turns report pages into book sheets from it, and
 * GravaNumeracao stores how many pages the month used, which moves the start of the later months.
 * CarregaPeriodos must run before the numbering is loaded if a book is to count its sub-periods.
 * PrepareReport reads the branch data separately from all this.
 */
#include "books/rpt_registro.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "utils/sys_utils.h"

#include <algorithm>
#include <exception>

namespace fiscal::books {

using db::Row;
using db::Value;

namespace {

// Month 3 gives "PLV_MES_03" with prefix "P" and "RLV_MES_03" with "R"; the first is a procedure
// input, the second a result column.
QString mesColuna(const QString& prefixo, int mes)
{
    return prefixo + QStringLiteral("LV_MES_") + core::ZeroPadNumber(mes, 2);
}

// A column that is missing or null reads as 0. CarregaNumeracao relies on this: an empty row reads
// as company 0, which means no numbering.
int inteiro(const Row& r, const QString& nome)
{
    if (!r.contains(nome) || r.value(nome).isNull()) return 0;
    return r.value(nome).toInt();
}

// Where the menus keep the numbering, named as the menus name it.
const QString kOndeNumerar = QStringLiteral("(Menu Cadastro → \"Numeração dos Livros Fiscais\")");

}  // namespace

std::vector<MesRegistro> MesesRegistro(int ano, int mesInicial, int mesFinal)
{
    std::vector<MesRegistro> meses;
    // The limits are held to 1 to 12, so 0 to 13 gives the whole year. A first month after the
    // last gives an empty list.
    for (int m = std::max(mesInicial, 1); m <= std::min(mesFinal, 12); ++m) {
        const QDate inicio(ano, m, 1);
        meses.push_back({inicio, QDate(ano, m, inicio.daysInMonth())});
    }
    return meses;
}

// An unknown letter gives an empty list, and so does "T" in a month that does not close a quarter.
Periodos CarregaPeriodos(const QString& tipoPeriodo, int mes)
{
    Periodos p;
    if (tipoPeriodo == QLatin1String("D")) {
        p.itens = {QStringLiteral("1º Decendio"), QStringLiteral("2º Decendio"), QStringLiteral("3º Decendio")};
    } else if (tipoPeriodo == QLatin1String("M")) {
        p.itens = {QStringLiteral("Mensal")};
    } else if (tipoPeriodo == QLatin1String("Q")) {
        p.itens = {QStringLiteral("1º Quinzena"), QStringLiteral("2º Quinzena")};
    } else if (tipoPeriodo == QLatin1String("T") && mes % 3 == 0) {
        p.itens = {QStringLiteral("1º Trimestre"), QStringLiteral("2º Trimestre"), QStringLiteral("3º Trimestre"),
                   QStringLiteral("4º Trimestre")};
        // The quarter follows from the month: June gives 6 / 3 - 1 = 1, the second entry.
        p.selecionado = mes / 3 - 1;
    }
    // Only two or three entries leave the user something to choose. The single monthly entry and
    // the quarter fixed by the month do not.
    p.habilitado = p.itens.size() == 2 || p.itens.size() == 3;
    if (!p.itens.isEmpty() && p.itens.size() < 4) p.selecionado = 0;
    return p;
}

bool LivroDeApuracao(const QString& tipoLivro)
{
    return tipoLivro == QLatin1String("03") || tipoLivro == QLatin1String("04") || tipoLivro == QLatin1String("05");
}

TRpt_Registro::TRpt_Registro(core::TsysControl& control, core::TsysDataModules_Fiscal& fiscal)
    : control_(control), fiscal_(fiscal)
{
    // Both ends of the range start at the working month, held to 1 to 12 so that the dates built
    // from it are valid.
    mes = mesFinal = std::clamp(control_.month, 1, 12);
    IdRegime = fiscal_
                   .GetValueFilial(control_.company, control_.branch, true, Value(0), QStringLiteral("ID_REGIME"),
                                   QDate(AnoExercicio(), mes, 1))
                   .toInt();
}

int TRpt_Registro::AnoExercicio() const
{
    return control_.year;
}

QDate TRpt_Registro::DataInicial() const
{
    return QDate(AnoExercicio(), mes, 1);
}

QDate TRpt_Registro::DataFinal() const
{
    // The final month counts only while the range is shown; otherwise the period ends with the
    // chosen month. daysInMonth gives the right last day in leap years too.
    const QDate inicio(AnoExercicio(), mesFinalVisivel ? mesFinal : mes, 1);
    return QDate(inicio.year(), inicio.month(), inicio.daysInMonth());
}

void TRpt_Registro::PrepareReport()
{
    // Thrown before any query runs, so the data of the previous run stays as it was.
    if (mesFinalVisivel && mesFinal < mes)
        throw RegistroError(QStringLiteral("Mês inicial deve ser menor ou igual ao mês final !"));
    db::Connection& c = fiscal_.database();
    // The header shows the branch as it was in the last month printed:
    // with the range hidden that is the chosen month, not the working one.
    const QDate exercicio(DataFinal().year(), DataFinal().month(), 1);
    db::ScopedTransaction tx(c);
    const std::vector<Row> filial = c.selectAll(
        QStringLiteral("select * from sp_locate_filial( :id_empresa, :id_filial, :exercicio, :matriz )"),
        {{"id_empresa", control_.company}, {"id_filial", control_.branch}, {"exercicio", exercicio},
         {"matriz", QStringLiteral("N")}});
    const std::vector<Row> parametros =
        c.selectAll(QStringLiteral("select * from sp_locate_parametro_filial( :id_empresa, :id_filial)"),
                    {{"id_empresa", control_.company}, {"id_filial", control_.branch}});
    tx.commit();
    // A missing row becomes an empty Row, so data of a branch read earlier does not remain.
    def_qryFilial = filial.empty() ? Row{} : filial.front();
    def_qryParamEmpresa = parametros.empty() ? Row{} : parametros.front();
    def_memRegistro = MesesRegistro(AnoExercicio(), mes, mesFinal);
}

// Opens no transaction of its own; CarregaNumeracao and GravaNumeracao call it. TipoLivro must be
// set beforehand, since it selects the row.
Row TRpt_Registro::localizaNumeracao()
{
    return fiscal_.database().executeProcedure(QStringLiteral("SP_LOCATE_NUMERACAO_FISCAL"),
                                               {{"PID_EMPRESA", control_.company},
                                                {"PID_FILIAL", control_.branch},
                                                {"PTIPO", TipoLivro},
                                                {"PANO", AnoExercicio()}});
}

// Sub-periods count only in the three assessment books, once CarregaPeriodos has run, and only for
// ten-day and fortnight periods, the ones that divide a month.
bool TRpt_Registro::contaSubPeriodos() const
{
    return LivroDeApuracao(TipoLivro) && periodosCarregados
           && (TipoPeriodo == QLatin1String("D") || TipoPeriodo == QLatin1String("Q"));
}

int TRpt_Registro::subPeriodoPaginas() const
{
    // Two pages are reserved for each earlier sub-period: the third ten-day period has index 2 and
    // so starts 4 pages on.
    return contaSubPeriodos() ? 2 * std::max(periodoSelecionado, 0) : 0;
}

// A branch's book goes on from year to year: when the working year has no
// numbering yet, the person is offered the year's row (numbered as a new
// branch's books are) instead of a dead end.
bool TRpt_Registro::criaNumeracaoDoAno()
{
    db::Connection& c = fiscal_.database();
    db::ScopedTransaction leitura(c);
    // If several books share the type, the one with the lowest ID_LIVRO is taken.
    const Row livro = c.selectOne(QStringLiteral("select first 1 ID_LIVRO, LV_DESCRICAO from LIVRO_FISCAL "
                                                 "where ID_EMPRESA = :E and ID_FILIAL = :F and LV_TIPO = :T "
                                                 "order by ID_LIVRO"),
                                  {{"E", control_.company}, {"F", control_.branch}, {"T", TipoLivro}});
    // Closed before the question is asked, so this transaction does not stay open while the user
    // decides.
    leitura.commit();
    // Without a book of this type there is nothing to number, so no question is asked and
    // CarregaNumeracao raises its error.
    if (livro.isEmpty()) return false;
    const QString pergunta = QStringLiteral("Nao existe numeração fiscal para este relatório !\r\n"
                                            "O livro \"%1\" não tem numeração para %2.\r\n"
                                            "Deseja criá-la agora, começando na folha 2 do livro 1?\r\n")
                                 .arg(livro.value(QStringLiteral("LV_DESCRICAO")).toString().trimmed())
                                 .arg(AnoExercicio()) +
                             kOndeNumerar;
    if (!core::ConfirmYesNo(pergunta)) return false;
    db::ScopedTransaction tx(c);
    // Page 2 and book 1 are what the question has just announced; change the text and these values
    // together.
    c.executeProcedure(QStringLiteral("SP_INSERT_NUMERO_FISCAL"), {{"PID_EMPRESA", control_.company},
                                                                    {"PID_FILIAL", control_.branch},
                                                                    {"PID_LIVRO", livro.value(QStringLiteral("ID_LIVRO"))},
                                                                    {"PLV_ANO", AnoExercicio()},
                                                                    {"PLV_PAGINA", 2},
                                                                    {"PLV_NUMERO", 1},
                                                                    {"PLV_INICIAL", 2}});
    tx.commit();
    return true;
}

void TRpt_Registro::CarregaNumeracao(const QString& tipoLivro)
{
    NumeracaoCarregada = true;
    // Set before the lookup because localizaNumeracao and contaSubPeriodos both read it.
    TipoLivro = tipoLivro;
    db::ScopedTransaction tx(fiscal_.database());
    Row r = localizaNumeracao();
    tx.commit();
    // The second read happens only when the year's row has just been created. The check after it
    // covers both a refusal and a row still not found.
    if (inteiro(r, QStringLiteral("RID_EMPRESA")) == 0 && criaNumeracaoDoAno()) r = localizaNumeracao();
    if (inteiro(r, QStringLiteral("RID_EMPRESA")) == 0)
        throw RegistroError(QStringLiteral("Nao existe numeração fiscal para este relatório !\r\n"
                                           "Verifique no \"Cadastro de Numeração Fiscal\".\r\n") +
                            kOndeNumerar);
    NumeroLivro = inteiro(r, QStringLiteral("RLV_NUMERO"));
    FolhaInicial = inteiro(r, QStringLiteral("RLV_INICIAL"));
    // Adds the pages of the earlier months of the year to the first sheet. With a first sheet of
    // 2, 10 pages in January and 12 in February, March starts at 24.
    for (int n = MesSelecionado() - 1; n >= 1; --n) FolhaInicial += inteiro(r, mesColuna(QStringLiteral("R"), n));
    // In the second fortnight of that March the start moves on by 2, to 26.
    FolhaInicial += subPeriodoPaginas();
}

// Without arguments it writes the last page laid out to the selected month. Failures are shown to
// the user and not passed on, so the caller does not learn of them.
void TRpt_Registro::GravaNumeracao(std::optional<int> paginas, std::optional<int> mesGravar)
{
    const int folhas = paginas.value_or(UltimaFolha);
    const int m = mesGravar.value_or(MesSelecionado());
    db::Connection& c = fiscal_.database();
    try {
        c.startTransactionIfNone();
        const Row lido = localizaNumeracao();
        db::Params p;
        // Each input is first filled from the row just read, PLV_MES_03 from RLV_MES_03, so the
        // other months keep their counters. An input with no matching column goes as null.
        for (const QString& entrada : c.procedureInputs(QStringLiteral("SP_UPDATE_NUMERACAO_FISCAL"))) {
            const QString saida = QStringLiteral("R") + entrada.mid(1);
            p.push_back({entrada, lido.contains(saida) ? lido.value(saida) : Value()});
        }
        // Returns a reference into p, so assigning through it changes what is sent. Nothing may be
        // appended to p after this, as that could leave the references dangling.
        const auto valor = [&p](const QString& nome) -> Value& {
            for (auto& [n, v] : p)
                if (n == nome) return v;
            throw RegistroError(nome);
        };
        const Value& ano = valor(QStringLiteral("PLV_ANO"));
        // With no row for the year this input is null, and the update is abandoned here.
        if (ano.isNull() || ano.toInt() <= 0)
            throw RegistroError(QStringLiteral("Não foi encontrada a configuração para este livro!\rAno: %1.")
                                    .arg(AnoExercicio()));
        Value& contador = valor(mesColuna(QStringLiteral("P"), m));
        int gravar = folhas;
        // A sub-period's pages follow two pages per earlier sub-period; the
        // month's counter must cover them, and a later sub-period printed
        // before this one keeps its larger count.
        if (contaSubPeriodos() && m == MesSelecionado())
            gravar = std::max(subPeriodoPaginas() + folhas, contador.isNull() ? 0 : contador.toInt());
        // The count replaces the stored one. For a second fortnight of 3 pages it is 2 + 3 = 5: a
        // stored 4 becomes 5, a stored 7 stays.
        contador = Value(gravar);
        c.executeProcedure(QStringLiteral("SP_UPDATE_NUMERACAO_FISCAL"), p);
        c.commitIfActive();
    } catch (const RegistroError& e) {
        // The rollback comes before the message, so no transaction is held while the dialog waits.
        c.rollbackIfActive();
        core::ShowErrorMessage(e.message());
    } catch (const std::exception& e) {
        c.rollbackIfActive();
        core::ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

int TRpt_Registro::GetIdImposto(const QString& tipoImposto) const
{
    const int id = fiscal_.GetIdImpostoPorTipo(tipoImposto);
    // Turns any id that is not positive into -1, the single mark for "no such tax".
    return id > 0 ? id : -1;
}

Periodos TRpt_Registro::CarregaPeriodos()
{
    const QDate fim = DataFinal();
    // The regime is taken as of the final month and replaces the one the constructor read for the
    // working month.
    IdRegime = fiscal_
                   .GetValueFilial(control_.company, control_.branch, true, Value(0), QStringLiteral("ID_REGIME"),
                                   QDate(fim.year(), fim.month(), 1))
                   .toInt();
    periodosCarregados = true;
    const QDate inicio = DataInicial();
    // The period type is looked up for the last day of the first month, and only its first letter
    // is kept.
    TipoPeriodo = fiscal_
                      .GetValueImpostoRegime(IdRegime, IdImposto, false, Value(QStringLiteral("X")),
                                             QStringLiteral("IR_PERIODO"),
                                             QDate(inicio.year(), inicio.month(), inicio.daysInMonth()))
                      .toString()
                      .trimmed()
                      .left(1);
    // "X" matches none of the known letters, so the list of periods comes out empty.
    if (TipoPeriodo.isEmpty()) TipoPeriodo = QStringLiteral("X");
    const Periodos p = books::CarregaPeriodos(TipoPeriodo, MesSelecionado());
    // Kept at 0 or more here, while the caller receives p with its selection unchanged.
    periodoSelecionado = std::max(p.selecionado, 0);
    return p;
}

int TRpt_Registro::ppVarFolhaCalc(int paginaRelatorio)
{
    // Remembers the page last asked for, which GravaNumeracao uses as the page count when it is
    // given none.
    UltimaFolha = paginaRelatorio;
    // FolhaInicial is the sheet of page 1, hence the -1: with a start of 24, page 1 prints as 24
    // and page 3 as 26.
    return paginaRelatorio + FolhaInicial - 1;
}

QString TRpt_Registro::ppVarFolhaGetText(int paginaRelatorio)
{
    // Goes through ppVarFolhaCalc, so asking for the text also updates UltimaFolha. Sheet 24 comes
    // out as "0024".
    return core::ZeroPadNumber(ppVarFolhaCalc(paginaRelatorio), 4);
}

}  // namespace fiscal::books
