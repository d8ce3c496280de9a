/*
 * Turns the tax lines of a SintegraSource into the text lines of a Sintegra file and hands them
 * one by one to a callback. Each compose() makes a Run that writes records 10 and 11, then the
 * document records pass by pass, with the optional step for 60 and 61 in between, and last record
 * 90 with the totals. A pass merges neighbouring lines into groups, and close() decides whether a
 * group gives a record. The counts belong to the composer, so count() can still be asked after the
 * Run is gone. Bad data and a cancel leave compose() as exceptions.
 */
#include "sintegra_generator/sintegra_composer.h"

#include "sintegra/sintegra_layout.h"
#include "text/fixed_fields.h"
#include "text/fixed_fields.h"

#include <QHash>
#include <array>

namespace fiscal::sintegra {

namespace {

// The record types record 90 counts, in the order of its pairs.
const std::array<const char*, 7> kCounted = {"50", "51", "53", "60", "61", "70", "71"};

// Adds up the lines of one group. The total leaves the tax out: base 100, tax 18, exempt 20 and
// other 5 give 125.
struct Sums {
    Currency base, tax, exempt, other;
    void add(const TaxLineRow& r)
    {
        base += r.base;
        tax += r.tax;
        exempt += r.exempt;
        other += r.other;
    }
    Currency total() const { return base + exempt + other; }
};

// A group closes on every change of posting, tax, series, number, CFOP or
// rate: two postings never share a record, whatever their numbers, and a
// rate going from zero to another one is a record of its own.
bool breaks(const TaxLineRow& previous, const TaxLineRow& row)
{
    return previous.posting != row.posting || previous.taxId != row.taxId || previous.series != row.series ||
           previous.number != row.number || previous.cfop != row.cfop || previous.rate != row.rate;
}

// Names a document for the user in error messages, such as "NF 123 série 1 de 05/03/2004". A blank
// series or an invalid date is left out, and an empty species becomes "documento".
QString documentName(const TaxLineRow& r)
{
    QString name = (r.species.isEmpty() ? QStringLiteral("documento") : r.species) + u' ' + QString::number(r.number);
    if (!r.series.trimmed().isEmpty()) name += QStringLiteral(" série ") + r.series.trimmed();
    if (r.date.isValid()) name += QStringLiteral(" de ") + r.date.toString(QStringLiteral("dd/MM/yyyy"));
    return name;
}

// The company number wins over the personal one, which is filled with zeros on the left to the
// same 14 places: an 11-digit number gets three. With neither, the field is 14 zeros and not an
// error.
QString cnpjOf(const Party& p)
{
    if (!p.cgc.trimmed().isEmpty()) return p.cgc.trimmed();
    if (!p.cpf.trimmed().isEmpty()) return text::PadLeft(p.cpf.trimmed(), QChar('0'), 14);
    return QString(14, QChar('0'));
}

// A party in state "EX" counts as exempt even when it has a registration. The test trims but the
// returned text does not.
QString registrationOf(const Party& p)
{
    if (p.registration.trimmed().isEmpty() || p.state == u"EX") return QStringLiteral("ISENTO");
    return p.registration;
}

// Invoice numbers keep six digits: of the number written with at least
// eight, the third to the eighth.
QString sixDigits(std::int64_t number)
{
    // 1234567 is first written as "01234567" and gives "234567"; 42 gives "000042".
    return text::ZeroPadNumber(number, 8).left(8).mid(2);
}

// Record 71's numbers: the first six of at least six.
QString firstSixDigits(std::int64_t number)
{
    // Unlike sixDigits this keeps the leading digits: 1234567 gives "123456". Shorter numbers are
    // filled, so 42 gives "000042".
    return text::ZeroPadNumber(number, 6).left(6);
}

// Drops the second character, the separator, and gives four digits: "5.102" becomes "5102", and
// the shorter "5.12" gets a zero in front and becomes "0512". A code without a separator would
// lose a digit.
QString cfopDigits(const QString& cfop)
{
    if (cfop.size() == 4) return QStringLiteral("0") + cfop.left(1) + cfop.mid(2, 2);
    return cfop.left(1) + cfop.mid(2, 3);
}

QString model50(const QString& species)
{
    if (text::ContainsText(species, "NEE")) return QStringLiteral("06");
    if (text::ContainsText(species, "NF") || text::ContainsText(species, "NFF")) return QStringLiteral("01");
    if (text::ContainsText(species, "NFE")) return QStringLiteral("55");
    return QStringLiteral("00");
}

// The first match wins, so a species holding both "CTR" and "CA" gets 08. One that matches nothing
// still gets a model, 07.
QString model70(const QString& species)
{
    if (text::ContainsText(species, "CTE")) return QStringLiteral("57");
    if (text::ContainsText(species, "CTR")) return QStringLiteral("08");
    if (text::ContainsText(species, "CA")) return QStringLiteral("10");
    if (text::ContainsText(species, "CTA")) return QStringLiteral("09");
    return QStringLiteral("07");
}

// close() lets only species with CTR, CTA or CA reach record 71, so the default 09 is the answer
// for CTA.
QString model71(const QString& species)
{
    if (text::ContainsText(species, "CTR")) return QStringLiteral("08");
    if (text::ContainsText(species, "CA")) return QStringLiteral("10");
    return QStringLiteral("09");
}

}  // namespace

// Lives for one compose() call and holds only references to the composer and the callback, which
// must outlive it. It is also the output handed to the step for records 60 and 61, so those lines
// go through the same counting and cancel check.
class SintegraComposer::Run : public SintegraOutput {
public:
    Run(SintegraComposer& c, const std::function<void(const QString&)>& writeLine) : c_(c), writeLine_(writeLine) {}

