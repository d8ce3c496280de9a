/*
 * Reads a company, its accountant and the period's summed entry taxes from the database and turns
 * them into a DeSTDA text file. Gerar drives the work: it opens one read-only transaction and
 * lends it to the readers through transaction_, checks the list choices, then fills and writes
 * blocks 0, G and 9 in that order. The readers of TGeradorUrsik go through Lendo, so they also
 * work alone, in a transaction of their own. ListasUrsik bounds the choices, and membro turns a
 * chosen position into an enum member.
 */
#include "ursik_gerador.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace fiscal::destda {

// ---------------------------------------------------------------------------
// Connection

std::vector<std::pair<int, QString>> EmpresasUrsik(db::Connection& connection)
{
    db::Transaction t(connection, db::TransactionOptions{true});
    t.start();
    db::Query q(t, QStringLiteral(" select id_empresa, em_fantasia, em_nomerazao from empresa order by em_nomerazao "));
    std::vector<std::pair<int, QString>> result;
    // Id and name are copied into the result, so nothing depends on the rows after the commit. The
    // names are in upper case because SQL folds the unquoted columns of the select.
    for (const db::Row& row : q.all())
        result.emplace_back(row.value(QStringLiteral("ID_EMPRESA")).toInt(),
                            row.value(QStringLiteral("EM_NOMERAZAO")).toString());
    t.commit();
    return result;
}

// ---------------------------------------------------------------------------
// Indicator lists

namespace {

QStringList simNao()
{
    // Sim is position 0, and posicoes starts filled with zeros, so a position left unset counts as
    // Sim.
    return {QStringLiteral("0 - Sim"), QStringLiteral("1 - Não")};
}

}  // namespace

