/*
 * Imports the document records 50, 51, 53 and 70 of a Sintegra file as entry and exit postings of
 * one branch. Executa checks the user's rights, loads the file, has validaArquivo judge its raw
 * lines and asks about a file of another branch, all before it opens a transaction. Inside the
 * transaction each record becomes a Registro, and Impl finds or creates its person, picks the side
 * and the tax, and gathers the line in an ImportPostings. New persons are inserted along the way,
 * while the postings are written by Grava after the last record, and one commit covers both. An
 * error in the list or an exception before that commit undoes the whole run.
 */
#include "sintegra/sintegra_import.h"

#include "sintegra/load_sintegra.h"

#include "fiscal/dm_fiscal.h"
#include "login/user_access.h"
#include "settings/sys_data_modules.h"

#include "text/arquivo_comum.h"
#include "text/documento_fiscal.h"
#include "text/fixed_fields.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <stdexcept>

namespace fiscal::sintegra {

namespace {

using core::DocumentoImportado;
using core::LadoLancamento;
using core::LinhaImportada;
using core::ValoresLinha;

// The access numbers of the entry and exit posting commands.
constexpr int kAcessoEntrada = 210;
constexpr int kAcessoSaida = 220;
// Salvador, the home municipality of a "BA" record, by its IBGE code.
constexpr int kIbgeSalvador = 2927408;

// Raised by valor for a field that isn't a number. It derives from std::runtime_error, so
// Executa's last catch turns it into the result Falhou and the transaction is rolled back.
class ValorInvalido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The field's digits with two implied decimals.
Currency valor(const QString& texto, const char* campo)
{
    // A blank field counts as zero, while a sign, a comma or a letter raises ValorInvalido.
    // "0000000012345" becomes 123.45. The test below 128 keeps out the digits of other scripts,
    // which isDigit alone would accept.
    const QString t = texto.trimmed();
    bool ok = !t.isEmpty();
    for (QChar c : t) ok = ok && c.isDigit() && c.unicode() < 128;
    if (t.isEmpty()) return Currency();
    const qint64 n = ok && t.size() <= 17 ? t.toLongLong(&ok) : 0;
    if (!ok)
        throw ValorInvalido(QStringLiteral("O campo %1 não é um valor: \"%2\"").arg(QLatin1String(campo), t).toStdString());
    return Currency::fromScaled(n, 2);
}

// Strips punctuation so that numbers typed with and without a mask can be compared: "12.345/0001"
// gives "123450001". A text such as "ISENTO" gives an empty string.
QString soDigitos(const QString& t)
{
    QString out;
    for (QChar c : t)
        if (c.isDigit()) out += c;
    return out;
}

// Lines of the records the import reads, with the line number of each bad
// field or length; nothing else of the file is judged here.
QStringList validaArquivo(const QString& arquivo)
{
    // Messages are gathered over the whole file, so the user sees the faults together and not one
    // per attempt. An empty result lets the import go on; a single message makes Executa stop with
    // ComErros.
    QStringList erros;
    QByteArray conteudo;
    try {
        conteudo = text::lerArquivoComum(arquivo, text::kLimiteArquivoTexto);
    } catch (const text::ErroArquivoComum&) {
        return erros;  // the loader reports it
    }
    QBuffer f(&conteudo);
    f.open(QIODevice::ReadOnly);
    // An empty file, or one of another kind, would otherwise end as a
    // finished import of nothing.
    static const QStringList tiposSintegra = QStringLiteral(
        "10 11 50 51 53 54 55 56 57 60 61 70 71 74 75 76 77 85 86 88 90").split(u' ');
    bool algumRegistro = false;
    int numero = 0;
    bool tem10 = false;
    // Together with tem10, this is judged after the loop, because the opening and closing records
    // concern the file as a whole.
    QString ultimoTipo;     // of the last record: a whole file ends in its 90
    QDate inicio, fim;      // the period of the first 10
    QHash<QString, int> vistos;  // a document's record without its amounts -> its line
    // Gives an invalid date for a text that isn't eight digits or names no real day, such as
    // "20240230". The callers test isValid before they compare.
    const auto dia = [](const QString& t) {
        return text::IsAllDigits(t) && t.size() == 8 ? QDate::fromString(t, QStringLiteral("yyyyMMdd")) : QDate();
    };
    const auto mostra = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    while (!f.atEnd()) {
        QByteArray bytes = f.readLine();
        // Counted before blank lines are skipped, so the numbers in the messages match what a text
        // editor shows.
        ++numero;
        while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
        if (bytes.isEmpty()) continue;
        // Latin-1 gives one character per byte, so the length test and the column positions below
        // count bytes of the file.
        const QString linha = QString::fromLatin1(bytes);
        const QString tipo = linha.left(2);
        algumRegistro = algumRegistro || tiposSintegra.contains(tipo);
        // Lines of unknown type don't change it, so a stray line after the 90 record doesn't make
        // the file look incomplete.
        if (tiposSintegra.contains(tipo)) ultimoTipo = tipo;
        // Must be worked out before tem10 is updated on the next line, or no 10 record would ever
        // count as the first.
        const bool primeiro10 = tipo == QLatin1String("10") && !tem10;
        tem10 = tem10 || tipo == QLatin1String("10");
        const RecordLayout* layout = nullptr;
        if (tipo == QLatin1String("10")) layout = &layout10();
        else if (tipo == QLatin1String("50")) layout = &layout50();
        else if (tipo == QLatin1String("51")) layout = &layout51();
        else if (tipo == QLatin1String("53")) layout = &layout53();
        else if (tipo == QLatin1String("70")) layout = &layout70();
        // Records without a layout here have counted as known types by now, and nothing more of
        // them is checked.
        if (!layout) continue;
        // With another length the columns can't be relied on, so one message stands for the line
        // and its fields aren't read.
        if (linha.size() != 126) {
            erros << QStringLiteral("Linha %1 (registro %2): tem %3 caracteres, e não 126")
                         .arg(numero)
                         .arg(tipo)
                         .arg(linha.size());
            continue;
        }
        bool algarismos = true;
        for (const FieldLayout& campo : layout->fields) {
            if (campo.kind != FieldKind::Digits && campo.kind != FieldKind::Amount && campo.kind != FieldKind::Date)
                continue;
            // Layout columns count from 1 and mid counts from 0: a field with first 3 and width 14
            // is mid(2, 14). A blank also fails the digit test, so an empty numeric field is
            // reported here although valor would read it as zero.
            const QString texto = linha.mid(campo.first - 1, campo.width);
            bool ok = true;
            for (QChar c : texto) ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
            if (!ok)
                erros << QStringLiteral("Linha %1 (registro %2): o campo %3 \"%4\" deve ter só algarismos")
                             .arg(numero)
                             .arg(tipo, QLatin1String(campo.name), texto.trimmed());
            algarismos = algarismos && ok;
        }
        // The checks that follow convert fields to dates and numbers, so they wait until each
        // numeric field of the line holds digits. The loop above has still reported each bad
        // field, not just the first.
        if (!algarismos) continue;
        // Finds a field by its layout name. A name the layout lacks gives an empty string, which
        // the checks below pass over, so the same code serves the four document types.
        const auto campo = [&](const char* nome) {
            for (const FieldLayout& f : layout->fields)
                if (qstrcmp(f.name, nome) == 0) return linha.mid(f.first - 1, f.width);
            return QString();
        };
        const auto erro = [&](const QString& motivo) {
            erros << QStringLiteral("Linha %1 (registro %2): %3").arg(numero).arg(tipo, motivo);
        };
        if (tipo == QLatin1String("10")) {
            // The first 10 record sets the period for the whole file, and later ones don't change
            // it. It must run from a start to an end no earlier, between the years 1900 and 2100.
            if (primeiro10) {
                inicio = dia(campo("DataInicial"));
                fim = dia(campo("DataFinal"));
                if (!inicio.isValid() || !fim.isValid() || fim < inicio || inicio.year() < 1900 || fim.year() > 2100)
                    erro(QStringLiteral("o período \"%1\" a \"%2\" não é um período válido")
                             .arg(campo("DataInicial"), campo("DataFinal")));
            }
            continue;
        }
        // The other side's CNPJ, or its CPF after three zeros, as the import
        // registers it; zeros alone are the layout's "no registration"
        // (abroad, or a person without a CPF).
        const QString documento = campo("CNPJ");
        // A CPF comes as "000" followed by its eleven digits, so the text from the fourth
        // character is tested when the whole isn't a valid CNPJ.
        if (documento.size() == 14 && documento != QString(14, u'0') && !text::cnpjValido(documento) &&
            !(documento.startsWith(QLatin1String("000")) && text::cpfValido(documento.mid(3))))
            erro(QStringLiteral("o campo CNPJ \"%1\" não é um CNPJ nem um CPF: os dígitos verificadores não conferem")
                     .arg(documento));
        // A document without its number is no document.
        const QString numeroDoc = campo("Numero");
        // True when each character is a zero: "000000" is reported and "000120" passes.
        if (!numeroDoc.isEmpty() && numeroDoc.count(u'0') == numeroDoc.size())
            erro(QStringLiteral("o campo Numero \"%1\" não traz o número do documento").arg(numeroDoc));
        // A document's date lies in the file's period.
        const QString data = campo("DataEmissao");
        const QDate d = dia(data);
        // Both ends of the period belong to it: with 01/03 to 31/03 a document of 31/03 passes and
        // one of 01/04 is reported. Without a valid period, as for a document that comes before
        // the 10 record, the years 1900 to 2100 are the limit. The message names whichever bounds
        // applied.
        if (d.isValid() && (d.year() < 1900 || d.year() > 2100 || (inicio.isValid() && fim.isValid() && (d < inicio || d > fim))))
            erro(QStringLiteral("o campo DataEmissao \"%1\" está fora do período do arquivo (%2 a %3)")
                     .arg(data, inicio.isValid() ? mostra(inicio) : QStringLiteral("01/01/1900"),
                          fim.isValid() ? mostra(fim) : QStringLiteral("31/12/2100")));
        if (tipo == QLatin1String("50") || tipo == QLatin1String("70")) {
            // Both are whole cents, so they can be compared without scaling. Equal values pass.
            const qint64 base = campo("BaseICMS").toLongLong(), icms = campo("ValorICMS").toLongLong();
            if (icms > base)
                erro(QStringLiteral("o campo ValorICMS (%1) é maior que o campo BaseICMS (%2)")
                         .arg(Currency::fromScaled(icms, 2).format(2, u',', u'.'),
                              Currency::fromScaled(base, 2).format(2, u',', u'.')));
        }
        // The same document's record twice would be counted twice: its
        // fields but the amounts (the rate apart) tell one from another.
        QString chave = linha;
        for (const FieldLayout& f : layout->fields)
            if (f.kind == FieldKind::Amount && qstrcmp(f.name, "Aliquota") != 0)
                chave.replace(f.first - 1, f.width, QString(f.width, u' '));
        // A repeated line isn't stored again, so a third copy is also reported against the first
        // one's line.
        if (const auto it = vistos.constFind(chave); it != vistos.constEnd())
            erro(QStringLiteral("repete o documento da linha %1 (mesmo emitente, data, modelo, série, número e CFOP)")
                     .arg(it.value()));
        else
            vistos.insert(chave, numero);
    }
    const QString nome = QFileInfo(arquivo).fileName();
    // With no known record the loop has reported nothing, so this message stands alone; the
    // missing 10 and 90 records would add nothing to it.
    if (!algumRegistro) {
        erros << QStringLiteral("O arquivo %1 não é um arquivo do Sintegra: nenhuma linha começa por um tipo de "
                                "registro (10, 50, 51, 53, 60, 70, 90...)")
                     .arg(nome);
        return erros;
    }
    if (!tem10)
        erros << QStringLiteral("O arquivo %1 não tem o registro 10: sem ele não se sabe de que estabelecimento é o "
                                "arquivo")
                     .arg(nome);
    if (ultimoTipo != QLatin1String("90"))
        erros << QStringLiteral("O arquivo %1 não termina com o registro 90: o arquivo está incompleto").arg(nome);
    return erros;
}

}  // namespace

QString textoConcluida()
{
    return QStringLiteral("Integração Concluída !!!");
}

QString textoSemArquivo()
{
    return QStringLiteral("Informe o caminho do arquivo!");
}

QString prefixoFalha()
{
    // Ends in a space because Executa puts the text of the exception straight after it.
    return QStringLiteral("Ocorreu um erro durante a importação! ");
}

QString textoImpostoInexistente(int imposto)
{
    return QStringLiteral("[") + QString::number(imposto) + QStringLiteral("]Código do imposto não existe! No regime Tributário");
}

// Derives a whole percentage from the two amounts, for a record whose rate the import works out
// itself. It rounds twice: first to hundredths of a percent, then to a whole number with halves
// going to the even one. A base of zero or less gives zero, which also avoids the division by
// zero.
Currency AliquotaRegistro70(Currency base, Currency imposto)
{
    if (base <= Currency()) return Currency();
    // Cents of the percentage, rounded half away from zero.
    const __int128 num = static_cast<__int128>(imposto.raw()) * 10000;
    const __int128 den = base.raw();
    __int128 centesimos = num / den;
    const __int128 resto = num % den;
    if (resto * 2 >= den) ++centesimos;
    __int128 inteiro = centesimos / 100;
    const __int128 fracao = centesimos % 100;
    // An exact half goes up from an odd number and stays on an even one: 17.50 becomes 18, and
    // 18.50 becomes 18 as well.
    if (fracao > 50 || (fracao == 50 && inteiro % 2 != 0)) ++inteiro;
    return Currency::fromUnits(static_cast<std::int64_t>(inteiro));
}

// Maps a document model to the species its posting carries, for example "55" to "NFE". A blank or
// unlisted model falls back to "NF".
QString EspecieDoModelo(const QString& modelo)
{
    static const QHash<QString, QString> especies{
        {"01", "NF"}, {"02", "D"}, {"06", "NEE"}, {"07", "NF"}, {"08", "CTR"},
        {"09", "CTA"}, {"10", "CA"}, {"13", "BPR"}, {"55", "NFE"}, {"57", "CTE"}};
    return especies.value(modelo.trimmed(), QStringLiteral("NF"));
}

// The values of one document record as the run keeps them.
struct Registro {
    QString tipo;
    QString documento, uf, modelo, especie, serie, numero, cfop, situacao;
    QDate data;
    // The tax kind that impostoDe resolves to the regime's tax id. Executa sets it by record type:
    // "02" for 50 and 70, "03" for 51 and "00" for 53.
    QString kindImposto;
    ValoresLinha valores;
};

// Working state of a single run: the postings gathered so far and the lookups already made, so
// that many records of the same person, state or tax don't repeat a query. Executa creates it
// inside the transaction, and it refers to the SintegraImport that runs.
struct SintegraImport::Impl {
    SintegraImport& run;
    core::ImportPostings postings;
    int criados = 0;
    // Document to person id. The CPF keys have eleven digits, without the three zeros the file
    // puts in front.
    QHash<QString, int> porCgc, porCpf;
    // A stored 0 means that the state was looked up and has no municipality.
    QHash<QString, int> municipioDaUf;
    // -1 until the first "BA" record asks for it; 0 once the lookup has found none.
    int municipioSalvador = -1;
    QHash<QString, int> impostoDoTipo;
    // The id the next new person gets: read once, so that the procedure
    // does not look for the company's highest id at every person.
    int proximaPessoa = 0;

