// The certificate picker: one row per certificate as the filter let it
// through, the serial copied by a click on a title, OK handing it back.
#include "frm_selecionar_certificado.h"

#include "dialogs/message_boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::events::telas;

namespace {

// Drives the picker over two hand-built certificates, first reading the opening row, then
// selecting the second and firing a header click, so clipboard, message and chosen serial must all
// follow the selection.
TEST(CertificatePicker, RowsTitleClickAndChoice)
{
    // Declared before the presenter that refers to it, so it is destroyed after it.
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter{messages};
    const QList<TCertificadoListado> lista{
        {QStringLiteral("1A2B"), QStringLiteral("EMPRESA A:11222333000181"), QStringLiteral("11222333000181"),
         QDateTime(QDate(2027, 3, 9), QTime(23, 59, 59), Qt::UTC), QStringLiteral("AC Teste Zoltu")},
        {QStringLiteral("7F"), QStringLiteral("EMPRESA B"), QString(), QDateTime(QDate(2026, 12, 31), QTime(1, 0), Qt::UTC),
         QStringLiteral("AC Outra")}};
    TfrmSelecionarCertificado picker(lista);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Selecionar Certificado"));
    QTableWidget* grade = picker.Grade();
    // Fatal on mismatch, because the loop below dereferences the items of row 0.
    ASSERT_EQ(grade->rowCount(), 2);
    // The expiry is 23:59:59 UTC, so a shift to UTC+1 would give 10/03/2027 instead of 09/03/2027.
    const QStringList primeira{QStringLiteral("1A2B"), QStringLiteral("EMPRESA A:11222333000181"),
                               QStringLiteral("11222333000181"), QStringLiteral("09/03/2027"),
                               QStringLiteral("AC Teste Zoltu")};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(grade->item(0, j)->text(), primeira.at(j)) << j;
    EXPECT_EQ(picker.SerialEscolhido(), QStringLiteral("1A2B"));  // opens on the first row

    grade->selectRow(1);
    // Section 2 is the column left empty in this row, so getting 7F shows that the serial is
    // copied whichever title is clicked.
    emit grade->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("7F"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Serial :7F Copiado para Área de Transferência"));
    EXPECT_EQ(picker.SerialEscolhido(), QStringLiteral("7F"));
}

}  // namespace
