/*
 * Supplies the window with what it needs before a generation: the connection, the month's period,
 * the entries of its lists and the folder tree, without showing anything itself. The connection
 * joins two sources, the caller's record for server and database and the installation's settings
 * file for the login. The lists are built once, on first use, and handed out by reference. A
 * chosen entry goes back through VersaoDoLayout or ValorReceita to become the value a generation
 * takes, so the order of the versions and the bar-separated fields of the revenue codes are
 * contracts between these functions.
 */
#include "fennick_regras.h"

#include "ini/ini_file.h"
#include "settings/sys_control.h"

#include <QDir>
#include <QFileInfo>
#include <array>

namespace fiscal::sped {

// ---- Connection ------------------------------------------------------------

QString ArquivoConfiguracaoFennick(const QString& raiz)
{
    // The root may end in a slash or not, since filePath adds one only where it is missing:
    // "/opt/app" and "/opt/app/" both give "/opt/app/ZoltuFiscal/Fiscal.ini". Whether the file
    // exists is not checked here.
    return QDir(raiz).filePath(QStringLiteral("ZoltuFiscal/Fiscal.ini"));
}

// Gathers the login data without opening a connection. Server and database come from the caller's
// record, so the window works on the database the desktop program names; user and password come
// from the settings file under the root.
TConexaoFennick ConexaoFennick(const TDadosSPED& dados, const QString& raiz)
{
    TConexaoFennick c;
    // Blanks around the server name and the database path are dropped, as they would otherwise
    // become part of the connection target.
    c.server = records::ShortText(dados.Server).trimmed();
    c.database = records::ShortText(dados.Database).trimmed();
    // The desktop program's settings, read the way it reads them; the
    // library keeps no password of its own.
    const QString arquivo = ArquivoConfiguracaoFennick(raiz);
    const IniFile ini(arquivo);
    const QString secao = QStringLiteral("Fiscal");
    c.userName = ini.readString(secao, QStringLiteral("LoginServerName")).trimmed();
    // Because the text is trimmed first, a login of blanks alone also falls back to SYSDBA,
    // Firebird's standard administrator.
    if (c.userName.isEmpty()) c.userName = QStringLiteral("SYSDBA");
    // The ini object and the path must belong to the same file, as both are handed on. Unlike the
    // three texts above, the password is not trimmed here: a blank may be part of it.
    c.password = core::TsysControl::StoredDatabasePassword(ini, secao, arquivo);
    return c;
}

// ---- Period and lists --------------------------------------------------------

TPeriodoSped PeriodoDoExercicio(const QDate& exercicio)
{
    // Any day of the month will do, since only year and month are used. An invalid date gives two
    // invalid dates, not an exception.
    const QDate inicio(exercicio.year(), exercicio.month(), 1);
    // The last day is found by going to the first of the next month and one day back, which
    // settles month lengths, leap years and the turn of the year: 15/02/2024 gives 01/02, then
    // 01/03, then 29/02/2024, and December passes through 1 January to end on the 31st.
    return {inicio, inicio.addMonths(1).addDays(-1)};
}

QDate ExercicioDoRegistro(const TDadosSPED& dados)
{
    // The record counts days from 30/12/1899, day zero of Delphi's TDateTime. The cast keeps whole
    // days and drops a fraction, which would be the time of day: 45597 gives 01/11/2024, and 0
    // gives 30/12/1899 itself.
    return QDate(1899, 12, 30).addDays(qint64(dados.Exercicio));
}

// The order matters as much as the texts: VersaoDoLayout uses an entry's position here as the
// index into its own array, and VersaoLayoutInicial names a position too. A new version has to be
// added at the same place in both lists, and the initial position checked again.
const QStringList& VersoesLayout()
{
    static const QStringList itens{QStringLiteral("1.0"), QStringLiteral("2.0"), QStringLiteral("3.0"),
                                   QStringLiteral("4.0"), QStringLiteral("5.0"), QStringLiteral("6.0")};
    return itens;
}

int VersaoLayoutInicial()
{
    // Position 5 is "6.0", the last entry, which VersaoDoLayout turns into vlVersao320, the same
    // version TEscolhasSped starts with.
    return 5;
}

// Translates the text shown in the list into the component's version. The numbers in the two names
// do not agree, so the constant cannot be worked out from the text: "3.0" stands at position 2 and
// gives vlVersao201, while "5.0" at position 4 gives vlVersao310.
TFisVersaoLeiauteSPEDContribuicoes VersaoDoLayout(const QString& item)
{
    // "1.01" has no entry of its own in the list.
    static constexpr std::array<TFisVersaoLeiauteSPEDContribuicoes, 6> versoes{
        vlVersao100, vlVersao200, vlVersao201, vlVersao202, vlVersao310, vlVersao320};
    const qsizetype i = VersoesLayout().indexOf(item);
    // The comparison is exact, so " 6.0" or "6" is refused. The test has to come before the cast
    // below: indexOf answers -1 for an unknown text, and as an unsigned index that would reach far
    // outside the array.
    if (i < 0) throw EFisEPCErro(QStringLiteral("Versão do leiaute inválida: ") + item);
    return versoes[std::size_t(i)];
}

// The wording is data, not just a label: TEscolhasSped carries this choice as text and its default
// equals the first entry, so a change of spelling here has to be made there too.
const QStringList& DadosMovimento()
{
    static const QStringList itens{QStringLiteral("COM MOVIMENTO"), QStringLiteral("SEM MOVIMENTO")};
    return itens;
}

// Each entry holds five fields parted by bars: code, description, first day of validity, last day
// (empty while open) and how often the tax is due, with dates as ddMMyyyy. ValorReceita and
// TextoReceita pick the fields by position, so a bar inside a description would shift those after
// it.
const QStringList& ReceitasPis()
{
    // Codes are kept as text because some begin with a zero, as "067901" does. Expired codes stay
    // in the list, which is not filtered by period, so a file for an old month can still name
    // them: 067901 ends on 30/04/2015 and 067903 begins the day after.
    static const QStringList itens{
        QStringLiteral("810902|PIS/Pasep - Faturamento - PJ em geral (cumulativo)|01012014||Mensal"),
        QStringLiteral("691201|PIS/Pasep - Não cumulativo|01012014||Mensal"),
        QStringLiteral("810908|PIS/Pasep - Faturamento - PJ em geral (cumulativo) - SCP|01012014||Mensal"),
        QStringLiteral("691208|PIS/Pasep - Não cumulativo - SCP|01012014||Mensal"),
        QStringLiteral("067901|PIS/Pasep - Regime Especial de Tributação - Cervejas (art. 32 Lei nº 11.727/2008)|01012014|30042015|Mensal"),
        QStringLiteral("067902|PIS/Pasep - Regime Especial de Tributação - Cervejas (art. 32 Lei nº 11.727/2008) - SCP|01012014|30042015|Mensal"),
        QStringLiteral("067903|PIS/Pasep - Regime Especial de Tributação - Cervejas|01052015||Mensal"),
        QStringLiteral("067904|PIS/Pasep - Regime Especial de Tributação - Cervejas - SCP|01052015||Mensal"),
        QStringLiteral("069101|PIS/Pasep - Regime Especial de Tributação - Demais Bebidas (art. 32 Lei nº 11.727/2008)|01012014|30042015|Mensal"),
        QStringLiteral("069102|PIS/Pasep - Regime Especial de Tributação - Demais Bebidas (art. 32 Lei nº 11.727/2008) - SCP|01012014|30042015|Mensal"),
        QStringLiteral("069103|PIS/Pasep - Regime Especial de Tributação - Demais Bebidas|01052015||Mensal"),
        QStringLiteral("069104|PIS/Pasep - Regime Especial de Tributação - Demais Bebidas - SCP|01052015||Mensal"),
        QStringLiteral("090601|PIS/Pasep - Regime Especial de Apuração e Pagamento (RECOB) - Álcool|01012014||Mensal"),
        QStringLiteral("090602|PIS/Pasep - Regime Especial de Apuração e Pagamento (RECOB) - Álcool - SCP|01012014||Mensal"),
        QStringLiteral("192101|PIS/Pasep - Substituição tributária na revenda de produtos sujeitos a alíquotas diferenciadas (art. 64, Lei nº 11.196/2005)|01012014||Mensal"),
        QStringLiteral("192102|PIS/Pasep - Substituição tributária na revenda de produtos sujeitos a alíquotas diferenciadas (art. 65, Lei nº 11.196/2005)|01012014||Mensal"),
        QStringLiteral("192103|PIS/Pasep - Substituição tributária na revenda de produtos sujeitos a alíquotas diferenciadas (art. 64, Lei nº 11.196/2005) - SCP|01012014||Mensal"),
        QStringLiteral("192104|PIS/Pasep - Substituição tributária na revenda de produtos sujeitos a alíquotas diferenciadas (art. 65, Lei nº 11.196/2005) - SCP|01012014||Mensal"),
        QStringLiteral("810903|PIS/Pasep - Faturamento - Arts. 21 da IN SRF nº 419/2004 e 25 da IN SRF nº 420/2004|01012014||Diária"),
        QStringLiteral("810907|PIS/Pasep - Substituição tributária na comercialização de cigarros|01012014||Mensal"),
        QStringLiteral("810909|PIS/Pasep - Substituição tributária na comercialização de cigarros - SCP|01012014||Mensal"),
        QStringLiteral("810910|PIS/Pasep - Faturamento - Perda de isenção, suspensão, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício|01012014|31122018|Diária"),
        QStringLiteral("810911|PIS/Pasep - Faturamento - Perda de isenção, suspensão, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício - SCP|01012014|31122018|Diária"),
        QStringLiteral("691210|PIS/Pasep - Não Cumulativo - Perda de isenção, suspensão, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício|01012014|31122018|Diária"),
        QStringLiteral("691211|PIS/Pasep - Não Cumulativo - Perda de isenção, suspensão, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício - SCP|01012014|31122018|Diária"),
        QStringLiteral("457401|PIS/Pasep - Entidades financeiras e equiparadas (PJ relacionadas no § 1º, art. 22 da Lei nº 8.212/1991)|01012014||Mensal"),
        QStringLiteral("682401|PIS/Pasep - Combustíveis|01012014||Mensal"),
        QStringLiteral("682408|PIS/Pasep - Combustíveis - SCP|01012014||Mensal"),
        QStringLiteral("849601|PIS/Pasep - Substituição tributária na comercialização de veículos|01012014||Mensal"),
        QStringLiteral("849608|PIS/Pasep - Substituição tributária na comercialização de veículos - SCP|01012014||Mensal"),
        QStringLiteral("779701|PIS/Pasep - Cumulativo - Trans Navios|01012015||Mensal"),
        QStringLiteral("779702|PIS/Pasep - Não Cumulativo - Trans Navios|01012015||Mensal"),
        QStringLiteral("370301|Pasep - Pessoa jurídica de direito público|01012014||Mensal"),
        QStringLiteral("830102|PIS/Pasep - Folha de salários|01012014||Mensal"),
        QStringLiteral("810916|PIS/Pasep - Faturamento - Perda de isenção, suspensão, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício|01012014||Mensal"),
        QStringLiteral("810917|PIS/Pasep - Faturamento - Perda de isenção, suspensão, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício - SCP|01012014||Mensal"),
        QStringLiteral("691216|PIS/Pasep - Não Cumulativo - Perda de isenção, suspensão, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício|01012014||Mensal"),
        QStringLiteral("691217|PIS/Pasep - Não Cumulativo - Perda de isenção, suspensão, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício - SCP|01012014||Mensal"),
    };
    return itens;
}

// The fields are laid out as in ReceitasPis, but the two lists do not run in parallel: at position
// 25 the PIS list has the financial institutions and this one has fuels. A choice in one list
// therefore cannot be carried to the other by its index.
const QStringList& ReceitasCofins()
{
    // The two Trans Navios entries have "-" in the last field instead of a frequency, so code that
    // reads this field must accept a dash.
    static const QStringList itens{
        QStringLiteral("217201|Cofins - Faturamento - PJ em geral (cumulativo)|01012014||Mensal"),
        QStringLiteral("585601|Cofins - Não cumulativa|01012014||Mensal"),
        QStringLiteral("217208|Cofins - Faturamento - PJ em geral (cumulativo) - SCP|01012014||Mensal"),
        QStringLiteral("585608|Cofins - Não cumulativa - SCP|01012014||Mensal"),
        QStringLiteral("076001|Cofins - Regime Especial de Tributação - Cervejas (art. 32 Lei nº 11.727/2008)|01012014|30042015|Mensal"),
        QStringLiteral("076002|Cofins - Regime Especial de Tributação - Cervejas (art. 32 Lei nº 11.727/2008) - SCP|01012014|30042015|Mensal"),
        QStringLiteral("076003|Cofins - Regime Especial de Tributação - Cervejas|01052015||Mensal"),
        QStringLiteral("076004|Cofins - Regime Especial de Tributação - Cervejas - SCP|01052015||Mensal"),
        QStringLiteral("077601|Cofins - Regime Especial de Tributação - Demais Bebidas (art. 32 Lei nº 11.727/2008)|01012014|30042015|Mensal"),
        QStringLiteral("077602|Cofins - Regime Especial de Tributação - Demais Bebidas (art. 32 Lei nº 11.727/2008) - SCP|01012014|30042015|Mensal"),
        QStringLiteral("077603|Cofins - Regime Especial de Tributação - Demais Bebidas|01052015||Mensal"),
        QStringLiteral("077604|Cofins - Regime Especial de Tributação - Demais Bebidas - SCP|01052015||Mensal"),
        QStringLiteral("092901|Cofins - Regime Especial de Apuração e Pagamento (RECOB) - Álcool|01012014||Mensal"),
        QStringLiteral("092902|Cofins - Regime Especial de Apuração e Pagamento (RECOB) - Álcool - SCP|01012014||Mensal"),
        QStringLiteral("184001|Cofins - Substituição tributária na revenda de produtos sujeitos a alíquotas diferenciadas (art. 64, Lei nº 11.196/2005)|01012014||Mensal"),
        QStringLiteral("184002|Cofins - Substituição tributária na revenda de produtos sujeitos a alíquotas diferenciadas (art. 65, Lei nº 11.196/2005)|01012014||Mensal"),
        QStringLiteral("184003|Cofins - Substituição tributária na revenda de produtos sujeitos a alíquotas diferenciadas (art. 64, Lei nº 11.196/2005) - SCP|01012014||Mensal"),
        QStringLiteral("184004|Cofins - Substituição tributária na revenda de produtos sujeitos a alíquotas diferenciadas (art. 65, Lei nº 11.196/2005) - SCP|01012014||Mensal"),
        QStringLiteral("217202|Cofins - Faturamento - PJ em geral (ART. 10º DA IN SRF 23/1997 E ART. 26º DA IN SRF 69/2001)|01012014||Diária"),
        QStringLiteral("217204|Cofins - Substituição tributária na comercialização de cigarros|01012014||Mensal"),
        QStringLiteral("217209|Cofins - Substituição tributária na comercialização de cigarros - SCP|01012014||Mensal"),
        QStringLiteral("217210|Cofins - Faturamento - PJ em geral - perda de isenção, suspensao, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício|01012014|31122018|Diária"),
        QStringLiteral("217211|Cofins - Faturamento - PJ em geral - perda de isenção, suspensao, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício - SCP|01012014|31122018|Diária"),
        QStringLiteral("585610|Cofins - Não cumulativa - PJ em geral - perda de isenção, suspensao, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício|01012014|31122018|Diária"),
        QStringLiteral("585611|Cofins - Não cumulativa - PJ em geral - perda de isenção, suspensao, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício - SCP|01012014|31122018|Diária"),
        QStringLiteral("684001|Cofins - Combustíveis|01012014||Mensal"),
        QStringLiteral("684008|Cofins - Combustíveis - SCP|01012014||Mensal"),
        QStringLiteral("798701|Cofins - Entidades financeiras e equiparadas (PJ relacionadas no § 1º, art. 22 da Lei nº 8.212/1991)|01012014||Mensal"),
        QStringLiteral("864501|Cofins - Substituição tributária na comercialização de veículos|01012014||Mensal"),
        QStringLiteral("864508|Cofins - Substituição tributária na comercialização de veículos - SCP|01012014||Mensal"),
        QStringLiteral("778401|Cofins - Cumulativa - Trans Navios|01012015||-"),
        QStringLiteral("778402|Cofins - Não Cumulativa - Trans Navios|01012015||-"),
        QStringLiteral("217216|Cofins - Faturamento - PJ em geral - perda de isenção, suspensao, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício|01012014||Mensal"),
        QStringLiteral("217217|Cofins - Faturamento - PJ em geral - perda de isenção, suspensao, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício - SCP|01012014||Mensal"),
        QStringLiteral("585616|Cofins - Não cumulativa - PJ em geral - perda de isenção, suspensao, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício|01012014||Mensal"),
        QStringLiteral("585617|Cofins - Não cumulativa - PJ em geral - perda de isenção, suspensao, redução de alíquotas ou não-incidência por não cumprimento das condições exigidas para o benefício - SCP|01012014||Mensal"),
    };
    return itens;
}
// Answers the code that goes into pisRecolher or cofinsRecolher. It needs the raw entry, not the
// label made by TextoReceita: a label has no bar, and section would then return all of it. An
// empty entry gives an empty code, which stands for no choice.
QString ValorReceita(const QString& item)
{
    return item.section(QLatin1Char('|'), 0, 0);
}

// Builds the label the user sees from the code, the description and, for a code that has ended,
// its last day. Code and end date tell apart entries with the same description, such as 810910,
// shown with "(até 31/12/2018)", and 810916, shown without an end.
QString TextoReceita(const QString& item)
{
    const QChar bar(QLatin1Char('|'));
    QString texto = item.section(bar, 0, 0) + QStringLiteral(" - ") + item.section(bar, 1, 1);
    // Field 3 is the end of validity. While it is empty, fromString gives an invalid date and the
    // label gets no suffix; the start date in field 2 is not shown.
    const QDate fim = QDate::fromString(item.section(bar, 3, 3), QStringLiteral("ddMMyyyy"));
    // The arg call works on the suffix alone, before it is appended, so a percent sign in a
    // description could not be taken for a placeholder.
    if (fim.isValid()) texto += QStringLiteral(" (até %1)").arg(fim.toString(QStringLiteral("dd/MM/yyyy")));
    return texto;
}

// ---- Folder list ---------------------------------------------------------------

std::vector<TEntradaPasta> EntradasDaPasta(const QString& pasta)
{
    // The result is a flat list in display order: first the folders from the root down to the open
    // one, then the subfolders of the open one. The level in each entry gives the indentation. For
    // "/srv/sped" that is "/" at 0, "srv" at 1, "sped" at 2 and the subfolders at 3.
    std::vector<TEntradaPasta> entradas;
    // The path is made absolute and rid of "." and ".." parts first, so that each step up in the
    // loop below really is the parent folder. An empty text stands for the current folder.
    const QString aberta = QDir::cleanPath(QDir(pasta).absolutePath());
    // The path from the root down to the open folder.
    QStringList caminhos;
    // The walk goes upwards and prepends, which leaves the root in front. It ends at the root, or
    // earlier when cdUp fails because the parent does not exist; the list then begins at the
    // highest folder reached.
    for (QDir d(aberta);; ) {
        caminhos.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp()) break;
    }
    int nivel = 0;
    for (const QString& c : caminhos) {
        // The root has no file name, so its path serves as the name; otherwise its line would be
        // blank.
        const QString nome = QDir(c).isRoot() ? c : QFileInfo(c).fileName();
        // The level is raised after use, so when the loop ends it is already one deeper than the
        // open folder, just what the subfolders need. The flag is true for the folders on the path
        // and false for the subfolders.
        entradas.push_back({c, nome, nivel++, true});
    }
    const QDir dir(aberta);
    // Subfolders share one level and are sorted by name without regard to case. Files are left
    // out, and so are hidden folders, as QDir::Hidden is not asked for. A folder that is missing
    // or cannot be read gives no subfolders, and the path above is still returned.
    for (const QFileInfo& f :
         dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        entradas.push_back({f.absoluteFilePath(), f.fileName(), nivel, false});
    return entradas;
}

}  // namespace fiscal::sped