    // A static value shared by the whole process, not by one Impl, so it carries over from one run
    // to the next. MunicipioDaUF sets it and IncluiRepresentante reads it, with 0 meaning that
    // none has been found yet.
    static int& municipioEmVigor()
    {
        static int m = 0;
        return m;
    }

    Impl(SintegraImport& r)
        : run(r), postings(r.fiscal_.database(), r.opcoes_.empresa, r.opcoes_.filial, r.opcoes_.usuario)
    {
    }

    db::Connection& db() { return run.fiscal_.database(); }

    // Loads the company's persons once, before the first document. Rows come by ascending id and a
    // number already present isn't replaced, so when several persons share a CNPJ or CPF the
    // lowest id is used.
    void carregaPessoas()
    {
        for (const db::Row& r : db().selectAll(QStringLiteral("select ID_REPRESENTANTE, RE_CGC, RE_CPF from REPRESENTANTE"
                                                              " where ID_EMPRESA = :E order by ID_REPRESENTANTE"),
                                               {{"E", run.opcoes_.empresa}})) {
            const int id = r.at(0).toInt();
            const QString cgc = r.at(1).toString().trimmed();
            const QString cpf = r.at(2).toString().trimmed();
            if (!cgc.isEmpty() && !porCgc.contains(cgc)) porCgc.insert(cgc, id);
            if (!cpf.isEmpty() && !porCpf.contains(cpf)) porCpf.insert(cpf, id);
        }
    }

