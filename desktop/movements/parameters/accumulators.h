#pragma once
// The accumulators of a branch ("Acumuladores"): the yearly and monthly
// figures kept in SALDO_FILIAL that payment documents and formulas read.

#include "dialogs/form_dialog.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::movements {

struct AccumulatorKind {
    const char* code;     // SD_TIPO
    const char* caption;
    bool annual;          // kept on 1 December of the year before
    const char* rateCaption;  // null: the kind has one value and hides the first
    const char* valueCaption;
};

class AccumulatorModel {
public:
    static constexpr int kFirstYear = 1999;
    static const std::vector<AccumulatorKind>& kinds();
    // 1999 through the year after the current one.
    static std::vector<int> years(const QDate& today = QDate::currentDate());
    // The SD_EXERCICIO of the kind for the chosen year and month.
    static QDate storedMonth(int kind, int year, int month);

    AccumulatorModel(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int month);

    int year() const { return year_; }
    int month() const { return month_; }
    int kind() const { return kind_; }
    bool twoValues() const { return kinds()[static_cast<size_t>(kind_)].rateCaption != nullptr; }
    // Each change reads the branch's figures of the new choice.
    void choose(int year, int month, int kind);
    Currency rate() const { return rate_; }
    Currency value() const { return value_; }
    void post(Currency rate, Currency value);

private:
    void read();

    core::TsysDataModules_Fiscal& fiscal_;
    int company_, branch_;
    int year_, month_, kind_ = 0;
    Currency rate_, value_;
};

// "Acumuladores": the modal window over the model.
class TsysDlgAcumulador : public core::FormDialog {
public:
    TsysDlgAcumulador(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int month,
                      QWidget* parent = nullptr);
    AccumulatorModel& model() { return model_; }
    QComboBox* yearBox() const { return year_; }
    QComboBox* monthBox() const { return month_; }
    QComboBox* kindBox() const { return kind_; }
    QLineEdit* rateEdit() const { return rate_; }
    QLineEdit* valueEdit() const { return value_; }
    QPushButton* postButton() const { return post_; }

private:
    void choiceChanged();
    void showValues();
    void postValues();

    AccumulatorModel model_;
    QComboBox *year_, *month_, *kind_;
    QLabel *rateLabel_, *valueLabel_;
    QLineEdit *rate_, *value_;
    QPushButton* post_;
    bool filling_ = false;
};

}  // namespace fiscal::movements