const std::array<TListaIndicador, luQuantidade>& ListasUrsik()
{
    // Built once, at the first call, and indexed by TListaUrsik, so the entries must keep the
    // order of that enum: cbIND_EC stands between cbPRF_LMC and cbPRF_RV because luIND_EC does. An
    // entry left out would still compile, shift the later lists and leave an empty one at the end.
    // The items of a list must likewise keep the order of their enum's members, since only the
    // position is used and the number in the text is never parsed.
    static const std::array<TListaIndicador, luQuantidade> listas{{
        {"cbIND_ED", QStringLiteral("Indicador de Entrada de Dados"),
         {QStringLiteral("0 - Digitação de Dados"), QStringLiteral("1 - Importação de arquivo-texto"),
          QStringLiteral("2 - Adição de documentos/arquivo-texto"), QStringLiteral("3 - Exportação de arquivo-texto")},
         pgRegistro030},
        {"cbIND_ARQ", QStringLiteral("Indicador documento contido"),
         {QStringLiteral("7 - Guias de Informações econômicas")}, pgRegistro030},
        {"cbPRF_ISS", QStringLiteral("Indicador de exigibilidade do ISS"),
         {QStringLiteral("0 - Sim, no modo simplificado"), QStringLiteral("2 - Sim, no modo integral de escrituração"),
          QStringLiteral("9 - Não obrigado a escriturar")},
         pgRegistro030},
        {"cbPRF_ICMS", QStringLiteral("Indicador de exigibilidade do ICMS"),
         {QStringLiteral("0 - Sim, no modo simplificado de escrituração"),
          QStringLiteral("1 - Sim, no modo intermediário de escrituração"),
          QStringLiteral("2 - Sim, no modo integral de escrituração"), QStringLiteral("9 - Não obrigado a escriturar")},
         pgRegistro030},
        {"cbPRF_RIDF", QStringLiteral("Indicador de exigibilidade do Reg. Imp."), simNao(), pgRegistro030},
        {"cbPRF_RUDF", QStringLiteral("Indicador de exigibilidade do Reg. Utilização."), simNao(), pgRegistro030},
        {"cbPRF_LMC", QStringLiteral("Indicador de exigibilidade do Livro"), simNao(), pgRegistro030},
        {"cbIND_EC", QStringLiteral("Indicador de apresentação da esct. contabil "),
         {QStringLiteral("0 - Completa registrada em arquivo digital."),
          QStringLiteral("1 - Completa resgistrada em papel, microfilme, fichas, etc."),
          QStringLiteral("2 - Simplificada registrada em arquivo digital."),
          QStringLiteral("3 - Simplificada resgistrada papel, microfilme, fichas, etc."),
          QStringLiteral("4 - Livro Caixa resgistrado em arquivo digital."),
          QStringLiteral("5 - Livro Caixa resgistrado em papel, microfilme, etc."),
          QStringLiteral("9 - Não obrigado a escirturar.")},
         pgRegistro030},
        {"cbPRF_RV", QStringLiteral("Indicador exigibilidade Reg. Veículos"), simNao(), pgRegistro030},
        {"cbPRF_RI", QStringLiteral("Indicador de exigibilidade anual Reg. Invent."), simNao(), pgRegistro030},
        {"cbIND_ISS", QStringLiteral("Indicador de operações sujeitas ao ISS"), simNao(), pgRegistro030},
        {"cbIND_RT", QStringLiteral("Indicador de operações sujeitas à rent. ISS"), simNao(), pgRegistro030},
        {"cbIND_ICMS", QStringLiteral("Indicador de operações sujeitas ICMS"), simNao(), pgRegistro030},
        {"cbIND_ST", QStringLiteral("Indicador de op. sujeitas à Sub. Trib. ICMS"), simNao(), pgRegistro030},
        {"cbIND_AT", QStringLiteral("Indicador de op. sujeitas à Ant. Trib. ICMS"), simNao(), pgRegistro030},
        {"cbIND_IPI", QStringLiteral("Indicador de op. sujeitas a IPI"), simNao(), pgRegistro030},
        {"cbIND_RI", QStringLiteral("Indicador de apresentação avulsa"), simNao(), pgRegistro030},
        {"cbIND_DADG", QStringLiteral("Indicador de contéudo G001"),
         {QStringLiteral("0 - Documento com contéudo"), QStringLiteral("1 - Documento sem contéudo")}, pgRegistroG},
        {"cbIND_GEF", QStringLiteral("Indicador de contéudo G020"),
         {QStringLiteral("0 - Guia com Informação de operações do INSS"),
          QStringLiteral("1 - Guia com Informação de operações do ICMS"),
          QStringLiteral("2 - Guia com infomrções de operações do Simples Nacional"),
          QStringLiteral("8 - Resultado do recálculo do valor Adicionado em operações do ICMS"),
          QStringLiteral("9 - Guai sem dados informados")},
         pgRegistroG},
        {"cbIND_DAD9", QStringLiteral("Indicador de contéudo"),
         {QStringLiteral("0 - Arquivo com conteúdo"), QStringLiteral("1 - Arquivo sem conteúdo")}, pgRegistro900},
    }};
    return listas;
}

QStringList PaginasUrsik()
{
    // Same order as TPaginaUrsik, so a list's pagina is the index of its title: pgRegistroG is 1,
    // "Registro G".
    return {QStringLiteral("Registro 030"), QStringLiteral("Registro G"), QStringLiteral("Registro 900")};
}

// ---------------------------------------------------------------------------
// Readers

TGeradorUrsik::TGeradorUrsik(db::Connection& connection) : connection_(connection) {}

// Runs the reads in the generation's transaction, or in a read-only one of
// their own when called alone.
template <typename F>
auto TGeradorUrsik::Lendo(F f)
{
    // Stays empty when Gerar has lent its transaction; otherwise it holds the one opened here, and
    // t points into it, so it must outlive the call to f. A lent transaction is neither started
    // nor committed here: that is left to Gerar, which still has reads to make in it.
    std::optional<db::Transaction> own;
    db::Transaction* t = transaction_;
    if (!t) {
        own.emplace(connection_, db::TransactionOptions{true});
        own->start();
        t = &*own;
    }
    // f must return a value that stands without the transaction, as the commit comes before the
    // return. If f throws, the commit is skipped and the exception goes on to the caller.
    auto result = f(*t);
    if (own) own->commit();
    return result;
}

namespace {

void linha(NameValueLines& lines, const char* name, const db::Row& row, const char* column)
{
    // Renames a result column to the key that Gerar looks up, so a key changed in a reader must
    // change in Gerar too.
    lines.append(QLatin1String(name), row.value(QLatin1String(column)).toString());
}

}  // namespace