    // Puts the municipality for new persons in force and returns nothing. For "BA" it is Salvador,
    // or the state's first by id when Salvador isn't registered; for other states it is the first
    // by id.
    void MunicipioDaUF(const QString& uf)
    {
        int id = 0;
        if (uf == QLatin1String("BA")) {
            if (municipioSalvador < 0) {
                const db::Row r = db().selectOne(
                    QStringLiteral("select first 1 ID_MUNICIPIO from MUNICIPIO where MU_CODIGO_IBGE = :C order by ID_MUNICIPIO"),
                    {{"C", kIbgeSalvador}});
                municipioSalvador = r.isEmpty() ? 0 : r.at(0).toInt();
            }
            id = municipioSalvador;
        }
        if (id == 0) {
            auto it = municipioDaUf.find(uf);
            if (it == municipioDaUf.end()) {
                const db::Row r = db().selectOne(
                    QStringLiteral("select first 1 ID_MUNICIPIO from MUNICIPIO where ID_UF = :U order by ID_MUNICIPIO"),
                    {{"U", uf}});
                it = municipioDaUf.insert(uf, r.isEmpty() ? 0 : r.at(0).toInt());
            }
            id = *it;
        }
        // A state with no municipality leaves the previous value in force, so a person from there
        // gets the one set last.
        if (id != 0) municipioEmVigor() = id;
    }