    // Record 90 relies on this count, so a record that is to be totalled must be written here and
    // not through writeLine_ directly. The count goes up only after the callback has returned.
    void write(const QString& type, const QString& line) override
    {
        writeLine_(line);
        ++c_.counts_[type];
    }

    // The exception unwinds the passes and leaves compose(), so no record 90 is written after a
    // cancel.
    void checkCancel() override
    {
        if (c_.cancelRequested && c_.cancelRequested()) throw SintegraCancelled();
    }

    // The order here is the order of the file. Records 10 and 11 open it, and 90 has to come last
    // because it reads the counts of all the others. Within a type, entries come before exits.
    void all()
    {
        record10();
        record11();
        for (const char* type : {"50", "51", "53"}) {
            // Each of the three types reads its own tax: 50 the ICMS lines, 51 the IPI lines and
            // 53 those of the substitution.
            const QString kind = QString::fromLatin1(std::string_view(type) == "50"   ? kTaxIcms
                                                     : std::string_view(type) == "51" ? kTaxIpi
                                                                                      : kTaxSubst);
            pass(Movement::Entries, type, kind);
            pass(Movement::Exits, type, kind);
        }
        // Without a step the file simply has no 60 or 61, and record 90 leaves out their pairs.
        if (c_.consumerRecords) {
            c_.consumerRecords->writeRecords60(c_.options_, *this);
            c_.consumerRecords->writeRecords61(c_.options_, *this);
        }
        // Both types read the same ICMS lines as record 50; close() sorts out which groups belong
        // to each.
        for (const char* type : {"70", "71"}) {
            pass(Movement::Entries, type, QString::fromLatin1(kTaxIcms));
            pass(Movement::Exits, type, QString::fromLatin1(kTaxIcms));
        }
        record90();
    }

private:
    const SintegraOptions& o() const { return c_.options_; }

