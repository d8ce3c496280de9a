// A host for libFennick.so: loads the built library with dlopen for each
// call and frees it afterwards, as the desktop program does, calls
// Sped_Show found by name and looks at the window it shows offscreen.
#include "fiscalwin/fiscal_records.h"

#include "dialogs/message_boxes.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <dlfcn.h>
#include <elf.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace fiscal;

namespace {

// The library for one call, freed when it goes out of scope.
struct Library {
    // RTLD_NOW resolves the library's undefined functions at load, so a missing one fails here and
    // not in the middle of a call. RTLD_LOCAL keeps its symbols out of the lookups of libraries
    // loaded later. The handle is null when loading fails.
    void* handle = ::dlopen(FENNICK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ~Library()
    {
        if (handle) ::dlclose(handle);
    }
    // Null when the load failed or the name is not exported, so callers check it before calling.
    // The pointer is good only while this object lives, since the destructor may unmap the code
    // behind it.
    Sped_ShowFn show() const { return handle ? reinterpret_cast<Sped_ShowFn>(::dlsym(handle, "Sped_Show")) : nullptr; }
};

// Builds the record Sped_Show takes by value, filled the way a caller fills it: texts with a
// length byte in front, the date both as a number and as text. The kind defaults to the one that
// opens the window.
TDadosSPED record(const QString& server, const QString& database, const QDate& exercise, int kind = tpSpedPisCofis)
{
    TDadosSPED d;
    std::memset(&d, 0xAB, sizeof d);  // the bytes behind the lengths mean nothing
    // Padded means blanks up to the field's full width, counted in the length byte: "localhost"
    // gives a length of 60, not 9.
    records::SetPaddedShortText(d.Server, server);
    records::SetPaddedShortText(d.Database, database);
    // A zero length makes this text empty. Without it the fill above would leave a length of 0xAB,
    // which is 171.
    d.Layout[0] = 0;
    records::SetShortText(d.Nr_Insc, QStringLiteral("12345678000195"));
    // Days since 30/12/1899, the day zero of Delphi's TDateTime: 10/02/2024 becomes 45332.0.
    d.Exercicio = double(QDate(1899, 12, 30).daysTo(exercise));
    records::SetShortText(d.DataTexto, exercise.toString(QStringLiteral("dd/MM/yyyy")));
    d.TipoSped = static_cast<unsigned char>(kind);
    return d;
}

// What the window showed, read when it was shown.
struct Shown {
    // Stays false until readAndClose finds the window, so a test asserts it before trusting the
    // other values.
    bool shown = false;
    bool modal = false;
    QString title;
    QString inicio, fim, versao, nome, movimento, pasta;
    // -2 is an index no combo box returns. A box that was not found can therefore not pass for one
    // without a choice, which is -1.
    int pis = -2, cofins = -2, pisItems = 0, cofinsItems = 0;
    bool memoReadOnly = false;
    QString memoFont;
    // Starts at the opposite of the value the test expects, so a memo that was never read fails
    // the comparison.
    QPlainTextEdit::LineWrapMode wrap = QPlainTextEdit::WidgetWidth;
    QString botao;
    QSize size;
};

// Looks the widget up by object name at any depth. A missing one records a failure and returns
// null instead of ending the test, so callers test the pointer and can still go on to close the
// window.
template <typename W>
W* child(QWidget& parent, const char* name)
{
    W* w = parent.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Reads the modal window as soon as it is shown and closes it through its
// close picture. A window that never shows up fails the test.
void readAndClose(Shown& out)
{
    // Call this before Sped_Show: the modal window blocks its caller, and the timer fires inside
    // the window's own event loop. It has no parent and deletes itself on both outcomes.
    auto* timer = new QTimer;
    // Shared, because the lambda holds copies of its captures and runs after this function has
    // returned.
    auto waited = std::make_shared<int>(0);
    // The result is captured by reference, so the caller's Shown must outlive the timer.
    QObject::connect(timer, &QTimer::timeout, [=, &out] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && d->isVisible()) {
            // Stopped before the clicks below, so that no later tick reads the window a second
            // time.
            timer->stop();
            timer->deleteLater();
            out.shown = true;
            out.modal = d->isModal();
            out.title = d->windowTitle();
            out.size = d->size();
            if (auto* e = child<QDateEdit>(*d, "edt_data_ini")) out.inicio = e->text();
            if (auto* e = child<QDateEdit>(*d, "edt_data_fim")) out.fim = e->text();
            if (auto* c = child<QComboBox>(*d, "cb_versao")) out.versao = c->currentText();
            if (auto* e = child<QLineEdit>(*d, "edt_nome_arq")) out.nome = e->text();
            if (auto* c = child<QComboBox>(*d, "cb_dados_mov")) out.movimento = c->currentText();
            if (auto* c = child<QComboBox>(*d, "cb_pis_recolher")) out.pis = c->currentIndex(), out.pisItems = c->count();
            if (auto* c = child<QComboBox>(*d, "cb_cofis_recolher"))
                out.cofins = c->currentIndex(), out.cofinsItems = c->count();
            // The item's full path is kept in its user data, which may differ from the text it
            // displays.
            if (auto* l = child<QListWidget>(*d, "edt_dir_arq"); l && l->currentItem())
                out.pasta = l->currentItem()->data(Qt::UserRole).toString();
            if (auto* m = child<QPlainTextEdit>(*d, "memoTXT")) {
                out.memoReadOnly = m->isReadOnly();
                out.memoFont = m->font().family();
                out.wrap = m->lineWrapMode();
            }
            if (auto* b = child<QPushButton>(*d, "btn_Enviar")) {
                out.botao = b->text();
                b->click();  // no revenue code chosen: a message, and the window stays
            }
            // When the close picture is missing, reject() still ends the modal loop. Otherwise the
            // blocked call would never return and the test would hang.
            if (auto* close = child<QToolButton>(*d, "Image1"))
                close->click();
            else
                d->reject();
        } else if (++*waited > 1000) {
            // Reached after 1000 fruitless ticks of 10 ms, about ten seconds.
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the window did not show";
        }
    });
    timer->start(10);
}

// Gives each test a loaded library, the coordinates of a database with the schema, and a presenter
// that records messages instead of opening boxes. Messages raised inside the library arrive in the
// same list, which the tests count and then clear.
class FennickShow : public ::testing::Test {
protected:
    void SetUp() override
    {
        where = test::schemaDatabase();
        // Loaded here and not in the member's initializer, so that a failed load is reported with
        // dlerror's text and ends the test before its body runs.
        library.emplace();
        ASSERT_NE(library->handle, nullptr) << ::dlerror();
        ASSERT_NE(library->show(), nullptr);
    }
    db::Coordinates where;
    // Optional, so that a test can unload the library before the fixture ends.
    std::optional<Library> library;
    core::ScriptedMessages messages;
    // Declared after the messages it writes to, so it is destroyed before them.
    core::ScopedMessagePresenter presenter{messages};
};

}  // namespace

