#pragma once
// The form of the opening and closing terms: the book of the branch, the
// opening and closing dates, the approval text, the accountant and the two
// registrations to show, over the book base with its final month only. The
// rules and the template's values live in Termo.

#include "books/registro_form.h"
#include "books/rpt_termo.h"

class QCheckBox;
class QLineEdit;

namespace fiscal::books {

class TRpt_Termo : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_Termo(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    ~TRpt_Termo() override;

    void PrepareReport() override;

    Termo& termo() { return termo_; }

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* comboNumeracao = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QDateEdit* editAbertura = nullptr;
    QDateEdit* editFechamento = nullptr;
    QLineEdit* editOBS = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QComboBox* wwDBLookupCombo1 = nullptr;
    QCheckBox* ckbInscEstadual = nullptr;
    QCheckBox* ckbInscMunicipal = nullptr;

private:
    void bindTemplate();
    // The choices as they stand now: the book and the accountant are the
    // items their boxes show, whether or not a list was closed on them.
    void leEscolhas();

    Termo termo_;
    report::DataSet ppLivro, ppNumeracaoFiscal;
};

}  // namespace fiscal::books
