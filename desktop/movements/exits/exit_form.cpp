#include "exits/exit_form.h"

#include "entries/posting_fields.h"
#include "entries/transfer_dialog.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "utils/sys_format.h"
#include "utils/sys_utils.h"

#include <QDateTime>

namespace fiscal::movements {

using core::FieldType;
using core::TDataSet;
using core::TField;
using namespace posting;

namespace {

const QString kSemItem = QStringLiteral("Lançamento deve ter no mínimo 1(um) item ");
const QString kForaDoExercicio = QStringLiteral("Lançamento fora do Exercício corrente ");
const QString kFinalMenor = QStringLiteral("O valor no campo [Número Final] está menor que [Número Inicial]");
const QString kAconselhavelEcf = QStringLiteral(
    "É aconselhável o preenchimento do campo ECF para a espécie informada a fim de evitar erros na geração do "
    "Sintegra !");
const QString kSelecioneEcf = QStringLiteral("Selecione uma ECF !!!");
const QString kNaoCupom =
    QStringLiteral("Espécie de documento não é cupom fiscal!!! Deseja alterá-lo assim mesmo?");

// The note's amounts always in the Brazilian form, whatever the program's
// separators, so that they read back the same.
QString noteMoney(Currency v)
{
    return core::FormatCurr(QStringLiteral(",0.00"), v, core::Separators{u',', u'.'});
}

Currency digitsAsMoney(const QString& part)
{
    QString digits;
    for (QChar c : part)
        if (c.isDigit()) digits += c;
    if (digits.isEmpty()) return {};
    // The last two digits are the cents.
    return Currency::fromScaled(digits.right(15).toLongLong(), 2);
}

QString between(const QString& upper, const QString& original, const QString& from, const QString& to)
{
    const int a = upper.indexOf(from);
    if (a < 0) return {};
    const int start = a + from.size();
    const int b = upper.indexOf(to, start);
    return original.mid(start, b < 0 ? -1 : b - start);
}

bool within(const QString& species, const QString& list)
{
    return !species.isEmpty() && list.contains(species);
}

// Answers for an engine that has no lines yet: it never asks.
struct Unasked : EntryLinesAsker {
    [[noreturn]] static void fail() { throw core::SysError(QStringLiteral("TDlgSaida: pergunta sem linhas")); }
    bool redoMismatchedCfop(const TaxLine&) override { fail(); }
    std::optional<int> fiscalDetail(const TaxInfo&, const TaxLine&) override { fail(); }
    std::optional<SubstitutionValues> substitution(const TaxInfo&, const TaxLine&, const SubstitutionValues&) override
    {
        fail();
    }
};

}  // namespace

QString ecfNote(const QString& current, const GrandTotalValues& v)
{
    QString note = current;
    // The figures of an earlier run go whole, the discounts and cancellations
    // before the grand total too: run twice, the dialog repeated them.
    qsizetype from = -1;
    for (const QString& mark : {QStringLiteral(" DESC.="), QStringLiteral(" CANC.="), QStringLiteral(" ISS="),
                                QStringLiteral("GT=")}) {
        const qsizetype at = note.indexOf(mark);
        if (at >= 0 && (from < 0 || at < from)) from = at;
    }
    if (from >= 0) note.truncate(from);
    if (v.descontos > Currency()) note += QStringLiteral(" DESC.=") + noteMoney(v.descontos) + QStringLiteral(", ");
    if (v.cancelamentos > Currency())
        note += QStringLiteral(" CANC.=") + noteMoney(v.cancelamentos) + QStringLiteral(", ");
    if (v.iss > Currency()) note += QStringLiteral(" ISS=") + noteMoney(v.iss) + QStringLiteral(", ");
    if (v.grandTotal > Currency())
        note += QStringLiteral(" GT=") + noteMoney(v.grandTotal + v.descontos + v.cancelamentos + v.iss) +
                QStringLiteral(", ");
    note += QStringLiteral(" Z=") + QString::number(v.reducaoZ);
    return note;
}

EcfNoteValues readEcfNote(const QString& note)
{
    const QString up = note.toUpper();
    EcfNoteValues v;
    v.grandTotal = digitsAsMoney(between(up, note, QStringLiteral("GT="), QStringLiteral("Z=")));
    const bool iss = up.contains(QStringLiteral("ISS"));
    if (iss) v.iss = digitsAsMoney(between(up, note, QStringLiteral("ISS"), QStringLiteral("GT=")));
    const bool canc = up.contains(QStringLiteral("CANC"));
    if (canc)
        v.cancelamentos = digitsAsMoney(
            between(up, note, QStringLiteral("CANC"), iss ? QStringLiteral("ISS=") : QStringLiteral("GT=")));
    if (up.contains(QStringLiteral("DESC")))
        v.descontos = digitsAsMoney(between(up, note, QStringLiteral("DESC"),
                                            canc  ? QStringLiteral("CANC")
                                            : iss ? QStringLiteral("ISS=")
                                                  : QStringLiteral("GT=")));
    const int z = up.indexOf(QStringLiteral("Z="));
    if (z >= 0) {
        QString digits;
        for (QChar c : note.mid(z + 2, 5))
            if (c.isDigit()) digits += c;
        v.reducaoZ = digits.toInt();
    }
    return v;
}

ExitForm::ExitForm(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
                   EntryRunState& run)
    : DataEntryForm(std::move(context), rightsPresent, rights),
      qryItem(context_.database, QStringLiteral("qryItem")),
      qryItemProduto(context_.database, QStringLiteral("qryItemProduto")),
      qryRepresentante(context_.database, QStringLiteral("qryRepresentante")),
      qryRepCarga(context_.database, QStringLiteral("qryRepCarga")),
      qryCodFiscal(context_.database, QStringLiteral("qryCodFiscal")),
      qryImposto(context_.database, QStringLiteral("qryImposto")),
      qryProduto(context_.database, QStringLiteral("qryProduto")),
      qryCentroCusto(context_.database, QStringLiteral("qryCentroCusto")),
      qryECF(context_.database, QStringLiteral("qryECF")),
      fiscal_(fiscal),
      run_(run),
      lines_(std::make_unique<EntryLines>(EntryContext{PostingSide::Exit}, run))
{
    describeTable();
    describeDetails();
}

ExitForm::~ExitForm() = default;

int ExitForm::company() const { return context_.control ? context_.control->company : 0; }
int ExitForm::branch() const { return context_.control ? context_.control->branch : 0; }

ExitPostingAsker& ExitForm::asker() const
{
    if (!asker_) throw core::SysError(QStringLiteral("TDlgSaida: nenhum diálogo para as perguntas do lançamento"));
    return *asker_;
}

void ExitForm::describeTable()
{
    using namespace core;
    defTable.tableName = QStringLiteral("lancamento_saida");
    defTable.multiEmpresa = true;
    defTable.multiFilial = true;
    addFields(defTable, {
                            {"ID_EMPRESA", FieldType::Integer, "Empresa"},
                            {"ID_FILIAL", FieldType::Integer, "Filial"},
                            {"LA_SAIDA", FieldType::Date, "Data Saída"},
                            {"ID_LANCAMENTO", FieldType::Integer, "Número Interno"},
                            {"LA_ESPECIE", FieldType::FixedChar, "Espécie", 3},
                            {"LA_NOTA_FISCAL_INICIAL", FieldType::Integer, "Número Inicial"},
                            {"LA_NOTA_FISCAL_FINAL", FieldType::Integer, "Número Final"},
                            {"LA_SERIE", FieldType::FixedChar, "Série", 3},
                            {"ID_REPRESENTANTE", FieldType::Integer, "Pessoa"},
                            {"ID_FORNECEDOR", FieldType::Integer, "Fornecedor"},
                            {"ID_CENTRO_CUSTO", FieldType::Integer, "Centro de Custo"},
                            {"ID_ECF", FieldType::Integer, "Código ECF"},
                            {"LA_VALOR_CONTABIL", FieldType::BCD, "Valor Contábil"},
                            {"LA_FILIAL", FieldType::Integer, "Transferência para :"},
                            {"ID_USUARIO", FieldType::Integer, "Usuário"},
                            {"DT_UPDATE", FieldType::DateTime, "Última alteração"},
                            {"LA_TIPO", FieldType::String, "Pagamento", 1},
                            {"LA_TOT_ICMS", FieldType::Currency, "Total ICMS"},
                            {"LA_TOT_SUBST", FieldType::Currency, "Total Subst."},
                            {"LA_TOT_IPI", FieldType::Currency, "Total IPI"},
                            {"LA_TOT_OUTRO", FieldType::Currency, "Total Outros"},
                            {"RE_DESCRICAO", FieldType::String, "Nome", 60},
                            {"ID_UF", FieldType::String, "UF", 2},
                            {"FL_NOME", FieldType::String, "Filial", 60},
                            {"LA_IMPORTACAO", FieldType::String, "Importado", 1},
                            {"LA_VALOR_CARGA", FieldType::BCD, "Valor da Carga"},
                            {"LA_NOTA_CARGA", FieldType::Integer, "Nota da Carga"},
                            {"LA_SERIE_CARGA", FieldType::String, "Série da Carga", 3},
                            {"LA_DATA_EMISSAO_CARGA", FieldType::Date, "Emissão da Carga"},
                            {"ID_REMETENTE_DESTINATARIO", FieldType::Integer, "Remetente/Destinatário"},
                            {"LA_MODELO_CARGA", FieldType::FixedChar, "Modelo da Carga", 2},
                        });
    for (const char* display : {"RE_DESCRICAO", "ID_UF", "FL_NOME"})
        defTable.fieldByName(QLatin1String(display)).calculated = true;
    for (const char* total : {"LA_TOT_ICMS", "LA_TOT_SUBST", "LA_TOT_IPI", "LA_TOT_OUTRO"})
        defTable.fieldByName(QLatin1String(total)).readOnly = true;
    for (const char* hidden : {"ID_EMPRESA", "ID_FILIAL", "ID_USUARIO", "DT_UPDATE", "LA_MODELO_CARGA"})
        defTable.fieldByName(QLatin1String(hidden)).visible = false;

    const QString table = QStringLiteral("LANCAMENTO_SAIDA");
    const ValidOptions own = voMultiEmpresa | voMultiFilial;
    defTable.addCommand(QStringLiteral("ID_LANCAMENTO"), voKey | own).validTable = table;
    // Species, series and initial number: another exit with all three is a
    // warning the user may ignore, checked once through the species.
    TValidCommand& species =
        defTable.addCommand(QStringLiteral("LA_ESPECIE"), voNotEmpty | voCheckDuplic | voCanIgnore | voDuplicate | own);
    species.validTable = table;
    species.groupIndex = 1;
    defTable.addCommand(QStringLiteral("LA_SERIE"), voDuplicate).groupIndex = 1;
    defTable.addCommand(QStringLiteral("LA_NOTA_FISCAL_INICIAL"), voNotEmpty).groupIndex = 1;
    defTable.addCommand(QStringLiteral("LA_NOTA_FISCAL_FINAL"), voNotEmpty);
    for (const char* f : {"ID_REPRESENTANTE", "LA_SAIDA", "LA_TIPO"})
        defTable.addCommand(QLatin1String(f), voNotEmpty | voDuplicate);
    defTable.addCommand(QStringLiteral("ID_ECF"), voDuplicate);

    defStoredProc_Insert.storedProcName = QStringLiteral("SP_INSERT_LANCAMENTO_SAIDA");

    defTable.onFieldChange = [this](TField& f) { fieldChanged(f); };
    defTable.beforeInsert = [this](TDataSet&) { loading_ = true; };
    defTable.afterInsert = [this](TDataSet&) { afterInsert(); };
    // The grand total is asked again for every edit.
    defTable.afterEdit = [this](TDataSet&) { rememberedGT_.reset(); };
}

void ExitForm::describeDetails()
{
    const QString byHeader =
        QStringLiteral(" where ID_EMPRESA = :ID_EMPRESA and ID_FILIAL = :ID_FILIAL and ID_LANCAMENTO = :ID_LANCAMENTO");
    // Written by the form itself (tag 999), as the entry lines are.
    qryItem.tag = 999;
    qryItem.masterSource = &defTable;
    qryItem.selectText =
        QStringLiteral("select I.ID_CODIGO_FISCAL, I.IT_VALOR_BASE, I.IT_ALIQUOTA, I.IT_VALOR_IMPOSTO, "
                       "I.IT_VALOR_ISENTAS, I.IT_VALOR_OUTRAS, I.IT_OBSERVACAO, I.ID_CUSTO, I.ID_CONFIGURACAO_CONTABIL, "
                       "I.IT_VALOR_CONTABIL, I.ID_EMPRESA, I.ID_FILIAL, I.ID_LANCAMENTO, I.ID_IMPOSTO, I.IT_TVA, "
                       "I.IT_VALOR_ICMS, I.ID_DETALHE_FISCAL, I.IT_SUB_COFINS, I.IT_SUB_PIS, I.IT_SUB_IPI "
                       "from ITEM_LANCAMENTO_SAIDA I "
                       "where I.ID_EMPRESA = :ID_EMPRESA and I.ID_FILIAL = :ID_FILIAL and "
                       "I.ID_LANCAMENTO = :ID_LANCAMENTO order by I.RDB$DB_KEY");
    addFields(qryItem, {{"ID_CODIGO_FISCAL", FieldType::FixedChar, "C.Fiscal", 5},
                        {"IT_VALOR_BASE", FieldType::BCD, "Base"},
                        {"IT_ALIQUOTA", FieldType::BCD, "Aliq%"},
                        {"IT_VALOR_IMPOSTO", FieldType::BCD, "Vl. Imposto"},
                        {"IT_VALOR_ISENTAS", FieldType::BCD, "Vl. Isentas"},
                        {"IT_VALOR_OUTRAS", FieldType::BCD, "Vl. Outras"},
                        {"IT_OBSERVACAO", FieldType::String, "Observação", 100},
                        {"ID_CUSTO", FieldType::Integer, "Custo"},
                        {"ID_CONFIGURACAO_CONTABIL", FieldType::Integer, "Contábil"},
                        {"IT_VALOR_CONTABIL", FieldType::BCD, "Vl.Contabil"},
                        {"ID_EMPRESA", FieldType::Integer, "Empresa"},
                        {"ID_FILIAL", FieldType::Integer, "Filial"},
                        {"ID_LANCAMENTO", FieldType::Integer, "Lançamento"},
                        {"ID_IMPOSTO", FieldType::Integer, "Imposto"},
                        {"IT_TVA", FieldType::BCD, "TVA"},
                        {"IT_VALOR_ICMS", FieldType::BCD, "Vl. ICMS"},
                        {"ID_DETALHE_FISCAL", FieldType::Integer, "Detalhe"},
                        {"IT_SUB_COFINS", FieldType::String, "Sub. COFINS", 1},
                        {"IT_SUB_PIS", FieldType::String, "Sub. PIS", 1},
                        {"IT_SUB_IPI", FieldType::String, "Sub. IPI", 1}});

    qryItemProduto.masterSource = &defTable;
    qryItemProduto.tag = 9990;
    const QStringList productColumns = {
        QStringLiteral("ID_PRODUTO"),           QStringLiteral("ID_CODIGO_FISCAL"),
        QStringLiteral("IT_VALOR"),             QStringLiteral("IT_VALOR_DESCONTO"),
        QStringLiteral("IT_BASE_PIS"),          QStringLiteral("IT_ALIQ_PIS"),
        QStringLiteral("IT_VALOR_PIS"),         QStringLiteral("IT_BASE_COFINS"),
        QStringLiteral("IT_ALIQ_COFINS"),       QStringLiteral("IT_VALOR_COFINS"),
        QStringLiteral("IT_SITUACAO_TRIB_PIS"), QStringLiteral("IT_SITUACAO_TRIB_COFINS"),
        QStringLiteral("IT_IND_ORIGEM_CREDITO"), QStringLiteral("IT_NAT_BASE_CREDITO"),
        QStringLiteral("ID_EMPRESA"),           QStringLiteral("ID_FILIAL"),
        QStringLiteral("ID_LANCAMENTO")};
    qryItemProduto.selectText = QStringLiteral("select %1 from ITEM_SAIDA%2 order by ID_PRODUTO")
                                    .arg(productColumns.join(QStringLiteral(", ")), byHeader);
    QStringList sets;
    for (const QString& c : productColumns.mid(0, 14)) sets << c + QStringLiteral(" = :") + c;
    qryItemProduto.insertSql = QStringLiteral("insert into ITEM_SAIDA (%1) values (:%2)")
                                   .arg(productColumns.join(QStringLiteral(", ")),
                                        productColumns.join(QStringLiteral(", :")));
    const QString productKey = QStringLiteral(
        " where ID_EMPRESA = :OLD_ID_EMPRESA and ID_FILIAL = :OLD_ID_FILIAL and ID_LANCAMENTO = :OLD_ID_LANCAMENTO "
        "and ID_PRODUTO = :OLD_ID_PRODUTO");
    qryItemProduto.modifySql = QStringLiteral("update ITEM_SAIDA set ") + sets.join(QStringLiteral(", ")) + productKey;
    qryItemProduto.deleteSql = QStringLiteral("delete from ITEM_SAIDA") + productKey;
    addFields(qryItemProduto, {{"ID_PRODUTO", FieldType::Integer, "Item"},
                               {"ID_CODIGO_FISCAL", FieldType::String, "C.Fiscal", 5},
                               {"IT_VALOR", FieldType::BCD, "Valor"},
                               {"IT_VALOR_DESCONTO", FieldType::BCD, "Desconto"}});
    addPisCofinsDetailFields(qryItemProduto);
    qryItemProduto.beforePost = [this](TDataSet& d) { copyHeaderKeys(d); };
    qryItemProduto.onFieldChange = [this](TField& f) { productFieldChanged(f); };

    for (core::TSysQuery* d : std::initializer_list<core::TSysQuery*>{
             &qryItem, &qryItemProduto, &qryRepresentante, &qryRepCarga, &qryCodFiscal, &qryImposto, &qryProduto,
             &qryCentroCusto, &qryECF}) {
        d->readOnly = true;
        addComponent(d);
    }
}

void ExitForm::Initialize()
{
    DataEntryForm::Initialize();
    const int e = company(), f = branch();
    const db::Params byCompany = {{QStringLiteral("E"), e}};
    openQuery(qryRepresentante,
              QStringLiteral("select ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_CPF, RE_CGC from REPRESENTANTE "
                             "where ID_EMPRESA = :E and RE_TIPO in ('0', '2') order by ID_EMPRESA, RE_RAZAO_SOCIAL"),
              byCompany);
    openQuery(qryCodFiscal, QStringLiteral("select ID_CODIGO_FISCAL, CF_DESCRICAO, CF_DETALHE_FISCAL from CODIGO_FISCAL "
                                           "where CF_TIPO = 'S' order by ID_CODIGO_FISCAL"));
    openQuery(qryImposto, QStringLiteral("select ID_IMPOSTO, IM_DESCRICAO, IM_TIPO from IMPOSTO order by IM_DESCRICAO"));
    openQuery(qryCentroCusto,
              QStringLiteral("select ID_CUSTO, CU_DESCRICAO from CENTRO_CUSTO where ID_EMPRESA = :E order by CU_DESCRICAO"),
              byCompany);
    openQuery(qryProduto, QStringLiteral("select ID_PRODUTO, PR_NOME from PRODUTO where ID_EMPRESA = :E order by PR_NOME"),
              byCompany);
    openQuery(qryECF,
              QStringLiteral("select ID_ECF, ECF_DESCRICAO, ECF_NUMERO, ECF_SERIE_FABRICACAO from ECF "
                             "where ID_EMPRESA = :E and ID_FILIAL = :F order by ECF_DESCRICAO"),
              {{QStringLiteral("E"), e}, {QStringLiteral("F"), f}});
    qryRepCarga.sql.lines = QStringList{
        QStringLiteral("select ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_CPF, RE_CGC from REPRESENTANTE "
                       "where ID_EMPRESA = :E and RE_TIPO = '3' order by RE_RAZAO_SOCIAL")};
    qryRepCarga.sql.params = byCompany;

    const QDate monthFirst = fiscal_.PeriodDay(false);
    auto parameter = [&](const char* name) {
        const QString v = fiscal_.GetParametroFilial(e, f, true, QStringLiteral("N"), QLatin1String(name)).toString().trimmed();
        return v.isEmpty() ? QStringLiteral("N") : v;
    };
    parDiferencaContabil_ = parameter("PAR_DIFERENCA_CONTABIL");
    parGerarGrandeTotal_ = parameter("PAR_GERAR_GRANDE_TOTAL");
    fiscal_.GetValueFilial(e, f, true, QString(), QStringLiteral("ID_UF"), monthFirst);
    baseContext_ = loadEntryContext(fiscal_, e, f, 0, monthFirst, monthFirst, PostingSide::Exit);
    AutoCalculation::resetMemory();
    resetLines({});
}

// ---- Reading ------------------------------------------------------------------

void ExitForm::LoadRecord(const QStringList& keyFields, const core::ValueArray& keyValues)
{
    const db::Value id = keyValueOf(keyFields, keyValues, "ID_LANCAMENTO");
    openPostingHeader(defQuery,
                      QStringLiteral("select L.*, R.RE_RAZAO_SOCIAL as RE_DESCRICAO, M.ID_UF from LANCAMENTO_SAIDA L "
                                     "left join REPRESENTANTE R on R.ID_EMPRESA = L.ID_EMPRESA and "
                                     "R.ID_REPRESENTANTE = L.ID_REPRESENTANTE "
                                     "left join MUNICIPIO M on M.ID_MUNICIPIO = R.ID_MUNICIPIO "
                                     "where L.ID_EMPRESA = :E and L.ID_FILIAL = :F and L.ID_LANCAMENTO = :L"),
                      company(), branch(), id);
}

void ExitForm::RefreshDetails()
{
    DataEntryForm::RefreshDetails();
    resetLines(storedLines(qryItem));
}

void ExitForm::resetLines(const std::vector<TaxLine>& stored)
{
    const int person = integer(defTable, "ID_REPRESENTANTE");
    const QDate saida = date(defTable, "LA_SAIDA");
    EntryContext c = baseContext_;
    loadPersonContext(fiscal_, company(), person, c);
    c.entryDate = saida.isValid() ? saida : fiscal_.PeriodDay(false);
    auto fresh = std::make_unique<EntryLines>(std::move(c), run_);
    fresh->autoCalculation = lines_->autoCalculation;
    EntryLines::Remembered remembered = lines_->remembered();
    if (defTable.state() == core::DataSetState::Insert) remembered.base = Currency();
    fresh->setRemembered(remembered);
    const Currency fixed = lines_->originRate();
    Unasked none;
    fresh->setPerson(fresh->context().personUf, fresh->context().personExternalRate, none);
    if (run_.fixedRate) fresh->setOriginRate(fixed);
    fresh->load(stored);
    lines_ = std::move(fresh);
}

// ---- Header ---------------------------------------------------------------------

void ExitForm::afterInsert()
{
    loading_ = false;
    rememberedGT_.reset();
    // A new header frees a prepared transfer.
    transfer_.reset();
    defTable.fieldByName(QStringLiteral("LA_IMPORTACAO")).setValue(QStringLiteral("N"));
    if (text(defTable, "LA_TIPO").isEmpty()) defTable.fieldByName(QStringLiteral("LA_TIPO")).setValue(QStringLiteral("0"));
    if (autoIncrement) {
        loading_ = true;
        defTable.fieldByName(QStringLiteral("LA_NOTA_FISCAL_INICIAL")).setValue(lastFinal_ + 1);
        defTable.fieldByName(QStringLiteral("LA_NOTA_FISCAL_FINAL")).setValue(lastFinal_ + 1);
        loading_ = false;
    }
    if (integer(defTable, "ID_REPRESENTANTE") > 0) CarregaDadosPessoa(false);
    defTable.setModified(false);
}

void ExitForm::fieldChanged(TField& f)
{
    if (loading_) return;
    const QString& name = f.fieldName();
    if (name == QStringLiteral("ID_REPRESENTANTE")) {
        CarregaDadosPessoa(true);
    } else if (name == QStringLiteral("LA_FILIAL")) {
        if (!f.isNull()) defTable.fieldByName(QStringLiteral("FL_NOME")).setValue(FilialText(f.value().toInt()));
    } else if (name == QStringLiteral("LA_SAIDA")) {
        lines_->context().entryDate = f.value().toDate();
    } else if (name == QStringLiteral("LA_NOTA_FISCAL_INICIAL")) {
        defTable.fieldByName(QStringLiteral("LA_NOTA_FISCAL_FINAL")).setValue(f.value());
    } else if (name == QStringLiteral("LA_ESPECIE")) {
        if (PrinterMissing()) warnPrinter();
    } else if (name == QStringLiteral("ID_ECF")) {
        if (!f.isNull()) rememberedEcf_ = f.value().toInt();
    }
}

void ExitForm::warnPrinter()
{
    asker().warning(kSelecioneEcf);
    if (focusControl) focusControl(printerControl);
}

bool ExitForm::PrinterMissing() const
{
    return within(text(defTable, "LA_ESPECIE"), QStringLiteral("ECF_PDV_PV_CF")) && integer(defTable, "ID_ECF") <= 0;
}

void ExitForm::CarregaDadosPessoa(bool updateRates)
{
    const int person = integer(defTable, "ID_REPRESENTANTE");
    loadPersonContext(fiscal_, company(), person, lines_->context());
    if (defTable.isEditing()) {
        const bool was = loading_;
        loading_ = true;
        defTable.fieldByName(QStringLiteral("RE_DESCRICAO"))
            .setValue(fiscal_.GetValueRepresentante(company(), person, false, QString(), QStringLiteral("RE_RAZAO_SOCIAL")));
        defTable.fieldByName(QStringLiteral("ID_UF")).setValue(lines_->context().personUf);
        loading_ = was;
    }
    if (updateRates) AtualizaAliquotaUF();
}

QString ExitForm::DefineDigitoCFOP() const
{
    QString uf = text(defTable, "ID_UF");
    if (uf.isEmpty()) uf = lines_->context().personUf;
    return exitCfopDigit(uf, baseContext_.branchUf);
}

void ExitForm::AtualizaAliquotaUF()
{
    const EntryContext& c = lines_->context();
    lines_->setPerson(c.personUf, c.personExternalRate, asker());
    showTotals();
}

bool ExitForm::TransferEnabled() const
{
    return defTable.state() == core::DataSetState::Insert && !loading_ && !lines_->entryDigit().isEmpty() &&
           integer(defTable, "ID_REPRESENTANTE") > 0;
}

bool ExitForm::grandTotalAsked() const
{
    return parGerarGrandeTotal_ == QStringLiteral("S") && defTable.state() == core::DataSetState::Insert &&
           !text(defTable, "LA_ESPECIE").toUpper().contains(QStringLiteral("NF"));
}

bool ExitForm::grandTotalOnFirstIcms()
{
    const int first = lines_->firstIcmsIndex();
    if (first < 0) return true;
    const int ecf = integer(defTable, "ID_ECF");
    const db::Row r = readOne(*context_.database,
                              QStringLiteral("select ECF_DESCRICAO from ECF where ID_EMPRESA = :E and ID_FILIAL = :F "
                                             "and ID_ECF = :C"),
                              {{QStringLiteral("E"), company()}, {QStringLiteral("F"), branch()}, {QStringLiteral("C"), ecf}});
    gtDialogUsed_ = true;
    const std::optional<GrandTotalValues> v =
        asker().grandTotalForEcf(ecf, r.isEmpty() ? QString() : r.at(0).toString(), money(defTable, "LA_VALOR_CONTABIL"));
    if (!v) return false;
    TaxLine line = lines_->lines()[static_cast<std::size_t>(first)];
    line.note = ecfNote(line.note, *v);
    lines_->replace(first, line);
    rememberedGT_ = v->grandTotal + v->descontos + v->cancelamentos + v->iss;
    rememberedZ_ = v->reducaoZ;
    rememberedEcf_ = ecf;
    defTable.setModified(true);
    return true;
}

void ExitForm::defTableLA_VALOR_CONTABILSetText(const QString& typedText)
{
    EditRecord();
    rememberedGT_.reset();
    rememberedZ_ = -1;
    const std::optional<Currency> typed = Currency::parse(typedText.trimmed());
    defTable.fieldByName(QStringLiteral("LA_VALOR_CONTABIL")).setValue(typed ? db::Value(*typed) : db::Value());
    if (!typed) return;
    if (grandTotalAsked()) {
        grandTotalOnFirstIcms();
        return;
    }
    lines_->typedAccountingValue(*typed, parDiferencaContabil_);
}

void ExitForm::EditEcfNote(int index)
{
    if (index < 0 || index >= static_cast<int>(lines_->lines().size()) || !defTable.active()) return;
    if (!within(text(defTable, "LA_ESPECIE"), QStringLiteral("PDV_ECF_PV_CMR")) && !asker().confirm(kNaoCupom)) return;
    TaxLine line = lines_->lines()[static_cast<std::size_t>(index)];
    const EcfNoteValues read = readEcfNote(line.note);
    gtDialogUsed_ = true;
    const std::optional<GrandTotalValues> v = asker().grandTotalWithValues(read, 0);
    if (!v) return;
    EditRecord();
    line.note = ecfNote(QString(), *v);
    lines_->replace(index, line);
    defTable.setModified(true);
}

QString ExitForm::FilialText(int b) const
{
    const QDate day = fiscal_.PeriodDay(false);
    auto value = [&](const char* field) {
        return fiscal_.GetValueFilial(company(), b, false, QString(), QLatin1String(field), day).toString().trimmed();
    };
    return value("FL_NOME") + QStringLiteral(" - ") + value("MU_DESCRICAO") + QStringLiteral(" / ") + value("ID_UF");
}

bool ExitForm::IsImported() const { return text(defTable, "LA_IMPORTACAO") == QStringLiteral("S"); }

QString ExitForm::RecordCaption() const
{
    return IsImported() ? QStringLiteral("Manutenção das Saídas [Lançamento Importado]")
                        : QStringLiteral("Manutenção das Saídas");
}

bool ExitForm::FreightVisible(bool browsing) const
{
    const QString s = text(defTable, "LA_ESPECIE");
    if (!browsing) return s == QStringLiteral("CTR");
    return s == QStringLiteral("CT") || s == QStringLiteral("CTR") || s == QStringLiteral("CTE") ||
           s == QStringLiteral("CTA");
}

// ---- Tax lines ------------------------------------------------------------------

TaxLine ExitForm::NewLine() const { return lines_->newLine(); }

bool ExitForm::PostLine(const TaxLine& line, int index, bool recomputeTax)
{
    EditRecord();
    lines_->context().entryDate = date(defTable, "LA_SAIDA");
    const bool kept = lines_->post(line, index, asker(), recomputeTax);
    if (kept) defTable.setModified(true);
    showTotals();
    return kept;
}

void ExitForm::DeleteLine(int index)
{
    EditRecord();
    lines_->remove(index);
    defTable.setModified(true);
    showTotals();
}

void ExitForm::DiscountTax(int index, const QString& percentText)
{
    if (!defTable.isEditing() || index < 0 || index >= static_cast<int>(lines_->lines().size())) return;
    const std::optional<Currency> percent = Currency::parse(percentText.trimmed());
    if (!percent) return;
    TaxLine line = lines_->lines()[static_cast<std::size_t>(index)];
    line.tax = exitDiscountedTax(line, *percent);
    PostLine(line, index, false);
}

bool ExitForm::FixedRate() const { return run_.fixedRate; }

void ExitForm::SetFixedRate(std::optional<Currency> rate) { lines_->setFixedRate(rate); }

void ExitForm::ReduceBase(int index, Currency total, Currency percent, int destination)
{
    if (index < 0 || index >= static_cast<int>(lines_->lines().size())) return;
    EditRecord();
    TaxLine line = lines_->lines()[static_cast<std::size_t>(index)];
    applyBaseReduction(line, total, percent, destination);
    PostLine(line, index, false);
}

void ExitForm::RecalcTotais()
{
    lines_->recalcTotais();
    showTotals();
}

void ExitForm::showTotals()
{
    if (!defTable.isEditing()) return;
    const HeaderTotals& t = lines_->totals();
    const bool was = loading_;
    loading_ = true;
    defTable.fieldByName(QStringLiteral("LA_TOT_ICMS")).setValue(t.icms);
    defTable.fieldByName(QStringLiteral("LA_TOT_SUBST")).setValue(t.subst);
    defTable.fieldByName(QStringLiteral("LA_TOT_IPI")).setValue(t.ipi);
    defTable.fieldByName(QStringLiteral("LA_TOT_OUTRO")).setValue(t.outro);
    defTable.fieldByName(QStringLiteral("LA_VALOR_CONTABIL")).setValue(t.valorContabil);
    loading_ = was;
}

// ---- PIS/COFINS rows --------------------------------------------------------------

void ExitForm::AppendProduct()
{
    AppendDetail(qryItemProduto);
    if (!lines_->lines().empty())
        qryItemProduto.fieldByName(QStringLiteral("ID_CODIGO_FISCAL")).setValue(lines_->lines().back().cfop);
}

bool ExitForm::LocalizaProduto(int product)
{
    const db::Row r = readOne(*context_.database,
                              QStringLiteral("select PR_ORIGEM_MERCADORIA, PR_SITUACAO_TRIB_PIS_S, PR_SITUACAO_TRIB_COFINS_S, "
                                             "PR_PIS_S, PR_COFINS_S from PRODUTO where ID_EMPRESA = :E and ID_PRODUTO = :P"),
                              {{QStringLiteral("E"), company()}, {QStringLiteral("P"), product}});
    if (r.isEmpty() || !qryItemProduto.isEditing()) return false;
    qryItemProduto.fieldByName(QStringLiteral("IT_ALIQ_PIS")).setValue(r.value("PR_PIS_S"));
    qryItemProduto.fieldByName(QStringLiteral("IT_ALIQ_COFINS")).setValue(r.value("PR_COFINS_S"));
    qryItemProduto.fieldByName(QStringLiteral("IT_IND_ORIGEM_CREDITO")).setValue(r.value("PR_ORIGEM_MERCADORIA"));
    qryItemProduto.fieldByName(QStringLiteral("IT_SITUACAO_TRIB_PIS")).setValue(r.value("PR_SITUACAO_TRIB_PIS_S"));
    qryItemProduto.fieldByName(QStringLiteral("IT_SITUACAO_TRIB_COFINS")).setValue(r.value("PR_SITUACAO_TRIB_COFINS_S"));
    return true;
}

void ExitForm::productFieldChanged(TField& f)
{
    const QString& name = f.fieldName();
    auto set = [&](const char* field, const db::Value& v) { qryItemProduto.fieldByName(QLatin1String(field)).setValue(v); };
    auto taxOf = [&](const char* base, const char* rate, const char* value) {
        const Currency r = money(qryItemProduto, rate);
        if (r > Currency()) set(value, core::RoundDecimals(2, Currency::percentOf(money(qryItemProduto, base), r)));
    };
    if (name == QStringLiteral("ID_PRODUTO")) {
        if (!f.isNull()) LocalizaProduto(f.value().toInt());
    } else if (name == QStringLiteral("IT_VALOR")) {
        set("IT_BASE_PIS", f.value());
        set("IT_BASE_COFINS", f.value());
    } else if (name == QStringLiteral("IT_BASE_PIS")) {
        taxOf("IT_BASE_PIS", "IT_ALIQ_PIS", "IT_VALOR_PIS");
    } else if (name == QStringLiteral("IT_BASE_COFINS")) {
        taxOf("IT_BASE_COFINS", "IT_ALIQ_COFINS", "IT_VALOR_COFINS");
    }
}

// ---- Transfer -----------------------------------------------------------------------

void ExitForm::Transferencia()
{
    const QDate saida = date(defTable, "LA_SAIDA");
    if (!saida.isValid()) {
        asker().warning(QStringLiteral("Informe a data de saída!"));
        return;
    }
    if (transfer_) return;
    transfer_ = TsysDlgTransferencia::Cria(fiscal_, company(), branch());
    transfer_->Prepara(lines_->lines(), integer(defTable, "ID_REPRESENTANTE"), monthOf(saida), lines_->entryDigit());
    if (asker().transfer(*transfer_)) SaveRecord();
    else transfer_.reset();
}

void ExitForm::writeTransfer(db::Connection& db)
{
    const TsysDlgTransferencia& t = *transfer_;
    const HeaderTotals& totals = t.totals();
    const QDate saida = date(defTable, "LA_SAIDA");
    auto value = [](const QString& s) { return s.isEmpty() ? db::Value() : db::Value(s); };
    const db::Row r = db.executeProcedure(
        QStringLiteral("SP_INSERT_LANCAMENTO_ENTRADA"),
        {{QStringLiteral("PLA_FILIAL"), branch()},
         {QStringLiteral("PID_EMPRESA"), company()},
         {QStringLiteral("PID_FILIAL"), t.destinationBranch()},
         {QStringLiteral("PID_REPRESENTANTE"), t.destinationPerson()},
         {QStringLiteral("PID_LANCAMENTO"), db::Value()},
         {QStringLiteral("PLA_ESPECIE"), value(text(defTable, "LA_ESPECIE"))},
         {QStringLiteral("PLA_SERIE"), value(text(defTable, "LA_SERIE"))},
         {QStringLiteral("PLA_NOTA_FISCAL"), defTable.fieldByName(QStringLiteral("LA_NOTA_FISCAL_INICIAL")).value()},
         {QStringLiteral("PID_USUARIO"), context_.control ? context_.control->user : 0},
         {QStringLiteral("PDT_UPDATE"), QDateTime::currentDateTime()},
         {QStringLiteral("PLA_EMISSAO"), saida},
         {QStringLiteral("PLA_ENTRADA"), saida},
         {QStringLiteral("PLA_TIPO"), value(text(defTable, "LA_TIPO"))},
         {QStringLiteral("PLA_TOT_ICMS"), totals.icms},
         {QStringLiteral("PLA_TOT_SUBST"), totals.subst},
         {QStringLiteral("PLA_TOT_IPI"), totals.ipi},
         {QStringLiteral("PLA_TOT_OUTRO"), totals.outro},
         {QStringLiteral("PLA_VALOR_CONTABIL"), totals.valorContabil}});
    const int entry = r.value(QStringLiteral("RID_LANCAMENTO")).toInt();
    for (const TaxLine& item : t.items()) insertEntryLine(db, company(), t.destinationBranch(), entry, item);
    // The receiving branch's month has a new entry: its assessment of that
    // month and the later ones of the year no longer holds.
    fiscal_.SetSituacaoApuracao(company(), t.destinationBranch(), monthOf(saida), QStringLiteral("0"));
}

// ---- Saving -------------------------------------------------------------------------

bool ExitForm::outOfMonth() const
{
    const QDate saida = date(defTable, "LA_SAIDA");
    return saida.isValid() && (saida < fiscal_.PeriodDay(false) || saida > fiscal_.PeriodDay(true));
}

void ExitForm::SaveRecord()
{
    if (defTable.isEditing() && PrinterMissing()) {
        warnPrinter();
        return;
    }
    if (defTable.isEditing()) {
        CheckDetailsBrowse();
        RecalcTotais();
        // The grand total is asked here, before the save's transaction, so a
        // round tried again finds it answered.
        if (grandTotalAsked() && !rememberedGT_ && !lines_->lines().empty() && !grandTotalOnFirstIcms()) return;
    }
    DataEntryForm::SaveRecord();
}

void ExitForm::defTableBeforePost()
{
    DataEntryForm::defTableBeforePost();
    const TField& inicial = defTable.fieldByName(QStringLiteral("LA_NOTA_FISCAL_INICIAL"));
    const TField& final = defTable.fieldByName(QStringLiteral("LA_NOTA_FISCAL_FINAL"));
    if (!inicial.isNull() && !final.isNull() && final.value().toInt() < inicial.value().toInt())
        defTable.AddError(kFinalMenor, finalNumberControl, core::ekEmpty, true);
    if (lines_->lines().empty()) defTable.AddError(kSemItem, nullptr, core::ekSystem, false);
    if (outOfMonth()) defTable.AddError(kForaDoExercicio, exitDateControl, core::ekEmpty, true);
    if (PrinterMissing()) defTable.AddError(kAconselhavelEcf, printerControl, core::ekEmpty, true);
    if (defTable.ErrorCount() > 0) return;
    fiscal_.SetSituacaoApuracao(company(), branch(), monthOf(date(defTable, "LA_SAIDA")), QStringLiteral("0"));
    lastFinal_ = final.isNull() ? lastFinal_ : final.value().toInt();
    if (transfer_) {
        defTable.fieldByName(QStringLiteral("LA_FILIAL")).setValue(transfer_->destinationBranch());
        defTable.fieldByName(QStringLiteral("ID_FORNECEDOR")).setValue(transfer_->destinationPerson());
        const QString cost = transfer_->costCentre().trimmed();
        defTable.fieldByName(QStringLiteral("ID_CENTRO_CUSTO")).setValue(cost.isEmpty() ? db::Value() : db::Value(cost.toInt()));
    }
    MontaObservacaoECF();
}

void ExitForm::MontaObservacaoECF()
{
    // Asked before the transaction (SaveRecord); a save reaching here
    // without it (no ICMS line) has no grand total to record.
    if (gtDialogUsed_ && rememberedGT_)
        fiscal_.GravarEcfSaldo(company(), branch(), rememberedEcf_, *rememberedGT_, rememberedZ_, 0);
}

void ExitForm::AfterDatabaseInsert()
{
    lastInsertedId_ = integer(defTable, "ID_LANCAMENTO");
    if (transfer_) writeTransfer(*context_.database);
}

void ExitForm::copyHeaderKeys(TDataSet& detail) const
{
    for (const char* key : {"ID_EMPRESA", "ID_FILIAL", "ID_LANCAMENTO"})
        detail.fieldByName(QLatin1String(key)).setValue(defTable.fieldByName(QLatin1String(key)).value());
}

void ExitForm::PostDetails()
{
    db::Connection& db = *context_.database;
    const int id = integer(defTable, "ID_LANCAMENTO");
    if (defTable.state() == core::DataSetState::Edit)
        db.execute(QStringLiteral("delete from ITEM_LANCAMENTO_SAIDA where ID_EMPRESA = :E and ID_FILIAL = :F "
                                  "and ID_LANCAMENTO = :L"),
                   {{QStringLiteral("E"), company()}, {QStringLiteral("F"), branch()}, {QStringLiteral("L"), id}});
    for (const TaxLine& line : lines_->lines()) insertExitLine(db, company(), branch(), id, line);
    DataEntryForm::PostDetails();
}

void ExitForm::DatabaseDelete()
{
    fiscal_.SetSituacaoApuracao(company(), branch(), monthOf(date(defTable, "LA_SAIDA")), QStringLiteral("0"));
    DataEntryForm::DatabaseDelete();
}

}  // namespace fiscal::movements