    // The branch column cut to the width and filled, blanks on the right or
    // zeros on the left; a blank one is told once.
    QString campoFilial(const QString& column, int width, bool zeroFill)
    {
        // The value is cut before it is filled, so the result has the full width: a ten-digit
        // phone in 12 places gets two zeros in front. A blank one is emptied first, so that stray
        // blanks do not end up among the zeros. warned_ matters because record 90 asks again for
        // columns that record 10 has already read.
        QString value = c_.source_.branch.value(column).left(width);
        if (text::IsBlank(value)) {
            value.clear();
            if (!warned_.contains(column)) {
                warned_.insert(column);
                if (c_.onBlankColumn) c_.onBlankColumn(blankColumnMessage(column));
            }
        }
        return zeroFill ? text::PadLeft(value, QChar('0'), width) : text::PadRight(value, QChar(' '), width);
    }

    void record10()
    {
        // Blank, the state refuses the whole file: nothing is written.
        if (text::IsBlank(c_.source_.branch.value(QStringLiteral("FL_INSCRICAOESTADUAL"))))
            throw SintegraFieldError(missingRegistrationMessage());
        // The agreement code depends on the first day of the period alone: one starting in
        // December 2003 gets "2", one starting in January 2004 gets "3". The choice shown in the
        // dialog plays no part.
        LineBuilder b(layout10(), QStringLiteral("registro 10"));
        b.text("CNPJ", campoFilial(QStringLiteral("FL_CGC"), 14, false))
            .text("InscricaoEstadual", campoFilial(QStringLiteral("FL_INSCRICAOESTADUAL"), 14, false))
            .text("RazaoSocial", campoFilial(QStringLiteral("EM_NOMERAZAO"), 35, false))
            .text("Municipio", campoFilial(QStringLiteral("MU_DESCRICAO"), 30, false))
            .text("UF", campoFilial(QStringLiteral("ID_UF"), 2, false))
            .text("Fax", campoFilial(QStringLiteral("FL_FAX"), 10, true))
            .date("DataInicial", o().first)
            .date("DataFinal", o().last)
            .text("CodigoConvenio", o().first.year() < 2004 ? QStringLiteral("2") : QStringLiteral("3"))
            .text("CodigoNatureza", QStringLiteral("3"))
            .text("CodigoFinalidade", o().rectification ? QStringLiteral("2") : QStringLiteral("1"));
        // Goes past write(), as do records 11 and 90, so the three are not in the counts; record
        // 90 adds them itself.
        writeLine_(b.line());
    }

    void record11()
    {
        LineBuilder b(layout11(), QStringLiteral("registro 11"));
        b.text("Logradouro", campoFilial(QStringLiteral("FL_ENDERECO"), 34, false))
            .text("Numero", QStringLiteral("00000"))
            .text("Complemento", campoFilial(QStringLiteral("FL_COMPLEMENTO"), 22, false))
            .text("Bairro", campoFilial(QStringLiteral("FL_BAIRRO"), 15, false))
            .text("CEP", campoFilial(QStringLiteral("FL_CEP"), 8, false))
            .text("Contato", campoFilial(QStringLiteral("FL_CONTATO"), 28, false))
            .text("Telefone", campoFilial(QStringLiteral("FL_TEL"), 12, true));
        writeLine_(b.line());
    }

    void record90()
    {
        // Each pair is a type of two digits and a count of eight; types without records are
        // skipped. The closing 99 pair adds 3 for records 10, 11 and 90. Two records 50 and one 70
        // give "5000000002", "7000000001" and "9900000006". The first pair fills its own two
        // fields and the others go to Totais; with no counted record the 99 pair, with a total of
        // 3, comes first and Totais is empty.
        QString pairs;
        int sum = 0;
        for (const char* type : kCounted) {
            const int n = c_.count(QString::fromLatin1(type));
            if (n <= 0) continue;
            pairs += QString::fromLatin1(type) + text::ZeroPadNumber(n, 8);
            sum += n;
        }
        pairs += QStringLiteral("99") + text::ZeroPadNumber(sum + 3, 8);
        LineBuilder b(layout90(), QStringLiteral("registro 90"));
        b.text("CNPJ", campoFilial(QStringLiteral("FL_CGC"), 14, false))
            .text("InscricaoEstadual", campoFilial(QStringLiteral("FL_INSCRICAOESTADUAL"), 14, false))
            .text("TipoTotalizado", pairs.left(2))
            .text("TotalRegistros", pairs.mid(2, 8))
            .text("Totais", pairs.mid(10))
            .digits("NumeroRegistros90", QStringLiteral("1"));
        writeLine_(b.line());
    }

