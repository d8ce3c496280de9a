// The rules of the EFD-Contribuições window: the readers on a database built
// by the schema scripts, the revenue-code values, the period of the
// exercise month, the layout versions, the connection read from the
// installation's settings, the folder list and the keypad date edit.
#include "data_teclado.h"
#include "dialogs/message_boxes.h"
#include "fennick_regras.h"
#include "ssl/secret_box.h"
#include "table/sys_dataset.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::sped;

namespace {

// Gives each test an open connection with the fixture's rows, a reader on it and scripted messages
// in place of dialogs, so that a test can count what would have been shown.
class Leitores : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.open(test::schemaDatabase());
        test::runFixture(connection, QStringLiteral("fennick/fennick.sql"));
        // Ends the transaction of the fixture script. The test that looks for an open transaction
        // relies on starting without one.
        connection.commitIfActive();
        leitor = std::make_unique<TLeitorFennick>(connection);
    }

    // The reader takes the company from its cID_Empresa field, not from an argument, so the field
    // must be set before each call.
    TEmpPropriedade propriedades(int empresa)
    {
        leitor->cID_Empresa = empresa;
        return leitor->getPropriedade_emp(messages);
    }

    db::Connection connection;
    // Declared after the connection, so it is destroyed first and does not outlive the connection
    // it was built on.
    std::unique_ptr<TLeitorFennick> leitor;
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter{messages};
};

}  // namespace