TEST(FennickRecord, LayoutIsTheCallersOfThreeHundredSixtyBytes)
{
    // The record crosses the library boundary by value, so a field added or realigned on one side
    // would shift what the other reads.
    EXPECT_EQ(sizeof(TDadosSPED), 360u);
    TDadosSPED d{};
    records::SetPaddedShortText(d.Server, QStringLiteral("localhost"));
    // The length counts the padding: 60, though the text has nine characters. Readers have to
    // trim, as the next check does.
    EXPECT_EQ(d.Server[0], 60);
    EXPECT_EQ(records::ShortText(d.Server).trimmed(), QStringLiteral("localhost"));
    records::SetShortText(d.Nr_Insc, QStringLiteral("1234567800019599"));
    // Sixteen digits were given and the field holds fourteen: the text is cut at the width and the
    // length byte says so.
    EXPECT_EQ(d.Nr_Insc[0], 14);
}

TEST_F(FennickShow, OtherKindReturnsAtOnceWithoutConnectingOrShowing)
{
    bool anything = false;
    QTimer watch;
    // A modal window would run its own event loop, where this timer ticks each millisecond and
    // would notice it.
    QObject::connect(&watch, &QTimer::timeout, [&] { anything = anything || QApplication::activeModalWidget(); });
    watch.start(1);
    // A database that cannot be opened would show a message if it were tried.
    library->show()(61, 1, record(QString(), QStringLiteral("/nao/existe/FISCAL.FDB"), QDate(2024, 2, 10), tpFennick));
    // Lets a due tick run after the call as well, in case a window were left open behind it.
    QApplication::processEvents();
    EXPECT_FALSE(anything);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(FennickShow, WindowOpensOnTheExerciseMonthAndCloses)
{
    struct Caso {
        QDate exercicio;
        const char* inicio;
        const char* fim;
    };
    // A leap and a common year, from a day inside the month and from its first day: the period
    // runs from the 1st to the 29th or the 28th whatever the day given.
    for (const Caso& c : {Caso{QDate(2024, 2, 10), "01/02/2024", "29/02/2024"},
                          Caso{QDate(2023, 2, 1), "01/02/2023", "28/02/2023"}}) {
        // Each call on a library loaded for it alone, as the desktop program calls.
        library.reset();
        // The fixture's handle had to go first. With it still open, dlopen would only add a
        // reference to the loaded library, and the end of this scope would not unload it.
        Library once;
        ASSERT_NE(once.show(), nullptr);
        Shown s;
        // Armed before the call, which does not return until the window closes.
        readAndClose(s);
        once.show()(61, 1, record(QString(), where.database, c.exercicio));
        ASSERT_TRUE(s.shown);
        EXPECT_TRUE(s.modal);
        EXPECT_EQ(s.inicio, QLatin1String(c.inicio));
        EXPECT_EQ(s.fim, QLatin1String(c.fim));
        EXPECT_EQ(s.versao, QStringLiteral("6.0"));
        EXPECT_EQ(s.nome, QStringLiteral("SPED_PIS_COFINS"));
        EXPECT_EQ(s.movimento, QStringLiteral("COM MOVIMENTO"));
        // -1 means nothing is preselected, so the user has to choose both codes.
        EXPECT_EQ(s.pis, -1);
        EXPECT_EQ(s.cofins, -1);
        EXPECT_EQ(s.pisItems, 38);
        EXPECT_EQ(s.cofinsItems, 36);
        EXPECT_EQ(s.pasta, QDir::currentPath());
        EXPECT_TRUE(s.memoReadOnly);
        EXPECT_EQ(s.memoFont, QStringLiteral("Courier New"));
        EXPECT_EQ(s.wrap, QPlainTextEdit::NoWrap);
        EXPECT_EQ(s.botao, QStringLiteral("Gerar Sped"));
        EXPECT_EQ(s.size, QSize(743, 591));
        // The one message comes from the button press in readAndClose: the PIS code is asked for
        // first, and the missing COFINS code is not reported as well.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Informe o Pis a Recolher"));
        messages.clear();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Nothing of the unloaded library is left behind in the caller.
    QApplication::processEvents();
    // Showing a new window makes the application use its style and event handling again, which
    // would fail if any of it still pointed into the unmapped library.
    QWidget after;
    after.show();
    QApplication::processEvents();
}

TEST_F(FennickShow, LocalhostPaddedToItsWidthOpensTheEmbeddedDatabase)
{
    // The padded name must match without its blanks and in any letter case; an empty server means
    // the same local database.
    for (const char* server : {"localhost", "LocalHost", ""}) {
        Shown s;
        readAndClose(s);
        library->show()(61, 1, record(QLatin1String(server), where.database, QDate(2024, 2, 10)));
        EXPECT_TRUE(s.shown) << server;
        // No connection error: only the missing revenue code of the press.
        ASSERT_EQ(messages.shown().size(), 1u) << server;
        EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Informe o Pis a Recolher")) << server;
        // Emptied so that the count of one holds for each server alone.
        messages.clear();
    }
}

TEST_F(FennickShow, DatabaseThatCannotBeOpenedShowsOneMessageAndReturns)
{
    struct Caso {
        const char* server;
        const char* database;
    };
    // A path that does not exist, then an empty name and one of blanks. Padding turns the last two
    // into the same field of blanks.
    for (const Caso& c : {Caso{"", "/nao/existe/FISCAL.FDB"}, Caso{"", ""}, Caso{"localhost", "   "}}) {
        messages.clear();
        // No timer is armed to close a window here: the call is expected to return by itself after
        // the message.
        library->show()(61, 1, record(QLatin1String(c.server), QLatin1String(c.database), QDate(2024, 2, 10)));
        ASSERT_EQ(messages.shown().size(), 1u) << c.database;
        EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
        EXPECT_FALSE(messages.shown()[0].text.isEmpty());
        // The database error is shown to the user, so its text must not carry the password used
        // for the connection.
        EXPECT_FALSE(messages.shown()[0].text.contains(QLatin1String(db::kDefaultDatabasePassword)));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

namespace {

// The names the library's dynamic symbol table defines.
QStringList definedDynamicSymbols(const QString& path)
{
    QFile f(path);
    // On failure a placeholder name is returned. It is not "Sped_Show", so the caller's first
    // assertion fails and prints it.
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<unreadable>")};
    const QByteArray bytes = f.readAll();
    const char* base = bytes.constData();
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(base);
    // The size is tested first; the short circuit keeps the header from being read in a file too
    // short to hold one.
    if (bytes.size() < qsizetype(sizeof(Elf64_Ehdr)) || std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 ||
        eh->e_ident[EI_CLASS] != ELFCLASS64)
        return {QStringLiteral("<not ELF64>")};
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(base + eh->e_shoff);
    QStringList names;
    for (int i = 0; i < eh->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM) continue;
        // In a symbol table's section header, sh_link is the index of the section holding its
        // names.
        const Elf64_Shdr& strings = sections[sections[i].sh_link];
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(base + sections[i].sh_offset);
        const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        // Entry 0 of an ELF symbol table is reserved and names nothing.
        for (std::size_t k = 1; k < count; ++k) {
            const Elf64_Sym& s = symbols[k];
            const int binding = ELF64_ST_BIND(s.st_info);
            // Undefined entries are imports and local ones cannot be linked against, so neither
            // counts as an export.
            if (s.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
            if (ELF64_ST_VISIBILITY(s.st_other) != STV_DEFAULT) continue;
            names << QString::fromLatin1(base + strings.sh_offset + s.st_name);
        }
    }
    return names;
}

}  // namespace

TEST_F(FennickShow, SpedShowIsTheOnlyExport)
{
    const QStringList names = definedDynamicSymbols(QStringLiteral(FENNICK_LIBRARY));
    // Checked first, since an unreadable file or an empty table would otherwise look like a
    // library with nothing extra to export.
    ASSERT_TRUE(names.contains(QStringLiteral("Sped_Show"))) << qPrintable(names.join(u' '));
    // The platform's own entries of every library.
    const QStringList platform{QStringLiteral("_init"), QStringLiteral("_fini"), QStringLiteral("_edata"),
                               QStringLiteral("_end"), QStringLiteral("__bss_start")};
    for (const QString& name : names) {
        if (name == QLatin1String("Sped_Show") || platform.contains(name)) continue;
        ADD_FAILURE() << "exported: " << qPrintable(name);
    }
    // And what dlsym reaches.
    EXPECT_NE(::dlsym(library->handle, "Sped_Show"), nullptr);
    // Internal names, plain and mangled, looked up at run time: dlsym must not find them even in
    // the loaded library.
    for (const char* other : {"raizDaInstalacao", "mostrar", "ErroPropriedadeEmpresa",
                              "_ZN6fiscal4sped22ErroPropriedadeEmpresaEv", "_ZN6fiscal4sped12TFrmPisCofisC1EP7QWidget"})
        EXPECT_EQ(::dlsym(library->handle, other), nullptr) << other;
}

TEST(FennickStandalone, HostWithoutApplicationGetsOneForTheCall)
{
    // A separate process, because whether an application object exists is a state of the whole
    // process.
    QProcess host;
    // Merged, so that the failure message below also carries what the host wrote to its error
    // stream.
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(FENNICK_HOST), {QStringLiteral(FENNICK_LIBRARY)});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAll().constData();
}

// The accountant chooses the revenue codes and presses "Gerar Sped": the
// file of the month lies in the folder shown, and the memo shows it.
TEST_F(FennickShow, GerarSpedWritesTheMonthAndTheMemoShowsIt)
{
    {
        // The block closes this connection before the library opens its own, and the commit makes
        // the rows visible to it.
        db::Connection c;
        c.open(where);
        test::runFixture(c, QStringLiteral("fennick/sped.sql"));
        c.commitIfActive();
    }
    const QString pasta = QDir(test::tempDir()).filePath(QStringLiteral("saida"));
    QDir().mkpath(pasta);
    const QString antes = QDir::currentPath();
    QDir::setCurrent(pasta);  // the folder list opens on the working folder

    QString memo;
    QString focoSemCodigo, gerado;
    auto* timer = new QTimer;
    // Capturing locals by reference works because Sped_Show below blocks until this handler has
    // rejected the window.
    QObject::connect(timer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        auto* pis = child<QComboBox>(*d, "cb_pis_recolher");
        auto* cofins = child<QComboBox>(*d, "cb_cofis_recolher");
        auto* gerar = child<QPushButton>(*d, "btn_Enviar");
        // Without these widgets the window is still closed, or the call below would not return.
        if (!pis || !cofins || !gerar) return d->reject();
        // Chosen by the code stored in the item's data, not by its caption. An unknown code would
        // give -1 and leave the box without a choice.
        pis->setCurrentIndex(pis->findData(QStringLiteral("810902")));
        gerar->click();  // the COFINS code is still missing
        // Read between the two presses: a refused press moves the focus to the box that still
        // needs a choice.
        if (QWidget* f = d->focusWidget()) focoSemCodigo = f->objectName();
        cofins->setCurrentIndex(cofins->findData(QStringLiteral("217201")));
        gerar->click();
        // Read before reject(), while the window and its widgets still exist.
        if (auto* m = child<QPlainTextEdit>(*d, "memoTXT")) memo = m->toPlainText();
        if (auto* l = child<QLabel>(*d, "lbl_gerado")) gerado = l->text();
        d->reject();
    });
    timer->start(10);
    library->show()(71, 1, record(QString(), where.database, QDate(2024, 3, 1)));
    // Restored before the assertions, since a failing ASSERT leaves the function and later tests
    // would run in the wrong folder.
    QDir::setCurrent(antes);

    // Two presses, one message: the first is refused for the COFINS code and the second succeeds
    // without a box.
    ASSERT_EQ(messages.shown().size(), 1u) << messages.shown().back().text.toStdString();
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Informe o Cofis a Recolher"));
    EXPECT_EQ(focoSemCodigo, QStringLiteral("cb_cofis_recolher"));
    QFile f(QDir(pasta).filePath(QStringLiteral("SPED_PIS_COFINS.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString arquivo = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(arquivo.contains(QStringLiteral("|A170|1|7|SERVICO|1000,00|")));
    // The memo separates lines with \n and the file with \r\n, so the two are compared as lists of
    // lines.
    EXPECT_EQ(memo.split(u'\n', Qt::SkipEmptyParts), arquivo.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // The window says where the file went and its lines.
    EXPECT_EQ(gerado, QStringLiteral("Sped gerado em %1 (%2 linhas).")
                          .arg(QDir::toNativeSeparators(f.fileName()))
                          .arg(arquivo.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size()));
    // The period is the whole month of the exercise, 01032024 to 31032024, and the accented
    // company name reads correctly in the memo.
    EXPECT_TRUE(memo.startsWith(QStringLiteral("|0000|006|0|||01032024|31032024|SERVIÇOS MODELO LTDA|")));
}