    // One pass over one movement's lines of one tax kind: every group is
    // closed, the last one too; a pass without lines writes nothing.
    void pass(Movement movement, const char* type, const QString& taxKind)
    {
        // Only neighbouring lines are merged, so the order of the rows decides the groups: rates
        // 18, 18, 12 within one document give two groups, but 18, 12, 18 would give three.
        // previous points into this vector, which must not change during the pass.
        const std::vector<TaxLineRow>& rows = c_.source_.rows(movement, taxKind);
        const TaxLineRow* previous = nullptr;
        Sums sums;
        for (const TaxLineRow& row : rows) {
            // The old group is closed before the new line is added; the other way round, that
            // line's values would be counted in the wrong record.
            if (previous && breaks(*previous, row)) {
                close(movement, type, taxKind, *previous, sums);
                sums = Sums{};
            }
            sums.add(row);
            previous = &row;
        }
        if (previous) close(movement, type, taxKind, *previous, sums);
    }

    // A group carries the values of its last line.
    void close(Movement movement, const char* type, const QString& taxKind, const TaxLineRow& r, const Sums& sums)
    {
        const std::string_view t(type);
        if (text::ContainsText(r.species, "PDV_ECF_PV_CMR_BPR") || r.taxKind != taxKind) return;
        // Record 71 exists for exits only and is decided by the species. It returns before the
        // CFOP class, series and state tests, which apply to the other types, and it does not use
        // the sums.
        if (t == "71") {
            if (movement == Movement::Exits && (text::ContainsText(r.species, "CTR") || text::ContainsText(r.species, "CTA") ||
                                                text::ContainsText(r.species, "CA")))
                write(QStringLiteral("71"), record71(r));
            checkCancel();
            return;
        }
        // Class "07" splits the documents: those lines can only become record 70, and the same
        // class keeps them out of 50, 51 and 53. The latter also need an invoice species and a
        // series without the letter D, in either case.
        if (t == "70") {
            if (r.cfopClass != u"07") return;
        } else if (r.cfopClass == u"07" ||
                   !(text::ContainsText(r.species, "NF") || text::ContainsText(r.species, "NEE") || text::ContainsText(r.species, "NFF") ||
                     text::ContainsText(r.species, "NFE")) ||
                   r.series.contains(u'D', Qt::CaseInsensitive)) {
            return;
        }
        // An empty state lets every party through; otherwise the match is exact. A group filtered
        // out here still reaches the cancel check below, while those dropped earlier return
        // without it.
        if (o().state.isEmpty() || r.party.state == o().state) {
            if (t == "50") write(QStringLiteral("50"), record50(r, sums));
            else if (t == "51") write(QStringLiteral("51"), record51(r, sums));
            else if (t == "53") write(QStringLiteral("53"), record53(r, sums));
            else write(QStringLiteral("70"), record70(r, sums));
        }
        checkCancel();
    }

    QString series(const QString& value) const
    {
        // A hidden series and a series "0" both become three blanks, the width that the records 70
        // and 71 go on to split.
        if (o().hideSeries || value.trimmed() == u"0") return QStringLiteral("   ");
        return text::PadRight(value, QChar(' '), 3);
    }

    // Type to CFOP, the fields every record of a document starts with.
    void common(LineBuilder& b, const TaxLineRow& r, bool withModel, const QString& model)
    {
        // The party's state is written as it is held, while a missing number or registration has
        // already been replaced by zeros or "ISENTO".
        b.digits("CNPJ", cnpjOf(r.party))
            .text("InscricaoEstadual", registrationOf(r.party))
            .date("DataEmissao", r.date)
            .text("UF", r.party.state);
        if (withModel) b.digits("Modelo", model);
    }

