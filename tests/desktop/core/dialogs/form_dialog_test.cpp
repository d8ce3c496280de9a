/*
 * Checks what dialogs built on FormDialog show with the hosted mode on and off, and which typed
 * file names HostedFileRule accepts. The dialog context and the handler for closed dialogs are
 * shared by the whole program, so the HostedMode tests set what they need first and the fixture
 * resets both afterwards. The test of file names needs no dialog and works on a real folder with
 * links in it.
 */
#include "dialogs/form_dialog.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace fiscal::core;

namespace {

// A descendant as the declaration dialogs build theirs.
struct FileDialog : FormDialog {
    FileDialog()
    {
        group = new QGroupBox(QStringLiteral("Arquivo"));
        group->setObjectName(QStringLiteral("gbFile"));
        auto* box = new QVBoxLayout(group);
        browse = new FileNameEdit;
        browse->setText(QStringLiteral("/home/x/DMA.txt"));
        plain = new QLineEdit(QStringLiteral("DMA.txt"));
        // The object name decides which texts are replaced in hosted mode: this one, in capitals,
        // and edtArquivoDirf are, while edtPeriodo keeps its text.
        plain->setObjectName(QStringLiteral("EDTARQUIVO"));
        dirf = new QLineEdit(QStringLiteral("DIRF.txt"));
        dirf->setObjectName(QStringLiteral("edtArquivoDirf"));
        other = new QLineEdit(QStringLiteral("12/2025"));
        other->setObjectName(QStringLiteral("edtPeriodo"));
        for (QWidget* w : {static_cast<QWidget*>(browse), static_cast<QWidget*>(plain),
                           static_cast<QWidget*>(dirf), static_cast<QWidget*>(other)})
            box->addWidget(w);
        body()->addWidget(group);
    }
    // Not owned here: the layouts hand the widgets to the dialog, which deletes them.
    QGroupBox* group;
    FileNameEdit* browse;
    QLineEdit* plain;
    QLineEdit* dirf;
    QLineEdit* other;
};

class HostedMode : public ::testing::Test {
protected:
    // Without this the last test's handler would outlive the local variable it captures by
    // reference.
    void TearDown() override
    {
        setDialogContext({});
        FormDialog::setChildFormClosedHandler({});
    }
};

TEST_F(HostedMode, FilesGoToTheClientFolderAndOnlyANameIsTyped)
{
    setDialogContext({true, QStringLiteral("/srv/magneticos/"), QStringLiteral("0042"), QStringLiteral("/opt/fiscal/")});
    FileDialog dlg;
    // The base constructor runs before the descendant's fields exist, so their texts can change
    // only later; the test shows the dialog before it reads them.
    dlg.show();
    EXPECT_EQ(generatedFilesFolder(), u"/srv/magneticos/0042/");
    EXPECT_FALSE(dlg.browse->isEnabled());
    EXPECT_EQ(dlg.browse->text(), u"/home/x/DMA.txt");
    EXPECT_EQ(dlg.plain->text(), u"/srv/magneticos/0042/");  // name compared without letter case
    EXPECT_EQ(dlg.dirf->text(), u"/srv/magneticos/0042/");
    EXPECT_EQ(dlg.other->text(), u"12/2025");
    EXPECT_EQ(dlg.group->title(), u"Informe Somente o Nome do Arquivo");
    dlg.hide();
}

TEST_F(HostedMode, OutsideItTheDescendantsTextsStay)
{
    // The client root is set here too, so the flag alone must send the files to /opt/fiscal/.
    setDialogContext({false, QStringLiteral("/srv/magneticos/"), QString(), QStringLiteral("/opt/fiscal/")});
    FileDialog dlg;
    dlg.show();
    EXPECT_EQ(generatedFilesFolder(), u"/opt/fiscal/");
    EXPECT_TRUE(dlg.browse->isEnabled());
    EXPECT_EQ(dlg.plain->text(), u"DMA.txt");
    EXPECT_EQ(dlg.dirf->text(), u"DIRF.txt");
    EXPECT_EQ(dlg.group->title(), u"Arquivo");
    dlg.hide();
}

TEST_F(HostedMode, TheBaseHeaderCancelAndCloseNotice)
{
    QWidget* closed = nullptr;
    FormDialog::setChildFormClosedHandler([&](QWidget* w) { closed = w; });
    FormDialog dlg;
    EXPECT_EQ(dlg.heading()->text(), u"Comentário");
    EXPECT_EQ(dlg.description()->text(), u"Descrição do comentário");
    EXPECT_TRUE(dlg.description()->wordWrap());
    EXPECT_EQ(dlg.cancelButton()->text(), u"&Cancelar");
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    dlg.show();
    // The placeholder is never shown: a dialog without a description has none.
    EXPECT_FALSE(dlg.description()->isVisible());
    dlg.setDescription(QStringLiteral("Informe o arquivo"));
    EXPECT_TRUE(dlg.description()->isVisible());
    // One click must both reject the dialog and hand that same dialog to the handler.
    dlg.cancelButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(closed, &dlg);
}

}  // namespace

TEST(HostedFileRule, OnlyABareNameInsideTheClientFolderIsAccepted)
{
    const QString root = fiscal::test::tempDir();
    const QString client = root + "/0042";
    ASSERT_TRUE(QDir().mkpath(client));
    // A link in the client's folder that leads out of it.
    ASSERT_TRUE(QFile::link(root + "/outro.txt", client + "/saida.txt"));
    // This link's target exists, while the first link's is never created. QFileInfo::exists()
    // follows links and is false for a dangling one, so both kinds are tried.
    QFile existing(root + "/existe.txt");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    ASSERT_TRUE(QFile::link(root + "/existe.txt", client + "/fora.txt"));
    // The temporary folder may itself be reached through a link, so the expected paths start from
    // the resolved one.
    const QString canonicalClient = QFileInfo(client).canonicalFilePath();

    // The folder is taken with or without its final slash, and blanks around the name are dropped.
    EXPECT_EQ(HostedFileRule::typedFile(client + "/", "SINTEGRA.TXT"), canonicalClient + "/SINTEGRA.TXT");
    EXPECT_EQ(HostedFileRule::typedFile(client, " ADMA.TXT "), canonicalClient + "/ADMA.TXT");
    // Parent and absolute paths, both kinds of slash, a drive letter, dot names, blank names and
    // the two links that lead out.
    for (const char* refused : {"../x.txt", "/tmp/x.txt", "a/b.txt", "a\\b.txt", "C:x.txt", "..", ".", "", "   ",
                                "saida.txt", "fora.txt"})
        EXPECT_FALSE(HostedFileRule::typedFile(client, QString::fromUtf8(refused)).has_value()) << refused;
    EXPECT_EQ(HostedFileRule::refusedNameMessage("../x.txt"),
              QStringLiteral("Informe somente o nome do arquivo, sem pasta: ../x.txt"));
}