    // Returns the person's id, or 0 when the company has none with this document. The full number
    // is tried as a CNPJ first, because a CNPJ may itself begin with "000"; after that the text
    // without those zeros is tried as a CPF.
    int LocalizaRepresentante(const QString& documento)
    {
        if (const auto it = porCgc.constFind(documento); it != porCgc.cend()) return *it;
        const QString cpf = documento.startsWith(QLatin1String("000")) ? documento.mid(3) : documento;
        if (const auto it = porCpf.constFind(cpf); it != porCpf.cend()) return *it;
        return 0;
    }

    // Expects LocalizaRepresentante to have returned 0 and MunicipioDaUF to have run for the
    // record. Without a municipality in force it throws, which ends the run.
    int IncluiRepresentante(const QString& documento)
    {
        if (municipioEmVigor() == 0)
            throw std::runtime_error(QStringLiteral("Nenhum município cadastrado para a pessoa de documento %1")
                                         .arg(documento)
                                         .toStdString());
        const bool cpf = documento.startsWith(QLatin1String("000"));
        if (proximaPessoa == 0)
            proximaPessoa = db().selectOne(QStringLiteral("select coalesce(max(ID_REPRESENTANTE), 0) + 1 from REPRESENTANTE"
                                                          " where ID_EMPRESA = :E"),
                                           {{"E", run.opcoes_.empresa}})
                                .at(0)
                                .toInt();
        // A CNPJ no person of the company has is the first of its number.
        const db::Row r = db().executeProcedure(
            QStringLiteral("SP_INSERT_REPRESENTANTE"),
            {{"PID_EMPRESA", run.opcoes_.empresa},
             {"PID_REPRESENTANTE", proximaPessoa},
             {"PID_MUNICIPIO", municipioEmVigor()},
             {"PID_REGIME", run.opcoes_.regime},
             {"PRE_RAZAO_SOCIAL", documento.trimmed()},
             {"PRE_CGC", cpf ? QString() : documento},
             {"PRE_CPF", cpf ? documento.mid(3) : QString()},
             {"PRE_INSCRICAO_ESTADUAL", QString()},
             {"PRE_COMPLEMENTO", QString()},
             {"PRE_CEP", QString()},
             {"PRE_TELEFONE", QString()},
             {"PRE_ENDERECO", QString()},
             {"PRE_BAIRRO", QString()},
             {"PRE_TIPO", "0"},
             {"PID_USUARIO", run.opcoes_.usuario},
             {"PDT_UPDATE", QDateTime::currentDateTime()},
             {"PRE_CONTRIBUINTE", "S"},
             {"PRE_CNPJ_ID", cpf ? 0 : 1}});
        // The id the procedure returns is the one that counts, and the next request continues from
        // it.
        const int id = r.value(QStringLiteral("RID_REPRESENTANTE")).toInt();
        proximaPessoa = id + 1;
        // Stored under the same form of key that LocalizaRepresentante looks up, so the next
        // document of this person finds it and doesn't create a second one.
        if (cpf) porCpf.insert(documento.mid(3), id);
        else porCgc.insert(documento, id);
        ++criados;
        return id;
    }