NameValueLines TGeradorUrsik::getDadosEmpresa(int idEmpresa, const QDate& exercicio)
{
    return Lendo([&](db::Transaction& t) {
        db::Query q(t, QStringLiteral("select * from SP_LOCATE_FILIAL_DADOS(:ID_Empresa, :Exercicio)"));
        q.bind(QStringLiteral("ID_Empresa"), idEmpresa).bind(QStringLiteral("Exercicio"), exercicio);
        // Only the first row counts. Without a row the lines stay empty, which Gerar takes as a
        // company without valid data; with a row every key is appended, even where the column
        // holds nothing, so the two cases stay apart.
        const db::Row row = q.first();
        NameValueLines lines;
        if (row.isEmpty()) return lines;
        linha(lines, "ID_EMPRESA", row, "RID_EMPRESA");
        linha(lines, "ID_FILIAL", row, "RID_FILIAL");
        linha(lines, "ID_MUNICIPIO", row, "RID_MUNICIPIO");
        linha(lines, "EMPRESA", row, "REM_NOMERAZAO");
        linha(lines, "CNPJ", row, "RFL_CGC");
        linha(lines, "IE", row, "RFL_INSCRICAOESTADUAL");
        linha(lines, "IM", row, "RFL_INSCRICAOMUNICIPAL");
        linha(lines, "ENDERECO", row, "RFL_ENDERECO");
        linha(lines, "COMPLEMENTO", row, "RFL_COMPLEMENTO");
        linha(lines, "BAIRRO", row, "RFL_BAIRRO");
        linha(lines, "CEP", row, "RFL_CEP");
        linha(lines, "FANTASIA", row, "REM_FANTASIA");
        linha(lines, "UF", row, "RID_UF");
        linha(lines, "RESPONSAVEL", row, "RFL_RESPONSAVEL");
        linha(lines, "CONTATO", row, "RFL_CONTATO");
        linha(lines, "TELEFONE", row, "RFL_TEL");
        linha(lines, "FAX", row, "RFL_FAX");
        linha(lines, "CPF_RESPONSAVEL", row, "RFL_RESPONSAVEL_CPF");
        return lines;
    });
}

NameValueLines TGeradorUrsik::getContabilidade()
{
    return Lendo([&](db::Transaction& t) {
        // The first accountant; the order makes the choice the same at
        // every run.
        db::Query q(t, QStringLiteral("select * from contador order by id_contador"));
        const db::Row row = q.first();
        NameValueLines lines;
        // The same convention as in getDadosEmpresa: no lines at all means no accountant, and
        // Gerar refuses.
        if (row.isEmpty()) return lines;
        linha(lines, "ID_CONTADOR", row, "ID_CONTADOR");
        linha(lines, "ID_MUNICIPIO", row, "ID_MUNICIPIO");
        linha(lines, "CONTADOR", row, "CO_NOME");
        linha(lines, "CRC", row, "CO_CRC");
        linha(lines, "CPF", row, "CO_CPF");
        linha(lines, "ENDERECO", row, "CO_ENDERECO");
        linha(lines, "BAIRRO", row, "CO_BAIRRO");
        linha(lines, "COMPLEMENTO", row, "CO_COMPLEMENTO");
        linha(lines, "NUMERO", row, "CO_NUMERO");
        linha(lines, "TELEFONE", row, "CO_TELEFONE");
        linha(lines, "CEP", row, "CO_CEP");
        linha(lines, "CEI", row, "CO_CEI");
        linha(lines, "CNPJ", row, "CO_CNPJ");
        return lines;
    });
}