    QString record50(const TaxLineRow& r, const Sums& s)
    {
        LineBuilder b(layout50(), documentName(r));
        common(b, r, true, model50(r.species));
        // The rate may come from the last line because breaks() closes the group whenever it
        // changes, so all its lines have the same one.
        b.text("Serie", series(r.series))
            .digits("Numero", sixDigits(r.number))
            .digits("CFOP", cfopDigits(r.cfop))
            .text("Emitente", QStringLiteral("P"))
            .amount("ValorTotal", s.total())
            .amount("BaseICMS", s.base)
            .amount("ValorICMS", s.tax)
            .amount("IsentaNaoTributada", s.exempt)
            .amount("Outras", s.other)
            .amount("Aliquota", r.rate)
            .text("Situacao", QStringLiteral("N"));
        return b.line();
    }

    QString record51(const TaxLineRow& r, const Sums& s)
    {
        LineBuilder b(layout51(), documentName(r));
        // Record 51 has no model field, so the empty text passed here is not used.
        common(b, r, false, {});
        b.text("Serie", series(r.series))
            .digits("Numero", sixDigits(r.number))
            .digits("CFOP", cfopDigits(r.cfop))
            .amount("ValorTotal", s.total())
            .amount("ValorIPI", s.tax)
            .amount("IsentaNaoTributadaIPI", s.exempt)
            .amount("OutrasIPI", s.other)
            .text("Situacao", QStringLiteral("N"));
        return b.line();
    }

    QString record53(const TaxLineRow& r, const Sums& s)
    {
        // The substitution sums go to fields of their own, and the additional expenses are written
        // as zero.
        LineBuilder b(layout53(), documentName(r));
        common(b, r, true, model50(r.species));
        b.text("Serie", series(r.series))
            .digits("Numero", sixDigits(r.number))
            .digits("CFOP", cfopDigits(r.cfop))
            .text("Emitente", QStringLiteral("P"))
            .amount("BaseICMSST", s.base)
            .amount("ICMSRetido", s.tax)
            .amount("DespesasAcessorias", Currency())
            .text("Situacao", QStringLiteral("N"))
            .text("CodigoAntecipacao", QStringLiteral(" "));
        return b.line();
    }

    QString record70(const TaxLineRow& r, const Sums& s)
    {
        LineBuilder b(layout70(), documentName(r));
        common(b, r, true, model70(r.species));
        // The filled series is split into one character and two: "12" becomes "12 ", then "1" and
        // "2 ".
        const QString serie = series(r.series);
        b.text("Serie", serie.left(1))
            .text("Subserie", serie.mid(1))
            .digits("Numero", sixDigits(r.number))
            .digits("CFOP", cfopDigits(r.cfop))
            .amount("ValorTotal", s.total())
            .amount("BaseICMS", s.base)
            .amount("ValorICMS", s.tax)
            .amount("IsentaNaoTributada", s.exempt)
            .amount("Outras", s.other)
            .text("ModalidadeFrete", QStringLiteral("1"))
            .text("Situacao", QStringLiteral("N"));
        return b.line();
    }

    QString record71(const TaxLineRow& r)
    {
        const QString document = documentName(r);
        // Half of the record describes the carried goods' party, so without it the whole file is
        // refused. The message gives the document and the party's code so that the user can find
        // both.
        if (!r.carried)
            throw SintegraFieldError(
                QStringLiteral("Registro 71, documento %1: o remetente/destinatário da carga (código %2) não está "
                               "cadastrado")
                    .arg(document, QString::number(r.carriedId)));
        const Party& p = *r.carried;
        // Two parties meet here: r.party fills the Tomador fields, and the carried one, p, fills
        // the Nota fields with its own date, series, number and value.
        LineBuilder b(layout71(), document);
        const QString serie = series(r.series);
        b.digits("CNPJTomador", cnpjOf(r.party))
            .text("InscricaoEstadualTomador", registrationOf(r.party))
            .date("DataEmissao", r.date)
            .text("UFTomador", r.party.state)
            .digits("Modelo", model71(r.species))
            .text("Serie", serie.left(1))
            .text("Subserie", serie.mid(1))
            .digits("Numero", firstSixDigits(r.number))
            .text("UFNota", p.state)
            .digits("CNPJNota", cnpjOf(p))
            .text("InscricaoEstadualNota", registrationOf(p))
            .date("DataEmissaoNota", r.carriedDate)
            .digits("ModeloNota", QStringLiteral("01"))
            .text("SerieNota", series(r.carriedSeries))
            .digits("NumeroNota", firstSixDigits(r.carriedNumber))
            .digits("ValorTotalNota", text::FloatDigits(r.carriedValue, 12, 2));
        return b.line();
    }

