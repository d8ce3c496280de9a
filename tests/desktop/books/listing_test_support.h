// What the tests of the books' report forms share: the program's settings
// and data modules over a database built by the schema scripts, the report
// templates copied into the installation's folder, and a form's PDF export
// read back as text with pdftotext.
#pragma once

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "report/sys_report.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QToolButton>
#include <gtest/gtest.h>

#include <initializer_list>

namespace fiscal::books::report_tests {

// The text pdftotext reads from a PDF, laid out; empty when the file is not
// there or cannot be read.
inline QString pdfText(const QString& file)
{
    if (!QFile::exists(file)) return {};
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF's pages, each with its blanks run together; blank pages left out.
inline QStringList pdfPages(const QString& file)
{
    QStringList pages = pdfText(file).split(u'\f', Qt::SkipEmptyParts);
    for (QString& p : pages) p = p.simplified();
    pages.removeAll(QString());
    return pages;
}

// The first page's size in whole millimetres, width by height, as
// pdfinfo reads it ("210x297" for A4 portrait); empty when unreadable.
inline QString pdfPageSizeMm(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(30000)) return {};
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch m = size.match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch()) return {};
    const auto mm = [](const QString& pts) { return qRound(pts.toDouble() * 25.4 / 72.0); };
    return QStringLiteral("%1x%2").arg(mm(m.captured(1))).arg(mm(m.captured(2)));
}

// Whether one line of the text holds every piece.
inline bool linhaCom(const QString& texto, const QStringList& pedacos)
{
    for (const QString& l : texto.split(u'\n')) {
        bool todos = true;
        for (const QString& p : pedacos) todos = todos && l.contains(p);
        if (todos) return true;
    }
    return false;
}

inline Currency dinheiro(std::int64_t centavos)
{
    return Currency::fromScaled(centavos, 2);
}

// A report form's test: the working company's branch 1 in a month of 2024,
// the fixtures run on a fresh database and the messages scripted.
class ListingFormTest : public ::testing::Test {
protected:
    void abre(int empresa, int mes, std::initializer_list<const char*> fixtures)
    {
        control.company = empresa;
        control.branch = 1;
        control.year = 2024;
        control.month = mes;
        data.TarvelServer().connection().open(test::schemaDatabase());
        for (const char* f : fixtures)
            test::runFixture(data.database(), QStringLiteral("desktop/books/") + QString::fromLatin1(f));
        fm.LoadCurrentRegime();
    }

    // Copies the templates from the source folder into the installation's
    // reports folder, which the forms then read.
    void copiaModelos(const char* pasta, std::initializer_list<const char*> nomes)
    {
        const QString reports = test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/");
        QDir().mkpath(reports);
        for (const char* nome : nomes) {
            QFile::remove(reports + QString::fromLatin1(nome));
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(pasta) + u'/' + QString::fromLatin1(nome),
                                    reports + QString::fromLatin1(nome)))
                << nome;
        }
        control.reportsFolder = reports;
    }

    void TearDown() override
    {
        core::setExportFileChooser({});
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Exports the form's report to PDF, as the user does by choosing the PDF
    // output and a file, and gives the text pdftotext reads. With semErros
    // any message but the saved file's fails the test.
    QString exportaPdf(core::TsysFormReport& form, const QString& nome, bool semErros = true)
    {
        const QString pdf = test::tempDir() + u'/' + nome;
        QFile::remove(pdf);
        form.mnuPDF->trigger();
        core::setExportFileChooser([pdf](QWidget*, const QString&, const QString&) { return pdf; });
        form.def_btnPrinter->click();
        core::setExportFileChooser({});
        if (semErros)
            for (const auto& s : mensagens.shown())
                if (!s.text.startsWith(QStringLiteral("Arquivo gravado em"))) ADD_FAILURE() << s.text.toStdString();
        return pdfText(pdf);
    }

    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages mensagens;
    core::ScopedMessagePresenter presenter{mensagens};
};

}  // namespace fiscal::books::report_tests
