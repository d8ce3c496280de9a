/*
 * Lets a user look up and overwrite one stored figure of a branch for a chosen kind, year and
 * month. The window passes each change of its combo boxes to the model, which turns the choice
 * into a storage month and a code, reads the figures through the fiscal data module and keeps them
 * for display. Posting writes back under the key the model holds. The list of kinds ties both
 * sides together: its positions are the combo box indexes, and its captions decide whether one or
 * two fields show.
 */
#include "parameters/accumulators.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "utils/sys_format.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace fiscal::movements {

// The position in this list is the kind number shared by the model and the combo box, while the
// code is what goes to the database. Reordering entries moves both users together, but a changed
// code would address other stored rows.
const std::vector<AccumulatorKind>& AccumulatorModel::kinds()
{
    static const std::vector<AccumulatorKind> list{
        {"00", "Grande Total, Redução Z ( Anual )", true, "Redução Z", "Grande Total"},
        {"01", "Compras/Aquisições Acumuladas ( SIMBAHIA )", false, nullptr, "Valor"},
        {"02", "Receita Bruta Acumulada ( SIMBAHIA )", false, nullptr, "Valor"},
        {"03", "Alíquota/Valor SIMBAHIA Receita Bruta Ajustada", false, "Alíquota", "Receita Bruta Ajustada(SIMBAHIA)"},
        {"04", "Dedução Emprego SIMBAHIA", false, nullptr, "Valor"},
        {"05", "Alíquota/Receita Bruta ( SIMPLES )", false, "Alíquota", "Receita Bruta ( SIMPLES )"},
        {"06", "Faturamento Bruto do Ano Anterior", true, nullptr, "Valor"},
    };
    return list;
}

std::vector<int> AccumulatorModel::years(const QDate& today)
{
    // The list once stopped at 2005, which left the yearly figures of every
    // later year out of reach.
    std::vector<int> out;
    // Going one year past today matters for the annual kinds, which are stored under the year
    // before: during 2024 the entry 2025 reaches 1 December 2024.
    for (int y = kFirstYear; y <= today.year() + 1; ++y) out.push_back(y);
    return out;
}

QDate AccumulatorModel::storedMonth(int kind, int year, int month)
{
    // An annual kind ignores the month: year 2024 with any month gives 1 December 2023. For the
    // other kinds March 2024 gives 1 March 2024. at() throws on a kind outside the list.
    if (kinds().at(static_cast<size_t>(kind)).annual) return QDate(year - 1, 12, 1);
    return QDate(year, month, 1);
}

AccumulatorModel::AccumulatorModel(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year,
                                   int month)
    : fiscal_(fiscal), company_(company), branch_(branch), year_(year), month_(month)
{
    read();
}

void AccumulatorModel::choose(int year, int month, int kind)
{
    // A combo box without a selection reports index -1, which arrives here as kind -1 or month 0;
    // the previous choice and its figures then stay.
    if (kind < 0 || kind >= static_cast<int>(kinds().size()) || month < 1 || month > 12) return;
    year_ = year;
    month_ = month;
    kind_ = kind;
    read();
}

void AccumulatorModel::read()
{
    const core::SaldoFilialResult s = fiscal_.Get_SaldoFilial(company_, branch_, storedMonth(kind_, year_, month_),
                                                              QString::fromLatin1(kinds()[static_cast<size_t>(kind_)].code));
    rate_ = s.aliquota;
    value_ = s.valor;
}

void AccumulatorModel::post(Currency rate, Currency value)
{
    // A kind with one value stores a zero rate whatever the caller passes, since the user cannot
    // see its rate field.
    if (!twoValues()) rate = Currency();
    fiscal_.GravarSaldoFilial(company_, branch_, storedMonth(kind_, year_, month_),
                              QString::fromLatin1(kinds()[static_cast<size_t>(kind_)].code), rate, value);
    // Updated only after the write returned, so an exception leaves the previous figures in the
    // model.
    rate_ = rate;
    value_ = value.rounded(2);
}