arDadosImposto TGeradorUrsik::getLancamentos(const QDate& dataInicial, const QDate& dataFinal, int idEmpresa,
                                             int idFilial)
{
    return Lendo([&](db::Transaction& t) {
        // The where clause fixes company and branch, so in effect there is one row for each pair
        // of tax and fiscal code. Items are joined on entry, company and branch together, which
        // keeps out an item that shares only the entry number. Both ends of the period count. Two
        // items of tax 4 and code 2.556 with base values 60.00 and 40.00 come back as one row of
        // 100.00.
        db::Query q(t, QStringLiteral(
                           "select i.id_empresa, i.id_filial, i.id_imposto, i.id_codigo_fiscal, "
                           "sum(i.it_valor_base) as total_imposto "
                           "from lancamento_entrada l "
                           "join item_lancamento_entrada i on i.id_lancamento = l.id_lancamento "
                           "and i.id_empresa = l.id_empresa and i.id_filial = l.id_filial "
                           "where l.id_empresa = :id_empresa and l.id_filial = :id_filial "
                           "and l.la_entrada between :data_inicial and :data_final "
                           "group by i.id_empresa, i.id_filial, i.id_imposto, i.id_codigo_fiscal "
                           "order by i.id_empresa, i.id_filial, i.id_imposto, i.id_codigo_fiscal"));
        q.bind(QStringLiteral("id_empresa"), idEmpresa)
            .bind(QStringLiteral("id_filial"), idFilial)
            .bind(QStringLiteral("data_inicial"), dataInicial)
            .bind(QStringLiteral("data_final"), dataFinal);
        arDadosImposto result;
        for (const db::Row& row : q.all()) {
            TDadosImposto d;
            d.ID_EMPRESA = row.value(QStringLiteral("ID_EMPRESA")).toInt();
            d.ID_FILIAL = row.value(QStringLiteral("ID_FILIAL")).toInt();
            d.ID_IMPOSTO = row.value(QStringLiteral("ID_IMPOSTO")).toInt();
            // Five characters are the length of "2.556", so anything after them, such as padding,
            // is dropped before Gerar compares the code for equality.
            d.ID_CODIGO_FISCAL = row.value(QStringLiteral("ID_CODIGO_FISCAL")).toString().left(5);
            d.TOTAL_IMPOSTO = row.value(QStringLiteral("TOTAL_IMPOSTO")).toCurrency();
            result.push_back(d);
        }
        return result;
    });
}

int TGeradorUrsik::Inteiro(const NameValueLines& lines, const QString& name)
{
    // Blanks around the number are accepted, so " 12 " gives 12. A missing or empty value gives no
    // number, and it throws instead of passing as id 0. Zero and negative numbers do pass; this
    // checks the form only.
    const QString text = lines.value(name).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) throw EUrsikErro(QStringLiteral("\"%1\" não é um número válido para %2.").arg(text, name));
    return value;
}

int TGeradorUrsik::CodigoMunicipio(int idMunicipio)
{
    return Lendo([&](db::Transaction& t) {
        db::Query q(t, QStringLiteral("select mu_codigo_ibge from municipio where id_municipio = :id_municipio"));
        q.bind(QStringLiteral("id_municipio"), idMunicipio);
        const db::Row row = q.first();
        // No row, a null code and a zero code all fall back to the id that was asked for, so the
        // caller gets a number in each case and no error tells it that the code was missing.
        if (row.isEmpty() || row.at(0).isNull() || row.at(0).toInt() == 0) return idMunicipio;
        return row.at(0).toInt();
    });
}

// ---------------------------------------------------------------------------
// Generation

namespace {

// The member at the position chosen in the list.
template <typename E>
E membro(const TPedidoUrsik& pedido, TListaUrsik lista)
{
    const int pos = pedido.posicoes[lista];
    const TListaIndicador& l = ListasUrsik()[lista];
    // The check comes before the cast because a cast from an arbitrary int would yield a value
    // outside the list without complaint. In cbPRF_ISS the item "9 - Não obrigado a escriturar" is
    // at position 2, so 2 passes and becomes the member of ordinal 2, not 9; position 3 or -1
    // throws with the list's label.
    if (pos < 0 || pos >= l.itens.size())
        throw EUrsikErro(QStringLiteral("Escolha um item da lista \"%1\".").arg(l.rotulo.trimmed()));
    return static_cast<E>(pos);
}

}  // namespace