    // Asks for the id of a tax kind once per run and remembers the answer, a 0 included, which
    // documento treats as no tax.
    int impostoDe(const QString& kind)
    {
        auto it = impostoDoTipo.find(kind);
        if (it == impostoDoTipo.end()) it = impostoDoTipo.insert(kind, run.fiscal_.GetIdImpostoPorTipo(kind));
        return *it;
    }

    // Names the document in messages. The number loses its leading zeros and a blank series shows
    // as "-": "000123" without series gives "nota 123 série - de ...".
    static QString descricao(const Registro& r)
    {
        return QStringLiteral("nota %1 série %2 de %3 (%4)")
            .arg(r.numero.toLongLong())
            .arg(r.serie.isEmpty() ? QStringLiteral("-") : r.serie, r.data.toString(QStringLiteral("dd/MM/yyyy")),
                 r.documento);
    }

    // Takes one record from person to posting line. A tax that isn't found goes to the error list
    // and the method returns normally, so the remaining records are still read and their errors
    // join the same list.
    void documento(Registro& r)
    {
        // Cancelled documents leave before the person is looked up, so none is created for them.
        // The entry is a warning and doesn't hold up the run.
        if (r.situacao == QLatin1String("S")) {
            const QString d = descricao(r);
            run.erros_.AddErro(QStringLiteral("cancelado:") + d, QStringLiteral("Cancelada, não importada: ") + d,
                               exchange::kAdvertencia);
            return;
        }
        MunicipioDaUF(r.uf);
        int pessoa = LocalizaRepresentante(r.documento);
        if (pessoa == 0) pessoa = IncluiRepresentante(r.documento);

        // The first digit of the CFOP decides the side: 1102 is an entry and 5102 an exit. Any
        // other first digit, or an empty CFOP, gives no posting line.
        const QChar digito = r.cfop.isEmpty() ? QChar() : r.cfop.at(0);
        LadoLancamento lado;
        if (digito == QLatin1Char('1') || digito == QLatin1Char('2') || digito == QLatin1Char('3'))
            lado = LadoLancamento::Entrada;
        else if (digito == QLatin1Char('5') || digito == QLatin1Char('6') || digito == QLatin1Char('7'))
            lado = LadoLancamento::Saida;
        else
            return;

        const int imposto = impostoDe(r.kindImposto);
        // Entries and exits have separate tax lists, so the same tax id may be found on one side
        // and missing on the other.
        const auto& lista = lado == LadoLancamento::Entrada ? run.fiscal_.tbImposto_Entrada() : run.fiscal_.tbImposto_Saida();
        // Points into the list held by fiscal_, so it is good only while that list stays
        // unchanged. An id of 0 matches no row.
        const db::Row* linhaImposto = nullptr;
        for (const db::Row& row : lista)
            if (row.value(QStringLiteral("ID_IMPOSTO")).toInt() == imposto && imposto != 0) linhaImposto = &row;
        if (!linhaImposto) {
            run.erros_.AddErro(QString::number(imposto), textoImpostoInexistente(imposto), exchange::kErro);
            return;
        }
        LinhaImportada linha;
        linha.imposto = imposto;
        linha.cfop = core::FormataCFOP(r.cfop);
        linha.valores = r.valores;
        // The flags of the tax row found above decide how the record's values make up the
        // accounting value, so this can't move ahead of the search.
        linha.valorContabil = core::CalculaValorContabil(core::FlagsValorContabil::doImposto(*linhaImposto), r.valores);
        postings.Acumula(lado, pessoa, r.numero.toLongLong(), r.data, r.especie, r.serie, run.opcoes_.tipoPagamento,
                         descricao(r), linha);
    }
};

SintegraImport::SintegraImport(core::TsysDataModules& data, core::TsysDataModules_Fiscal& fiscal,
                               exchange::ErrorList& erros, OpcoesImportacao opcoes)
    : data_(data), fiscal_(fiscal), erros_(erros), opcoes_(std::move(opcoes))
{
}

// Reports failures through the result and not by throwing: std::exception and its descendants end
// as Falhou with a message. lancamentos and pessoas are filled in after a successful commit.
RetornoImportacao SintegraImport::Executa(const QString& arquivo)
{
    RetornoImportacao ret;
    if (arquivo.trimmed().isEmpty()) {
        ret.resultado = ResultadoImportacao::SemArquivo;
        ret.mensagem = textoSemArquivo();
        return ret;
    }
    db::Connection& db = fiscal_.database();
    try {
        // Both rights are needed because one file can hold entries and exits, and which ones isn't
        // known before it is read.
        if (!(core::GetAccess(data_, opcoes_.usuario, kAcessoEntrada) & core::kRightInsert) ||
            !(core::GetAccess(data_, opcoes_.usuario, kAcessoSaida) & core::kRightInsert)) {
            ret.resultado = ResultadoImportacao::SemDireito;
            ret.mensagem = QStringLiteral("O usuário não tem o direito de incluir lançamentos de entrada e de saída: "
                                          "a importação do Sintegra precisa dos dois.");
            return ret;
        }
        TLoadSintegra arquivoSintegra;
        // Loaded ahead of the validation, so an unreadable file ends here with SintegraFileError.
        // validaArquivo returns no message for such a file and relies on this order.
        arquivoSintegra.CarregaArquivo(arquivo);
        const QStringList invalidos = validaArquivo(arquivo);
        if (!invalidos.isEmpty()) {
            for (const QString& e : invalidos) erros_.AddErro(e, e, exchange::kErro);
            ret.resultado = ResultadoImportacao::ComErros;
            return ret;
        }

        // A file of another branch goes in only after a Yes.
        for (const auto& r10 : arquivoSintegra.Lista10()) {
            // The branch's registration data is asked for as of the reference month, or as of
            // today when none was given.
            const QDate dia = opcoes_.referencia.isValid() ? opcoes_.referencia : QDate::currentDate();
            const QString cgc = soDigitos(
                fiscal_.GetValueFilial(opcoes_.empresa, opcoes_.filial, false, db::Value(), "FL_CGC", dia).toString());
            const QString ie = soDigitos(fiscal_.GetValueFilial(opcoes_.empresa, opcoes_.filial, false, db::Value(),
                                                                "FL_INSCRICAOESTADUAL", dia)
                                             .toString());
            const QString cgcArquivo = soDigitos(r10->CNPJ());
            const QString ieArquivo = soDigitos(r10->InscricaoEstadual());
            // Compared as numbers, so leading zeros make no difference. A branch without a CNPJ
            // isn't compared; the state registration is compared only when both sides have digits,
            // so an "ISENTO" raises no question.
            const bool outroCgc = !cgc.isEmpty() && cgc.toLongLong() != cgcArquivo.toLongLong();
            const bool outraIe = !ie.isEmpty() && !ieArquivo.isEmpty() && ie.toLongLong() != ieArquivo.toLongLong();
            if (outroCgc || outraIe) {
                const QString pergunta =
                    QStringLiteral("O arquivo é do estabelecimento de CNPJ %1 e inscrição estadual %2, e a filial "
                                   "atual tem CNPJ %3 e inscrição estadual %4. Deseja importá-lo nesta filial?")
                        .arg(cgcArquivo, ieArquivo, cgc, ie);
                // Without a callback the answer counts as No. The question comes before the
                // transaction opens, so none is held while the user decides.
                if (!confirma || !confirma(pergunta)) {
                    ret.resultado = ResultadoImportacao::Cancelada;
                    return ret;
                }
            }
            // The first 10 record alone identifies the establishment.
            break;
        }

        db::ScopedTransaction tx(db);
        Impl run(*this);
        run.carregaPessoas();
        // Counts the records that call avanca. The 60A and 61 records are read below but take no
        // part in the progress.
        const int total = static_cast<int>(arquivoSintegra.Lista50().size() + arquivoSintegra.Lista51().size() +
                                           arquivoSintegra.Lista53().size() + arquivoSintegra.Lista70().size());
        int feitos = 0;
        auto avanca = [&] {
            ++feitos;
            // Reports in steps of a hundred to keep the cost of repainting low, and once at the
            // end so that the bar fills up. A file without these records reports nothing.
            if (progresso && (feitos % 100 == 0 || feitos == total)) progresso(feitos, total);
        };

        for (const auto& r10 : arquivoSintegra.Lista10()) {
            // The two dates are read for their conversion alone. The state of the file's own
            // establishment then puts a municipality in force, which serves the first documents
            // whose state has none.
            r10->DataInicial();
            r10->DataFinal();
            run.MunicipioDaUF(r10->UF());
        }
        for (const auto& r : arquivoSintegra.Lista50()) {
            Registro d{"50", r->CNPJ(), r->UF(), r->Modelo(), EspecieDoModelo(r->Modelo()), r->Serie(), r->Numero(),
                       r->CFOP(), r->Situacao(), r->DataEmissao(), "02", {}};
            d.valores.base = valor(r->BaseICMS(), "BaseICMS");
            d.valores.aliquota = valor(r->Aliquota(), "Aliquota");
            d.valores.imposto = valor(r->ValorICMS(), "ValorICMS");
            d.valores.isentas = valor(r->IsentaNaoTributada(), "IsentaNaoTributada");
            d.valores.outras = valor(r->Outras(), "Outras");
            d.valores.totalIcms = d.valores.imposto;
            run.documento(d);
            avanca();
        }
        for (const auto& r : arquivoSintegra.Lista51()) {
            // This record is given no model, so the species is fixed as "NF". Base and rate stay
            // at their defaults, and the IPI amount is both the line's tax and the posting's IPI
            // total.
            Registro d{"51", r->CNPJ(), r->UF(), {}, "NF", r->Serie(), r->Numero(),
                       r->CFOP(), r->Campo("Situacao"), r->DataEmissao(), "03", {}};
            d.valores.imposto = valor(r->ValorIPI(), "ValorIPI");
            d.valores.isentas = valor(r->IsentaNaoTributadaIPI(), "IsentaNaoTributadaIPI");
            d.valores.outras = valor(r->OutrasIPI(), "OutrasIPI");
            d.valores.totalIpi = d.valores.imposto;
            run.documento(d);
            avanca();
        }
        for (const auto& r : arquivoSintegra.Lista53()) {
            Registro d{"53", r->CNPJ(), r->UF(), r->Modelo(), EspecieDoModelo(r->Modelo()), r->Serie(), r->Numero(),
                       r->CFOP(), r->Campo("Situacao"), r->DataEmissao(), "00", {}};
            d.valores.base = valor(r->BaseICMSST(), "BaseICMSST");
            d.valores.imposto = valor(r->ICMSRetido(), "ICMSRetido");
            // The accessory expenses go in as the line's "outras" amount, and no rate is set.
            d.valores.outras = valor(r->DespesasAcessorias(), "DespesasAcessorias");
            // The ICMS withheld by substitution is the posting's substitution
            // total; the line holds no own ICMS.
            d.valores.totalSubst = d.valores.imposto;
            run.documento(d);
            avanca();
        }
        // Converted for their dates and amounts only: a bad one stops the run.
        for (const auto& r : arquivoSintegra.Lista60A()) {
            r->DataEmissao();
            valor(r->ValorAcumulado(), "ValorAcumulado");
        }
        for (const auto& r : arquivoSintegra.Lista61()) {
            r->DataEmissao();
            valor(r->IsentaNaoTributada(), "IsentaNaoTributada");
            valor(r->Outras(), "Outras");
        }
        for (const auto& r : arquivoSintegra.Lista70()) {
            Registro d{"70", r->CNPJ(), r->UF(), r->Modelo(), EspecieDoModelo(r->Modelo()), r->Serie(), r->Numero(),
                       r->CFOP(), r->Campo("Situacao"), r->DataEmissao(), "02", {}};
            d.valores.base = valor(r->BaseICMS(), "BaseICMS");
            d.valores.imposto = valor(r->ValorICMS(), "ValorICMS");
            // The rate is worked out from base and tax, so both must be set before this call.
            d.valores.aliquota = AliquotaRegistro70(d.valores.base, d.valores.imposto);
            d.valores.isentas = valor(r->IsentaNaoTributada(), "IsentaNaoTributada");
            d.valores.outras = valor(r->Outras(), "Outras");
            d.valores.totalIcms = d.valores.imposto;
            run.documento(d);
            avanca();
        }

        // The gathered postings are checked only when no record was refused, since a refused
        // record leaves them incomplete. Its messages go to the same list, so the count is tested
        // again right after.
        if (erros_.QtdeErros() == 0)
            for (const QString& e : run.postings.Verifica()) erros_.AddErro(e, e, exchange::kErro);
        if (erros_.QtdeErros() != 0) {
            ret.resultado = ResultadoImportacao::ComErros;
            return ret;  // the scope rolls back
        }
        // Grava comes after all checks and before the commit, so if it throws, the persons
        // inserted during the run are undone with it.
        run.postings.Grava(fiscal_);
        tx.commit();
        ret.resultado = ResultadoImportacao::Concluida;
        ret.mensagem = textoConcluida();
        ret.lancamentos = run.postings.quantidade();
        ret.pessoas = run.criados;
        return ret;
    } catch (const SintegraFileError& e) {
        // The specific types come before std::exception because their message() gives the text as
        // a QString, without the way through what().
        ret.mensagem = prefixoFalha() + e.message();
    } catch (const SintegraRecordError& e) {
        ret.mensagem = prefixoFalha() + e.message();
    } catch (const db::Error& e) {
        ret.mensagem = prefixoFalha() + e.message();
    } catch (const std::exception& e) {
        // Bad amounts from valor and the missing municipality of IncluiRepresentante arrive here.
        // Their texts were stored with toStdString, which is UTF-8, and fromStdString reads them
        // back the same way.
        ret.mensagem = prefixoFalha() + QString::fromStdString(e.what());
    }
    // The run's scope rolled back what it had written.
    ret.resultado = ResultadoImportacao::Falhou;
    return ret;
}

}  // namespace fiscal::sintegra