TEST_F(Leitores, CompanySettingsAreWholeNumbersAndNoSpecialSituationIsMinusOne)
{
    const TEmpPropriedade p = propriedades(61);
    EXPECT_EQ(p.ID_REGIME, 0);
    EXPECT_EQ(p.Atividade_Comercial, 4);
    EXPECT_EQ(p.PrInd_SitEspecial, -1);  // an empty text
    EXPECT_EQ(p.PrCod_Incidencia_Trib, 2);
    EXPECT_EQ(p.PrInd_Apropriacao_Cedito, 1);
    EXPECT_EQ(p.PrCod_TipoContribuicao, 1);
    // This code stays text, since a number would lose the leading zero of "01".
    EXPECT_EQ(p.PrCod_CONT, QStringLiteral("01"));

    EXPECT_EQ(propriedades(65).PrInd_SitEspecial, -1);  // NULL
    // A second company with other figures in the same columns, so a reader that mixes up two
    // columns or returns fixed values is noticed.
    const TEmpPropriedade q = propriedades(63);
    EXPECT_EQ(q.PrInd_SitEspecial, 4);
    EXPECT_EQ(q.Atividade_Comercial, 3);
    EXPECT_EQ(q.PrCod_Incidencia_Trib, 3);
    EXPECT_EQ(q.PrInd_Apropriacao_Cedito, 2);
    EXPECT_EQ(q.PrCod_TipoContribuicao, 2);
    EXPECT_EQ(q.PrCod_CONT, QStringLiteral("99"));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(Leitores, LetterInTheCompanySettingsShowsTheMessageAndStopsSilently)
{
    // The message is shown before the exception leaves the reader. SilentAbort then only ends the
    // work, so the count below stays at one.
    EXPECT_THROW(propriedades(62), core::SilentAbort);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Erro : Propriedade empresa faltando dados verifique..."));
}

TEST_F(Leitores, MissingRowsGiveZerosAndEmptyTexts)
{
    const TEmpPropriedade p = propriedades(64);
    EXPECT_EQ(p.ID_REGIME, 0);
    // A missing row gives 0, while an empty or NULL column in an existing row gives -1. Code that
    // tests for "no special situation" must not treat the two as the same.
    EXPECT_EQ(p.PrInd_SitEspecial, 0);
    EXPECT_EQ(p.PrCod_Incidencia_Trib, 0);
    EXPECT_TRUE(p.PrCod_CONT.isEmpty());

    const TContador c = leitor->getContador(99);
    EXPECT_EQ(c.ID_CONTADOR, 0);
    EXPECT_EQ(c.ID_MUNICIPIO, 0);
    for (const QString* t : {&c.CONTADOR, &c.CRC, &c.CPF, &c.ENDERECO, &c.BAIRRO, &c.COMPLEMENTO, &c.NUMERO,
                             &c.TELEFONE, &c.CEP, &c.CEI, &c.CNPJ})
        EXPECT_TRUE(t->isEmpty());

    const TMunicipio m = leitor->getMunicipio(999999);
    EXPECT_EQ(m.ID_MUNICIPIO, 0);
    EXPECT_TRUE(m.UF.isEmpty());
    EXPECT_TRUE(m.MUNICIPIO.isEmpty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(Leitores, AccountantAndMunicipalityGiveTheirColumns)
{
    // The accountant's municipality, 900001, is a row id. It is passed on to getMunicipio below,
    // which finds the row by it but returns 2929057.
    const TContador c = leitor->getContador(7);
    EXPECT_EQ(c.ID_CONTADOR, 7);
    EXPECT_EQ(c.ID_MUNICIPIO, 900001);
    EXPECT_EQ(c.CONTADOR, QStringLiteral("MARIA DA CONCEIÇÃO CONTADORA"));
    EXPECT_EQ(c.CRC, QStringLiteral("BA012345O8"));
    EXPECT_EQ(c.CPF, QStringLiteral("52998224725"));
    EXPECT_EQ(c.ENDERECO, QStringLiteral("AVENIDA SETE DE SETEMBRO"));
    EXPECT_EQ(c.BAIRRO, QStringLiteral("VITÓRIA"));
    EXPECT_EQ(c.COMPLEMENTO, QStringLiteral("SALA 1201"));
    EXPECT_EQ(c.NUMERO, QStringLiteral("1500"));
    EXPECT_EQ(c.TELEFONE, QStringLiteral("7133334444"));
    EXPECT_EQ(c.CEP, QStringLiteral("40080001"));
    EXPECT_EQ(c.CEI, QStringLiteral("123456789012"));
    EXPECT_EQ(c.CNPJ, QStringLiteral("11222333000181"));

    // The municipality's IBGE code, not its row id; the name cut to 20.
    const TMunicipio m = leitor->getMunicipio(c.ID_MUNICIPIO);
    EXPECT_EQ(m.ID_MUNICIPIO, 2929057);
    EXPECT_EQ(m.UF, QStringLiteral("BA"));
    // The blank at the end is character 20: the cut counts characters, not UTF-8 bytes, and no
    // trim follows it.
    EXPECT_EQ(m.MUNICIPIO, QStringLiteral("SÃO FÉLIX DO CORIBE "));
}

TEST_F(Leitores, ReadersWriteNothingAndLeaveNoTransactionOpen)
{
    // The results are ignored on purpose; what counts is that each reader ends the transaction its
    // query needed.
    propriedades(61);
    leitor->getContador(7);
    leitor->getMunicipio(900001);
    EXPECT_FALSE(connection.inTransaction());
}

TEST(Fennick, AbbreviatedDateIsMonthAndYear)
{
    EXPECT_EQ(TLeitorFennick::getDataAbreviada(QDate(2024, 11, 30)), QStringLiteral("112024"));
    // The month keeps its leading zero and the day plays no part: 15 January 2024 gives "012024".
    EXPECT_EQ(TLeitorFennick::getDataAbreviada(QDate(2024, 1, 15)), QStringLiteral("012024"));
}

TEST(Fennick, RevenueCodeValueIsTheTextBeforeTheFirstBar)
{
    EXPECT_EQ(ValorReceita(QStringLiteral("217202|Cofins - Faturamento - PJ em geral (ART. 10º DA IN SRF 23/1997 E "
                                          "ART. 26º DA IN SRF 69/2001)|01012014||Diária")),
              QStringLiteral("217202"));
    // The sizes are asserted, not just expected, because the fixed positions 18 and 30 below would
    // otherwise reach past the end of a shorter list.
    ASSERT_EQ(ReceitasPis().size(), 38);
    ASSERT_EQ(ReceitasCofins().size(), 36);
    EXPECT_EQ(ValorReceita(ReceitasPis().first()), QStringLiteral("810902"));
    EXPECT_EQ(ValorReceita(ReceitasPis().last()), QStringLiteral("691217"));
    EXPECT_EQ(ValorReceita(ReceitasCofins().first()), QStringLiteral("217201"));
    EXPECT_EQ(ReceitasCofins()[18], QStringLiteral("217202|Cofins - Faturamento - PJ em geral (ART. 10º DA IN SRF "
                                                   "23/1997 E ART. 26º DA IN SRF 69/2001)|01012014||Diária"));
    EXPECT_EQ(ReceitasCofins()[30], QStringLiteral("778401|Cofins - Cumulativa - Trans Navios|01012015||-"));
    // Every item: a six-figure code, a description, two dates and a periodicity.
    for (const QStringList* lista : {&ReceitasPis(), &ReceitasCofins()})
        for (const QString& item : *lista) {
            // Four bars make five fields. An empty end date keeps its bars, as in "|01012015||-",
            // so the later fields hold their positions.
            EXPECT_EQ(item.count(QLatin1Char('|')), 4) << qPrintable(item);
            EXPECT_EQ(ValorReceita(item).size(), 6) << qPrintable(item);
        }
}

// The lists show a code with its description, not the raw row; a code no
// longer in force says until when it was.
TEST(Fennick, RevenueCodeShownWithItsDescription)
{
    struct Case {
        const char *item, *shown;
    };
    // The start date and the periodicity are left out. Only an end date adds a suffix: "30042015"
    // in the second case becomes " (até 30/04/2015)", while the empty fourth field of the other
    // two adds nothing.
    const Case cases[] = {
        {"810902|PIS/Pasep - Faturamento - PJ em geral (cumulativo)|01012014||Mensal",
         "810902 - PIS/Pasep - Faturamento - PJ em geral (cumulativo)"},
        {"067901|PIS/Pasep - Regime Especial de Tributação - Cervejas (art. 32 Lei nº 11.727/2008)|01012014|30042015|Mensal",
         "067901 - PIS/Pasep - Regime Especial de Tributação - Cervejas (art. 32 Lei nº 11.727/2008) (até 30/04/2015)"},
        {"778401|Cofins - Cumulativa - Trans Navios|01012015||-", "778401 - Cofins - Cumulativa - Trans Navios"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextoReceita(QString::fromUtf8(c.item)), QString::fromUtf8(c.shown)) << c.item;
    for (const QStringList* lista : {&ReceitasPis(), &ReceitasCofins()})
        for (const QString& item : *lista) {
            // Runs over the real lists, so a new row with a stray bar or without its code in front
            // is caught without a case of its own.
            EXPECT_FALSE(TextoReceita(item).contains(QLatin1Char('|'))) << qPrintable(item);
            EXPECT_TRUE(TextoReceita(item).startsWith(ValorReceita(item) + QStringLiteral(" - "))) << qPrintable(item);
        }
}

TEST(Fennick, PeriodIsTheWholeMonthOfTheExercise)
{
    struct Caso {
        QDate exercicio, inicio, fim;
    };
    // The given day may be anywhere in the month. The cases cover February with 29 and 28 days, a
    // month of 30 days, and December, whose end must not run into the next year.
    for (const Caso& c : {Caso{QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
                          Caso{QDate(2023, 2, 1), QDate(2023, 2, 1), QDate(2023, 2, 28)},
                          Caso{QDate(2024, 4, 30), QDate(2024, 4, 1), QDate(2024, 4, 30)},
                          Caso{QDate(2024, 12, 1), QDate(2024, 12, 1), QDate(2024, 12, 31)}}) {
        const TPeriodoSped p = PeriodoDoExercicio(c.exercicio);
        EXPECT_EQ(p.inicio, c.inicio) << qPrintable(c.exercicio.toString());
        EXPECT_EQ(p.fim, c.fim) << qPrintable(c.exercicio.toString());
    }
}

TEST(Fennick, LayoutListMapsToTheRecordModelsVersions)
{
    EXPECT_EQ(VersoesLayout(), (QStringList{QStringLiteral("1.0"), QStringLiteral("2.0"), QStringLiteral("3.0"),
                                            QStringLiteral("4.0"), QStringLiteral("5.0"), QStringLiteral("6.0")}));
    // VersaoLayoutInicial is a position in the list, not a version, so it has to be checked again
    // when the list changes.
    EXPECT_EQ(VersoesLayout()[VersaoLayoutInicial()], QStringLiteral("6.0"));
    // The texts do not follow the record model's numbering: "3.0" is vlVersao201 and "5.0" is
    // vlVersao310. The version therefore has to be looked up and cannot be worked out from the
    // text.
    const std::pair<const char*, TFisVersaoLeiauteSPEDContribuicoes> casos[] = {
        {"1.0", vlVersao100}, {"2.0", vlVersao200}, {"3.0", vlVersao201},
        {"4.0", vlVersao202}, {"5.0", vlVersao310}, {"6.0", vlVersao320}};
    for (const auto& [texto, versao] : casos) EXPECT_EQ(VersaoDoLayout(QLatin1String(texto)), versao) << texto;
    // An unknown layout is an error; it does not fall back to the newest one.
    EXPECT_THROW(VersaoDoLayout(QStringLiteral("7.0")), EFisEPCErro);
}

TEST(Fennick, ConnectionTakesTheRecordTrimmedAndTheInstallationsLogin)
{
    TDadosSPED d{};
    records::SetPaddedShortText(d.Server, QStringLiteral("servidor"));
    records::SetPaddedShortText(d.Database, QStringLiteral("/dados/FISCAL.FDB"));
    // The slash at the end matters, because the folder name is appended below without a separator.
    const QString raiz = test::tempDir() + QStringLiteral("/");

    // No settings file: the administrator and the default password.
    TConexaoFennick c = ConexaoFennick(d, raiz);
    EXPECT_EQ(c.server, QStringLiteral("servidor"));
    EXPECT_EQ(c.database, QStringLiteral("/dados/FISCAL.FDB"));
    EXPECT_EQ(c.userName, QStringLiteral("SYSDBA"));
    EXPECT_EQ(c.password, QString::fromLatin1(db::kDefaultDatabasePassword));

    // The stored password, encrypted with the installation's key.
    QDir().mkpath(raiz + QStringLiteral("ZoltuFiscal"));
    const QString chave = ssl::secretKeyPath(raiz + QStringLiteral("ZoltuFiscal"));
    const QString cifrada = ssl::encryptSecret(QStringLiteral("Outra#Senha"), chave);
    QFile f(ArquivoConfiguracaoFennick(raiz));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[Fiscal]\nLoginServerName=OPERADOR\nDatabasePassword=" + cifrada + "\n").toUtf8());
    // Closing flushes the settings to disk; the next call opens the file by its own path and could
    // otherwise find it empty or incomplete.
    f.close();
    c = ConexaoFennick(d, raiz);
    EXPECT_EQ(c.userName, QStringLiteral("OPERADOR"));
    EXPECT_EQ(c.password, QStringLiteral("Outra#Senha"));

    // A password that does not open is an error that names the key, never a value.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Only the last four characters are replaced, so the value still looks like a stored password
    // but no longer decrypts. It must not be taken as plain text or replaced by the default.
    f.write(QByteArray("[Fiscal]\nDatabasePassword=") + cifrada.left(cifrada.size() - 4).toUtf8() + "AAAA\n");
    f.close();
    // Caught by hand because the wording matters here, not just the fact that something was
    // thrown.
    try {
        ConexaoFennick(d, raiz);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        const QString texto = QString::fromUtf8(e.what());
        EXPECT_TRUE(texto.contains(QStringLiteral("DatabasePassword"))) << e.what();
        EXPECT_FALSE(texto.contains(QStringLiteral("Outra#Senha")));
    }
}

TEST(Fennick, FolderListShowsThePathDownAndTheSubFolders)
{
    const QString pasta = test::tempDir() + QStringLiteral("/arquivos");
    // Created out of order, so the sorted names expected below cannot come from the order of
    // creation.
    for (const char* sub : {"zeta", "Alfa", "beta"}) QDir().mkpath(pasta + u'/' + QLatin1String(sub));
    // A plain file beside the folders, which must not turn up in the list. The temporary QFile
    // closes at the end of the statement.
    QFile(pasta + QStringLiteral("/nota.txt")).open(QIODevice::WriteOnly);
    // The tree comes as one flat list: from the root at level 0 down to the open folder, followed
    // by that folder's children. Depth is carried by nivel alone.
    const std::vector<TEntradaPasta> e = EntradasDaPasta(pasta);
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(e.front().caminho, QStringLiteral("/"));
    EXPECT_EQ(e.front().nivel, 0);
    const auto aberta = std::find_if(e.begin(), e.end(), [&](const TEntradaPasta& x) { return x.caminho == pasta; });
    ASSERT_NE(aberta, e.end());
    EXPECT_TRUE(aberta->aberta);
    EXPECT_EQ(aberta->nome, QStringLiteral("arquivos"));
    QStringList subpastas;
    // Everything after the open folder has to be a closed child one level deeper, so folders
    // beside it may not follow. If it sits at level 3, its three subfolders are at level 4.
    for (auto it = aberta + 1; it != e.end(); ++it) {
        EXPECT_FALSE(it->aberta);
        EXPECT_EQ(it->nivel, aberta->nivel + 1);
        subpastas << it->nome;
    }
    EXPECT_EQ(subpastas, (QStringList{QStringLiteral("Alfa"), QStringLiteral("beta"), QStringLiteral("zeta")}));
}

TEST(Fennick, KeypadFiguresMoveOnToTheNextPartAndMainKeyboardFiguresDoNot)
{
    // The same two keys are typed in both cases. Only the modifier differs, and with it the part
    // of the date that is current afterwards.
    struct Caso {
        Qt::KeyboardModifiers teclado;
        QDateTimeEdit::Section depoisDoDia;
        QDate data;
    };
    for (const Caso& c : {Caso{Qt::KeypadModifier, QDateTimeEdit::MonthSection, QDate(2024, 2, 15)},
                          Caso{Qt::NoModifier, QDateTimeEdit::DaySection, QDate(2024, 2, 15)}}) {
        TDateTimePicker edit;
        edit.setDate(QDate(2024, 2, 1));
        edit.show();
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
        // Lets the show and focus events run before a section is chosen, so that they cannot
        // change the selection afterwards.
        QApplication::processEvents();
        edit.setSelectedSection(QDateTimeEdit::DaySection);
        EXPECT_EQ(edit.displayFormat(), QStringLiteral("dd/MM/yyyy"));
        QTest::keyClick(&edit, Qt::Key_1, c.teclado);
        // The flag is already set after the first keypad figure, but the move waits until the day
        // has both: after 1 and 5 the date is the 15th and the month is current.
        EXPECT_EQ(edit.moveCursor(), c.teclado == Qt::KeypadModifier);
        QTest::keyClick(&edit, Qt::Key_5, c.teclado);
        EXPECT_EQ(edit.currentSection(), c.depoisDoDia) << int(c.teclado);
        EXPECT_EQ(edit.date(), c.data);
        // A key that is not a figure clears the flag, so an earlier keypad entry does not affect
        // what is typed next.
        QTest::keyClick(&edit, Qt::Key_Left);
        EXPECT_FALSE(edit.moveCursor());
    }
}

TEST(Fennick, KeypadDateCanBeTypedWholeOnTheKeypad)
{
    TDateTimePicker edit;
    edit.setDate(QDate(2024, 2, 1));
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    QApplication::processEvents();
    edit.setSelectedSection(QDateTimeEdit::DaySection);
    // Eight figures without separators: 20 fills the day, 03 the month and 2023 the year, each
    // full part handing on to the next. Day 20 also exists in the starting month, February, so the
    // date stays valid on the way.
    for (Qt::Key k : {Qt::Key_2, Qt::Key_0, Qt::Key_0, Qt::Key_3, Qt::Key_2, Qt::Key_0, Qt::Key_2, Qt::Key_3})
        QTest::keyClick(&edit, k, Qt::KeypadModifier);
    EXPECT_EQ(edit.date(), QDate(2023, 3, 20));
}

TEST(Fennick, ClickOnAPartOfTheDateSelectsItForTheFiguresTyped)
{
    TDateTimePicker edit;
    edit.setDate(QDate(2026, 12, 1));
    edit.resize(120, 24);
    edit.show();
    QApplication::setActiveWindow(&edit);
    QApplication::processEvents();
    // The click has to go to the line edit inside the date edit, and its position is measured in
    // that child's coordinates.
    auto* line = edit.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // Between the two figures of the day, as a click lands.
    line->setCursorPosition(0);
    // Clears what was selected when the window opened, so the selection tested below can only come
    // from the click.
    line->deselect();
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->contentsRect().left() + 4 + line->fontMetrics().horizontalAdvance(QStringLiteral("0")), line->height() / 2));
    // The click lands inside "01", yet the whole day must be selected. With only a caret there,
    // the figures typed next would go between the 0 and the 1 instead of replacing them with 15.
    EXPECT_EQ(edit.currentSection(), QDateTimeEdit::DaySection);
    QTest::keyClick(&edit, Qt::Key_1, Qt::KeypadModifier);
    QTest::keyClick(&edit, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(edit.date(), QDate(2026, 12, 15));
    EXPECT_EQ(edit.currentSection(), QDateTimeEdit::MonthSection);
}