// ---- The window -----------------------------------------------------------

namespace {

QString moneyText(Currency c, int decimals)
{
    return QLocale().toString(c.toDouble(), 'f', decimals);
}

}  // namespace

TsysDlgAcumulador::TsysDlgAcumulador(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year,
                                     int month, QWidget* parent)
    : FormDialog(parent, false), model_(fiscal, company, branch, year, month)
{
    setObjectName(QStringLiteral("sysDlgAcumulador"));
    setWindowTitle(QStringLiteral("Acumuladores"));
    setHeading(QStringLiteral("Alterando acumuladores"));
    setDescription(QStringLiteral("Informe o mês e ano e altere os acumuladores."));
    auto* form = new QFormLayout;
    year_ = new QComboBox(this);
    for (int y : AccumulatorModel::years()) year_->addItem(QString::number(y), y);
    month_ = new QComboBox(this);
    for (int m = 1; m <= 12; ++m) month_->addItem(core::LongMonthName(m), m);
    kind_ = new QComboBox(this);
    for (const AccumulatorKind& k : AccumulatorModel::kinds()) kind_->addItem(QString::fromUtf8(k.caption));
    rateLabel_ = new QLabel(this);
    valueLabel_ = new QLabel(this);
    rate_ = new QLineEdit(this);
    value_ = new QLineEdit(this);
    form->addRow(QStringLiteral("Ano"), year_);
    form->addRow(QStringLiteral("Mês"), month_);
    form->addRow(QStringLiteral("Acumulador"), kind_);
    form->addRow(rateLabel_, rate_);
    form->addRow(valueLabel_, value_);
    body()->addLayout(form);
    post_ = new QPushButton(QStringLiteral("&Gravar"), this);
    addButton(post_);

    filling_ = true;
    year_->setCurrentIndex(year_->findData(year));
    month_->setCurrentIndex(month - 1);
    kind_->setCurrentIndex(0);
    filling_ = false;
    // The model read its figures in its constructor, so this only displays them. The signals are
    // connected afterwards, so the initial selection triggers no further reads.
    showValues();
    for (QComboBox* box : {year_, month_, kind_})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { choiceChanged(); });
    connect(post_, &QPushButton::clicked, this, [this] { postValues(); });
}

void TsysDlgAcumulador::choiceChanged()
{
    if (filling_) return;
    try {
        model_.choose(year_->currentData().toInt(), month_->currentIndex() + 1, kind_->currentIndex());
    } catch (const std::exception& e) {
        core::ShowErrorMessage(QString::fromUtf8(e.what()));
    }
    showValues();
}

void TsysDlgAcumulador::showValues()
{
    // Captions and visibility follow the model's kind and not the combo box, so the fields match
    // the choice the model holds even when it refused a new one.
    const AccumulatorKind& k = AccumulatorModel::kinds()[static_cast<size_t>(model_.kind())];
    const bool two = model_.twoValues();
    rateLabel_->setVisible(two);
    rate_->setVisible(two);
    rateLabel_->setText(two ? QString::fromUtf8(k.rateCaption) : QString());
    valueLabel_->setText(QString::fromUtf8(k.valueCaption));
    rate_->setText(moneyText(model_.rate(), 3));
    value_->setText(moneyText(model_.value(), 2));
}

void TsysDlgAcumulador::postValues()
{
    const std::optional<Currency> rate = Currency::parse(rate_->text());
    const std::optional<Currency> value = Currency::parse(value_->text());
    // An unreadable rate blocks the post only when the kind shows a rate; otherwise a zero goes in
    // its place.
    if (!value || (model_.twoValues() && !rate)) {
        core::ShowErrorMessage(QStringLiteral("Valor inválido!"));
        return;
    }
    try {
        model_.post(rate.value_or(Currency()), *value);
    } catch (const std::exception& e) {
        core::ShowErrorMessage(QString::fromUtf8(e.what()));
        return;
    }
    showValues();
}

}  // namespace fiscal::movements