    SintegraComposer& c_;
    const std::function<void(const QString&)>& writeLine_;
    QSet<QString> warned_;
};

SintegraComposer::SintegraComposer(const SintegraSource& source, SintegraOptions options)
    : source_(source), options_(std::move(options))
{
}

QString SintegraComposer::blankColumnMessage(const QString& column)
{
    // The column's name as the branch form shows it, so that the person
    // knows what to fill in and where.
    static const QHash<QString, QString> labels{
        {QStringLiteral("FL_CGC"), QStringLiteral("C.N.P.J.")},
        {QStringLiteral("FL_INSCRICAOESTADUAL"), QStringLiteral("Inscrição Estadual")},
        {QStringLiteral("EM_NOMERAZAO"), QStringLiteral("Razão Social")},
        {QStringLiteral("MU_DESCRICAO"), QStringLiteral("Município")},
        {QStringLiteral("ID_UF"), QStringLiteral("UF do município")},
        {QStringLiteral("FL_FAX"), QStringLiteral("Fax")},
        {QStringLiteral("FL_ENDERECO"), QStringLiteral("Endereço")},
        {QStringLiteral("FL_COMPLEMENTO"), QStringLiteral("Complemento")},
        {QStringLiteral("FL_BAIRRO"), QStringLiteral("Bairro")},
        {QStringLiteral("FL_CEP"), QStringLiteral("CEP")},
        {QStringLiteral("FL_CONTATO"), QStringLiteral("Contato")},
        {QStringLiteral("FL_TEL"), QStringLiteral("Telefone")}};
    // A column without a label still gets this first line; the second, which says where to fill it
    // in, is added only for the known ones.
    QString message = QStringLiteral("O campo [ ") + column + QStringLiteral(" ] está em branco !");
    const auto label = labels.constFind(column);
    if (label != labels.constEnd())
        message += QStringLiteral("\r\n(%1, no cadastro da filial: Cadastro → Empresas/Filiais)").arg(*label);
    return message;
}

QString SintegraComposer::missingRegistrationMessage()
{
    // Thrown from record 10, the first step of the run, so no line has been handed out by then.
    return QStringLiteral("A filial não tem Inscrição Estadual e o registro 10 do Sintegra a exige: nenhum arquivo foi "
                          "gerado.\r\nInforme a inscrição, ou \"ISENTO\", no cadastro da filial (Cadastro → "
                          "Empresas/Filiais).");
}

void SintegraComposer::compose(const std::function<void(const QString&)>& writeLine)
{
    // Clearing first lets the same composer be used again; old counts would otherwise swell the
    // totals of record 90.
    counts_.clear();
    Run run(*this, writeLine);
    run.all();
}

QStringList SintegraComposer::compose()
{
    // Collects the whole file in memory. When the run throws, the lines gathered so far are lost
    // with the list.
    QStringList lines;
    compose([&lines](const QString& line) { lines.append(line); });
    return lines;
}

int SintegraComposer::count(const QString& type) const
{
    // A type that was never written counts as 0, and asking for it adds no entry.
    const auto it = counts_.find(type);
    return it == counts_.end() ? 0 : it->second;
}

}  // namespace fiscal::sintegra
