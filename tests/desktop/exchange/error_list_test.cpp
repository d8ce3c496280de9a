// The import error list: one line per key, its counts, the list in
// progress, and the "Resumo da validação" dialog that shows and saves it.
#include "exchange/error_list.h"
#include "exchange/forms/dlg_erro_importacao.h"

#include "dialogs/message_boxes.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

using namespace fiscal::exchange;
using fiscal::core::MessageKind;
using fiscal::core::ScopedMessagePresenter;
using fiscal::core::ScriptedMessages;

namespace {

// One call of AddErro. imagem is the kind of the line: 0 counts as an error and 1 as a warning.
struct Add {
    const char* chave;
    const char* texto;
    int imagem;
};

// The texts in list order, so that a comparison checks the order as well as the content.
QStringList textos(const ErrorList& lista)
{
    QStringList out;
    for (const LinhaErro& l : lista.linhas()) out << l.texto;
    return out;
}

TEST(ErrorList, ListsAKeyOnceWhateverItsLetterCase)
{
    struct Case {
        const char* what;
        std::vector<Add> adds;
        QStringList linhas;
        int erros;
        int advertencias;
    } cases[] = {
        {"the same key in another case keeps the first text",
         {{"Representante 12", "Representante [12] não cadastrado", 0},
          {"REPRESENTANTE 12", "Representante [12] sem município", 0}},
         {"Representante [12] não cadastrado"}, 1, 0},
        {"accented letters compare without case too",
         {{"AÇÃO", "primeira", 1}, {"ação", "segunda", 0}}, {"primeira"}, 0, 1},
        {"two keys with the same text list it twice",
         {{"1", "Código fiscal inexistente", 0}, {"2", "Código fiscal inexistente", 0}},
         {"Código fiscal inexistente", "Código fiscal inexistente"}, 2, 0},
        {"three errors and no warning",
         {{"a", "um", 0}, {"b", "dois", 0}, {"c", "três", 0}}, {"um", "dois", "três"}, 3, 0},
        {"errors and warnings counted apart, in list order",
         {{"a", "um", 1}, {"b", "dois", 0}, {"c", "três", 1}, {"B", "quatro", 1}}, {"um", "dois", "três"}, 1, 2},
        {"an empty key is a key like any other",
         {{"", "vazia", 0}, {"", "outra vazia", 0}}, {"vazia"}, 1, 0},
        {"nothing listed", {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        ErrorList lista;
        int signalled = 0;
        // The signal carries the index of the new line, so the values must run 0, 1, 2 without a
        // gap. A repeated key adds no line and must not signal, which the count below confirms.
        QObject::connect(&lista, &ErrorList::linhaAdicionada, [&](int linha) { EXPECT_EQ(linha, signalled++); });
        // The literals are UTF-8; converting them explicitly keeps the accented keys whole for the
        // comparison without case.
        for (const Add& a : c.adds) lista.AddErro(QString::fromUtf8(a.chave), QString::fromUtf8(a.texto), a.imagem);
        EXPECT_EQ(textos(lista), c.linhas) << c.what;
        EXPECT_EQ(signalled, c.linhas.size()) << c.what;
        // A repeated key is not counted either, whatever its kind: in the fifth case "B" repeats
        // "b" as a warning, and the counts stay at one error and two warnings.
        EXPECT_EQ(lista.QtdeErros(), c.erros) << c.what;
        EXPECT_EQ(lista.QtdeAdvertencias(), c.advertencias) << c.what;
    }
}

TEST(ErrorList, TheListInProgressFollowsItsScopeAndItsLife)
{
    EXPECT_EQ(listaErrosEmCurso(), nullptr);
    ErrorList externa;
    {
        // The scope makes the list current for code that only asks listaErrosEmCurso(), and its
        // end puts back whatever was current before.
        ListaErrosEmCurso scope(externa);
        EXPECT_EQ(listaErrosEmCurso(), &externa);
        {
            // On the heap so that it can be freed while its scope is still open.
            auto interna = std::make_unique<ErrorList>();
            ListaErrosEmCurso inner(*interna);
            EXPECT_EQ(listaErrosEmCurso(), interna.get());
            interna.reset();  // freed before its scope ends: no longer reachable
            // The answer is null and not the outer list: a freed list does not hand over to the
            // one below it, which comes back only when the inner scope ends.
            EXPECT_EQ(listaErrosEmCurso(), nullptr);
        }
        EXPECT_EQ(listaErrosEmCurso(), &externa);
    }
    EXPECT_EQ(listaErrosEmCurso(), nullptr);
}

QByteArray bytesOf(const QString& path)
{
    // Opened without the Text flag, so line endings reach the golden comparison as they are on
    // disk.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The lines of an exchange import as the operation reports them.
void fillAsAnImport(TsysDlgErroImportacao& dlg)
{
    // Five calls make four lines, three errors and one warning, because "l1" repeats "L1" without
    // regard to case. The tests below rely on these counts.
    dlg.AddErro(QStringLiteral("L1"), QStringLiteral("Linha 00003::Código fiscal [5.102] não cadastrado"), kErro);
    dlg.AddErro(QStringLiteral("L2"), QStringLiteral("Linha 00007::Município do participante [Feira de Santana] não localizado"), kAdvertencia);
    dlg.AddErro(QStringLiteral("l1"), QStringLiteral("Linha 00009::Código fiscal [5.102] não cadastrado"), kErro);
    // A text with a line break inside it, so the saved file is also checked for how it writes one.
    dlg.AddErro(QStringLiteral("L3"), QStringLiteral("Linha 00012::Valor contábil inválido\nna redução Z"), kErro);
    dlg.AddErro(QStringLiteral("L4"), QStringLiteral("Conta Débito [1.1.2] não existe! para a configuração[3] do código fiscal [1102]"), kErro);
}

TEST(ErrorListDialog, ShowsTheLinesWithTheIconsOfTheirKinds)
{
    TsysDlgErroImportacao dlg;
    EXPECT_EQ(dlg.windowTitle(), u"Resumo da validação");
    EXPECT_EQ(dlg.heading()->text(), u"Listagem dos eventos");
    EXPECT_EQ(dlg.description()->text(), u"Descrição dos eventos erros ocorridos durante a operação de exportação/importação");
    EXPECT_EQ(dlg.btnSalvar()->text(), u"&Salvar");
    EXPECT_EQ(dlg.btnSalvar()->toolTip(), u"Gravar arquivo texto");
    EXPECT_EQ(dlg.cancelButton()->text(), u"&Fechar");
    EXPECT_EQ(dlg.lstErros()->columnCount(), 1);

    // The engines report into the list in progress; the dialog shows it.
    {
        // The two ways of reporting must end in the same list: AddErro on the dialog itself, and
        // the list in progress as an engine finds it.
        ListaErrosEmCurso scope(dlg.lista());
        fillAsAnImport(dlg);
        listaErrosEmCurso()->AddErro(QStringLiteral("L5"), QStringLiteral("Documento já importado"), kAdvertencia);
    }
    QTreeWidget* list = dlg.lstErros();
    ASSERT_EQ(list->topLevelItemCount(), 5);
    // The kinds in list order: L1, L2, L3, L4 and L5. The repeated "l1" has no row and so no icon.
    const int icons[] = {0, 1, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        EXPECT_EQ(item->text(0), dlg.lista().linhas()[i].texto);
        // QIcon has no equality operator; copies of one icon share their cache key, which makes it
        // the way to compare them.
        EXPECT_EQ(item->icon(0).cacheKey(), dlg.imageList()[icons[i]].cacheKey()) << i;
    }
    EXPECT_EQ(dlg.QtdeErros(), 3);
    EXPECT_EQ(dlg.QtdeAdvertencias(), 2);
}

TEST(ErrorListDialog, SavesWhereTheUserChoseAsUtf8LinesInListOrder)
{
    // Stands in for the message boxes and the file dialog while the scope lives, so the click
    // below does not wait for a user. It answers as scripted and keeps what was asked and shown.
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    TsysDlgErroImportacao dlg;
    fillAsAnImport(dlg);

    // Typed without an extension: the default one is added. A file already
    // there is replaced.
    const QString chosen = QDir(fiscal::test::tempDir()).filePath(QStringLiteral("resumo"));
    fiscal::test::writeTempFile(QStringLiteral("resumo.txt"), "old contents\n");
    messages.answerSaveFile(chosen);
    dlg.btnSalvar()->click();

    // One question in all: the file that was already there is replaced without a second one.
    ASSERT_EQ(messages.asked().size(), 1u);
    EXPECT_EQ(messages.asked()[0].what, u"savefile");
    EXPECT_EQ(messages.asked()[0].text, u"Gravar arquivo de erros|TXT (*.txt)");
    EXPECT_EQ(messages.asked()[0].initial, u"Erros.txt");
    EXPECT_TRUE(messages.shown().empty());
    // The extension is added to the path the user chose, so the file is looked for at resumo.txt.
    fiscal::test::expectGolden(bytesOf(chosen + QStringLiteral(".txt")), QStringLiteral("exchange/erros/resumo.txt"));
    // Nothing but the file is left in the folder.
    EXPECT_EQ(QDir(fiscal::test::tempDir()).entryList(QDir::Files), QStringList{QStringLiteral("resumo.txt")});

    // Cancelled: nothing asked of the disk, nothing shown.
    dlg.btnSalvar()->click();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(QDir(fiscal::test::tempDir()).entryList(QDir::Files).size(), 1);
}

TEST(ErrorListDialog, AnEmptyListSavesAnEmptyFile)
{
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    TsysDlgErroImportacao dlg;
    const QString chosen = QDir(fiscal::test::tempDir()).filePath(QStringLiteral("Erros.txt"));
    messages.answerSaveFile(chosen);
    // Calls the handler directly, without going through the button.
    dlg.btnSalvarClick();
    EXPECT_TRUE(messages.shown().empty());
    // An empty list still creates its file, with zero bytes, and tells the user nothing.
    ASSERT_TRUE(QFileInfo::exists(chosen));
    EXPECT_EQ(QFileInfo(chosen).size(), 0);
}

TEST(ErrorListDialog, AFileThatCannotBeSavedShowsWhyAndKeepsTheList)
{
    const QString folder = fiscal::test::tempDir();
    struct Case {
        QString chosen;
        QString message;
    } cases[] = {
        {folder + QStringLiteral("/falta/Erros.txt"),
         QStringLiteral("Não foi possível gravar o arquivo de erros %1/falta/Erros.txt: a pasta %1/falta não existe").arg(folder)},
        {folder + QStringLiteral("/pasta.txt"),
         QStringLiteral("Não foi possível gravar o arquivo de erros %1/pasta.txt: o caminho indicado é uma pasta").arg(folder)},
    };
    // A folder whose name looks like a file makes the second path exist and yet be impossible to
    // write. It has to be there before the loop runs.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("pasta.txt")));
    for (const Case& c : cases) {
        ScriptedMessages messages;
        ScopedMessagePresenter scope(messages);
        TsysDlgErroImportacao dlg;
        fillAsAnImport(dlg);
        messages.answerSaveFile(c.chosen);
        dlg.btnSalvar()->click();
        // One message, of the error kind, with the path and the reason. The two reasons, a missing
        // folder and a path that is itself a folder, have different texts.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
        EXPECT_EQ(messages.shown()[0].text, c.message);
        // The lines and counts survive the failure, so the user can save again somewhere else.
        EXPECT_EQ(dlg.lstErros()->topLevelItemCount(), 4);
        EXPECT_EQ(dlg.QtdeErros(), 3);
    }
    // QDir::Files leaves the folder pasta.txt out, so an empty answer means that neither attempt
    // left a file behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
}

TEST(ErrorListDialog, ClosedByFecharItOnlyHidesAndStillAnswersItsCounts)
{
    // The pointer turns null if the dialog is destroyed, and that is how the test would notice a
    // dialog that deletes itself on closing.
    QPointer<TsysDlgErroImportacao> dlg = new TsysDlgErroImportacao;
    fillAsAnImport(*dlg);
    // Shown modally at the end of the operation, closed by the user.
    QTimer::singleShot(0, dlg, [dlg] { dlg->cancelButton()->click(); });
    EXPECT_EQ(dlg->exec(), QDialog::Rejected);
    // A deleteLater() asked for by the closing would still be pending here. Delivering it now
    // makes the null check below mean something.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dlg.isNull());
    EXPECT_FALSE(dlg->isVisible());
    // The operation reads its counts after the user has closed the dialog, so hiding it must not
    // clear the list.
    EXPECT_EQ(dlg->QtdeErros(), 3);
    EXPECT_EQ(dlg->QtdeAdvertencias(), 1);
    EXPECT_EQ(dlg->lstErros()->topLevelItemCount(), 4);
    // The dialog has no parent and does not delete itself, so the test frees it.
    delete dlg.data();
}

}  // namespace