QString TGeradorUrsik::Gerar(const TPedidoUrsik& pedido)
{
    // 1. Fresh registers; a declaration left half-way by an earlier click is
    // dropped.
    cUrsik_.CancelaGeracao();
    // The default id is 0, so a request without a company stops here, before any query.
    if (pedido.idEmpresa <= 0) throw EUrsikErro(QStringLiteral("Selecione a empresa."));

    // 2-3. Everything the file needs from the database, read before the
    // file is touched, in one read-only transaction.
    NameValueLines E, A;
    arDadosImposto totais;
    int munEmpresa = 0, munContador = 0;
    // Taken once, so that the date in the refusal below is the one the query used, even around
    // midnight.
    const QDate hoje = QDate::currentDate();
    {
        db::Transaction t(connection_, db::TransactionOptions{true});
        t.start();
        transaction_ = &t;
        // Clears transaction_ however the block ends, also when a reader throws. Declared after t,
        // it is destroyed before it, so transaction_ never points to a dead transaction; a later
        // call of a reader alone then opens its own.
        struct Fim {
            db::Transaction*& p;
            ~Fim() { p = nullptr; }
        } fim{transaction_};

        E = getDadosEmpresa(pedido.idEmpresa, hoje);
        if (E.lines().isEmpty())
            throw EUrsikErro(QStringLiteral("A empresa selecionada não possui estabelecimento com dados válidos em %1.")
                                 .arg(hoje.toString(QStringLiteral("dd/MM/yyyy"))));
        A = getContabilidade();
        if (A.lines().isEmpty()) throw EUrsikErro(QStringLiteral("Nenhum contador cadastrado."));
        // The ids come from the lines just read, because the branch is not part of the request:
        // the procedure's row decides it. An id that is not a number throws here, while the file
        // is still untouched.
        totais = getLancamentos(pedido.dataInicial, pedido.dataFinal, Inteiro(E, QStringLiteral("ID_EMPRESA")),
                                Inteiro(E, QStringLiteral("ID_FILIAL")));
        munEmpresa = CodigoMunicipio(Inteiro(E, QStringLiteral("ID_MUNICIPIO")));
        munContador = CodigoMunicipio(Inteiro(A, QStringLiteral("ID_MUNICIPIO")));
        // Everything needed has been copied into E, A, totais and the two codes, so the
        // transaction does not stay open while the file is written.
        t.commit();
    }

    // The choices of the lists, checked before the file is begun.
    const auto IND_ED = membro<TFisIndEntrada>(pedido, luIND_ED);
    const auto PRF_ISS = membro<TFisIndExigISS>(pedido, luPRF_ISS);
    const auto PRF_ICMS = membro<TFisIndExigICMS>(pedido, luPRF_ICMS);
    const auto PRF_RIDF = membro<TFisSimNao>(pedido, luPRF_RIDF);
    const auto PRF_RUDF = membro<TFisSimNao>(pedido, luPRF_RUDF);
    const auto PRF_LMC = membro<TFisSimNao>(pedido, luPRF_LMC);
    const auto PRF_RV = membro<TFisSimNao>(pedido, luPRF_RV);
    const auto PRF_RI = membro<TFisSimNao>(pedido, luPRF_RI);
    const auto IND_EC = membro<TFisIndApresEC>(pedido, luIND_EC);
    const auto IND_ISS = membro<TFisSimNao>(pedido, luIND_ISS);
    const auto IND_RT = membro<TFisSimNao>(pedido, luIND_RT);
    const auto IND_ICMS = membro<TFisSimNao>(pedido, luIND_ICMS);
    const auto IND_ST = membro<TFisSimNao>(pedido, luIND_ST);
    const auto IND_AT = membro<TFisSimNao>(pedido, luIND_AT);
    const auto IND_IPI = membro<TFisSimNao>(pedido, luIND_IPI);
    const auto IND_RI = membro<TFisSimNao>(pedido, luIND_RI);
    const auto IND_DADG = membro<TFisIndMov>(pedido, luIND_DADG);
    const auto IND_GEF = membro<TFisIndContGuias>(pedido, luIND_GEF);
    const auto IND_DAD9 = membro<TFisIndMov>(pedido, luIND_DAD9);

    try {
        // 4. The period and the file, in the program's folder unless the
        // name holds a folder of its own.
        cUrsik_.SetDT_INI(pedido.dataInicial);
        cUrsik_.SetDT_FIN(pedido.dataFinal);
        // filePath joins a relative name to the folder and leaves an absolute one alone: with the
        // folder /opt/ursik, "SpedUrsik" gives /opt/ursik/SpedUrsik.txt and "/tmp/jan" gives
        // /tmp/jan.txt. The extension is added here, so the request must come without it.
        cUrsik_.SetArquivo(QDir(pedido.pasta).filePath(pedido.nomeArquivo + QStringLiteral(".txt")));

        // 5. The new declaration is written beside the previous one, which
        // stays until this one is whole.
        cUrsik_.IniciaGeracao();

        // 6. Block 0.
        TBloco_0& b0 = cUrsik_.Bloco_0();
        TRegistro0000& r0000 = *b0.Registro0000New();
        r0000.NOME_EMPR = E[QStringLiteral("EMPRESA")];
        r0000.CNPJ = E[QStringLiteral("CNPJ")];
        r0000.UF = E[QStringLiteral("UF")];
        r0000.IE = E[QStringLiteral("IE")];
        r0000.IM = E[QStringLiteral("IM")];
        r0000.FANTASIA = E[QStringLiteral("FANTASIA")];
        r0000.COD_MUN = munEmpresa;
        r0000.PAIS = QStringLiteral("BRASIL");
        // The company is identified by its CNPJ; the CPF that was read belongs to the person
        // responsible and goes into record 0005. The other cleared fields have no counterpart in
        // the lines of getDadosEmpresa.
        r0000.CPF.clear();
        r0000.VAZIO1.clear();
        r0000.SUFRAMA.clear();
        r0000.NIRE.clear();
        r0000.VAZIO2.clear();

        b0.Registro0001New()->IND_MOV = imComDados;
        TRegistro0002& r0002 = *b0.Registro0002New();
        r0002.UF = E[QStringLiteral("UF")];
        // The company's own state and registration, the same pair as in record 0000.
        r0002.IE_ST = E[QStringLiteral("IE")];

        TRegistro0005& r0005 = *b0.Registro0005New();
        r0005.NOME_RESP = E[QStringLiteral("RESPONSAVEL")];
        r0005.CPF_RESP = E[QStringLiteral("CPF_RESPONSAVEL")];
        r0005.CEP = E[QStringLiteral("CEP")];
        r0005.ENDR = E[QStringLiteral("ENDERECO")];
        r0005.COMPL = E[QStringLiteral("COMPLEMENTO")];
        r0005.BAIRRO = E[QStringLiteral("BAIRRO")];
        r0005.FONE = E[QStringLiteral("TELEFONE")];
        r0005.FAX = E[QStringLiteral("FAX")];
        r0005.EMAIL.clear();
        r0005.CEP_CP.clear();

        TRegistro0030& r0030 = *b0.Registro0030New();
        r0030.IND_ED = IND_ED;
        // Set directly, without membro: the list cbIND_ARQ offers a single item, so there is no
        // choice to carry over.
        r0030.IND_ARQ = dcGuiasInfEconFisc;
        r0030.PRF_ISS = PRF_ISS;
        r0030.PRF_ICMS = PRF_ICMS;
        r0030.PRF_RIDF = PRF_RIDF;
        r0030.PRF_RUDF = PRF_RUDF;
        r0030.PRF_LMC = PRF_LMC;
        r0030.PRF_RV = PRF_RV;
        r0030.PRF_RI = PRF_RI;
        r0030.IND_EC = IND_EC;
        r0030.IND_ISS = IND_ISS;
        r0030.IND_RT = IND_RT;
        r0030.IND_ICMS = IND_ICMS;
        r0030.IND_ST = IND_ST;
        r0030.IND_AT = IND_AT;
        r0030.IND_IPI = IND_IPI;
        r0030.IND_RI = IND_RI;

        TRegistro0100& r0100 = *b0.Registro0100New();
        r0100.NOME = A[QStringLiteral("CONTADOR")];
        r0100.CNPJ = A[QStringLiteral("CNPJ")];
        r0100.CPF = A[QStringLiteral("CPF")];
        r0100.CRC = A[QStringLiteral("CRC")];
        r0100.CEP = A[QStringLiteral("CEP")];
        r0100.ENDR = A[QStringLiteral("ENDERECO")];
        r0100.NUM = A[QStringLiteral("NUMERO")];
        r0100.COMPL = A[QStringLiteral("COMPLEMENTO")];
        r0100.BAIRRO = A[QStringLiteral("BAIRRO")];
        r0100.FONE = A[QStringLiteral("TELEFONE")];
        // The accountant's lines have no state, so this one is the company's; the municipality
        // code below is the accountant's.
        r0100.UF = E[QStringLiteral("UF")];
        r0100.COD_MUN = munContador;

        // 7.
        cUrsik_.WriteBloco_0();

        // 8. Block G.
        TBloco_G& bg = cUrsik_.Bloco_G();
        bg.RegistroG001New()->IND_MOV = IND_DADG;
        TRegistroG020& g020 = *bg.RegistroG020New();
        g020.IND_GEF = IND_GEF;
        g020.DT_INI = pedido.dataInicial;
        g020.DT_FIN = pedido.dataFinal;

        // 9-10. Rate differential (tax 4 with the two codes) and anticipation
        // (tax 19): one G605 a group, G600 their sum, zero included.
        Currency totalDA;
        // Taking the groups (4, "2.551", 50.00), (4, "2.556", 100.00), (6, any code, 40.00) and
        // (19, any code, 30.00), this pass creates three G605 records and leaves totalDA at
        // 180.00. The group of tax 6 is left to the next loop.
        for (const TDadosImposto& d : totais) {
            std::optional<TFisIndSitDifAnt> situacao;
            if (d.ID_IMPOSTO == 4 && d.ID_CODIGO_FISCAL == QLatin1String("2.556"))
                situacao = dfAntEntUsoEConsumo;
            else if (d.ID_IMPOSTO == 4 && d.ID_CODIGO_FISCAL == QLatin1String("2.551"))
                situacao = dfAntEntAtivoPermanente;
            else if (d.ID_IMPOSTO == 19)
                situacao = dfAntEntEncerrSemCobICMS;
            // An empty situacao marks a group outside this block, such as tax 4 with another
            // fiscal code. It must be skipped before RegistroG605New, which would otherwise add a
            // record without a situation, and before the sum.
            if (!situacao) continue;
            TRegistroG605& g605 = *bg.RegistroG605New();
            g605.IND_SIT = *situacao;
            g605.VL_TOT_DA_ANTC = sped::TFisVariant(d.TOTAL_IMPOSTO);
            totalDA += d.TOTAL_IMPOSTO;
        }
        bg.RegistroG600New()->VL_TOT_DA = sped::TFisVariant(totalDA);

        // 11. Substitution (tax 6): one G620 a group.
        for (const TDadosImposto& d : totais) {
            // Tax 6 counts whatever its fiscal code, so two codes give two G620 records. These
            // amounts stay out of totalDA, which G600 has already taken.
            if (d.ID_IMPOSTO != 6) continue;
            TRegistroG620& g620 = *bg.RegistroG620New();
            g620.IND_OPER = tpEntradaAquisicao;
            g620.IND_EMIT = edTerceiros;
            g620.VL_TOT_ST_COMB = d.TOTAL_IMPOSTO;
        }

        // 12-13. G610 stays as created.
        cUrsik_.WriteBloco_G(true);

        // 14. Block 9; the declaration takes the previous one's place.
        cUrsik_.Bloco_9().Registro9001New()->IND_MOV = IND_DAD9;
        // Still inside the try, so a failure while closing the file is cancelled like one in the
        // earlier blocks.
        cUrsik_.WriteBloco_9();
    } catch (...) {
        // Catches every type, since the writer and the strings may throw other things than
        // EUrsikErro. The bare throw passes on the original exception with its type, so the caller
        // still gets the message meant for the user.
        cUrsik_.CancelaGeracao();
        throw;
    }
    // Built from the writer's own folder and name, not from the request; cleanPath removes doubled
    // separators and "." or ".." parts where the two are joined.
    return QDir::cleanPath(cUrsik_.Path() + cUrsik_.Arquivo());
}

}  // namespace fiscal::destda
