/*
 * Turns the counterpart of a note into a party id in the target database. CadastraRepresentante
 * drives the work: it resolves the municipality through Municipios, looks the party up by its
 * number, and for an unknown one fills a record, checks it, takes the company's hold and inserts
 * it. Municipios and RepresentantesFiscal each remember what they found or wrote, with a list of
 * the keys added since the last confirmar() or descartar(). The caller ends each note with one of
 * these two on both objects, matching what it did in the database, or remembered ids would point
 * to rows that are gone. A party that is refused leaves id 0 and puts the same block in the log
 * and in the error list.
 */
#include "representantes.h"

#include "text/documento_fiscal.h"

#include "nfse/nfse_estados.h"

#include <QDateTime>

#include <limits>

namespace fiscal::trindle {

namespace {

// The time is midnight of the date the run was given, not the clock's, so the rows a run inserts
// carry the same DT_UPDATE.
QDateTime carimbo(const QDate& hoje) { return hoje.startOfDay(); }

// An engine message on one line of the log.
QString umaLinha(QString texto)
{
    // A CR LF pair becomes two spaces, which simplified() folds into one: "a\r\nb" ends as "a b".
    texto.replace(u'\r', u' ');
    texto.replace(u'\n', u' ');
    return texto.simplified();
}

// A party's values in a block: the missing-municipality block shows the
// trade name too, and spells the municipality's label with its accent.
void camposParte(BlocoLog& b, const nfse::TDadosParte& p, bool fantasia, const QString& rotuloMunicipio)
{
    b.campo(QStringLiteral("CNPJ"), p.CPF_CNPJ).campo(QStringLiteral("Razão Social"), p.RazaoSocial);
    if (fantasia) b.campo(QStringLiteral("Fantasia"), p.Fantasia);
    b.campo(QStringLiteral("Inscrição Municipal"), p.InscricaoMunicipal)
        .campo(QStringLiteral("Inscrição Estadual"), p.InscricaoEstadual)
        .campo(QStringLiteral("Endereco"), p.Endereco)
        .campo(QStringLiteral("Complemento"), p.Compelmento)
        .campo(QStringLiteral("Telefone"), p.Telefone)
        .campo(QStringLiteral("E-mail"), p.Email)
        .campo(QStringLiteral("Numero"), p.Numero)
        .campo(QStringLiteral("Bairro"), p.Bairro)
        .campo(QStringLiteral("CEP"), p.CEP)
        .campo(QStringLiteral("Municipio_ID"), p.Municipio_ID)
        .campo(rotuloMunicipio, p.Municipio)
        .campo(QStringLiteral("UF"), p.UF);
}

// The column's capacity.
QString caber(const QString& texto, int n) { return nfse::cortarCaracteres(texto, n); }

}  // namespace

QStringList getEstados()
{
    QStringList linhas;
    // The abbreviation fills %1 and the number %2, so the order of the two arg() calls matters.
    for (const nfse::Estado& e : nfse::estados())
        linhas << QStringLiteral("%1=%2").arg(QLatin1String(e.sigla)).arg(e.codigo);
    return linhas;
}

int codigoIbgeUf(const QString& uf) { return nfse::codigoEstado(uf); }

// The result points into the note itself: it is valid only as long as the note is, and callers
// must test it for null.
const nfse::TDadosParte* contraparte(const nfse::TNFSe& nota, TTipoImportacao tipo)
{
    switch (tipo) {
    case TTipoImportacao::tpTomadorServico:
        return &nota.PrestadorServico;
    case TTipoImportacao::tpPrestadorServico:
    case TTipoImportacao::tpNotasSaida:
        return &nota.TomadorServico;
    default:
        return nullptr;
    }
}

// ---- Municipalities ----------------------------------------------------------

namespace {

// The fiscal database inserts a municipality through its procedure; the
// Brovik database has none, and takes the row as it is.
QString comandoInserirMunicipio(db::Connection& c)
{
    // Both commands use the same six parameter names, so SetMunicipio binds them without knowing
    // which one was chosen. The choice is made once, when Municipios is built.
    if (c.procedureExists(QStringLiteral("SP_INSERT_MUNICIPIO")))
        return QStringLiteral("execute procedure sp_insert_municipio(:id, :uf, :descricao, :dtUpd, :usr, :codIbge)");
    return QStringLiteral("insert into municipio (ID_MUNICIPIO, ID_UF, MU_DESCRICAO, DT_UPDATE, ID_USUARIO, "
                          "MU_CODIGO_IBGE) values (:id, :uf, :descricao, :dtUpd, :usr, :codIbge)");
}

}  // namespace

// The left join in ibge_ tells two cases apart: no row means that the IBGE table does not know the
// code in that state, while a row with a null first column means a known code that no MUNICIPIO
// row carries yet. Where several rows match, the ordering by id makes the lowest one win each
// time.
Municipios::Municipios(db::Transaction& transacao, QDate hoje)
    : transacao_(transacao),
      hoje_(hoje),
      ibge_(transacao, QStringLiteral("select m.id_municipio, ib.id_municipio as ibge_municipio_id, ib.municipio "
                                      "from ibge ib left join municipio m on ib.id_municipio = m.mu_codigo_ibge "
                                      "where ib.id_uf = :p_id_uf and ib.id_municipio = :p_id_municipio "
                                      "order by m.id_municipio")),
      porNome_(transacao, QStringLiteral("select id_municipio from municipio where mu_descricao = :p_nome "
                                         "and (id_uf = :p_uf or id_uf is null) order by id_municipio")),
      vincular_(transacao, QStringLiteral("update municipio set mu_codigo_ibge = :p_ibge where id_municipio = :p_id_municipio")),
      idOcupado_(transacao, QStringLiteral("select id_municipio from municipio where id_municipio = :p_id_municipio")),
      maiorId_(transacao, QStringLiteral("select max(id_municipio) from municipio")),
      inserir_(transacao, comandoInserirMunicipio(transacao.connection()))
{
}

Municipios::Resultado Municipios::getMunicipio(int codigo, const QString& nome, const QString& uf)
{
    const int codigoUf = codigoIbgeUf(uf);
    // State and code share one key: state 29 and code 2927408 give 2902927408. That is beyond a
    // 32-bit int, hence the widening before the multiplication. Codes must stay below 100000000
    // for keys of two states not to meet. The name is not part of the key, so the name on the
    // first note decides for the later ones.
    const qint64 chave = qint64(codigoUf) * 100000000 + codigo;
    if (const auto it = cache_.constFind(chave); it != cache_.constEnd()) return *it;

    Resultado r;
    r.municipio.UF = uf;
    ibge_.clearParams();
    ibge_.bind(QStringLiteral("p_id_uf"), codigoUf).bind(QStringLiteral("p_id_municipio"), codigo);
    const db::Row linha = ibge_.first();
    // With no row the result keeps id 0 and is remembered like the others, so the same unknown
    // code does not query the table again.
    if (!linha.isEmpty()) {
        const QString nomeIbge = linha.value(QStringLiteral("MUNICIPIO")).toString();
        r.municipio.Municipio = nomeIbge;
        // Column 0 is the MUNICIPIO id from the outer side of the join, null when no row is linked
        // to the code.
        if (!linha.at(0).isNull()) {
            r.municipio.Municipio_ID = linha.at(0).toInt();
        } else if (const int porNome = getMunicipioBaseTarvel(nome, uf); porNome > 0) {
            // Writing the code into the row found by name makes the join find it directly from now
            // on, in later runs too once the transaction is committed.
            vincular_.clearParams();
            vincular_.bind(QStringLiteral("p_ibge"), codigo).bind(QStringLiteral("p_id_municipio"), porNome);
            vincular_.execute();
            vincular_.close();
            r.municipio.Municipio_ID = porNome;
        } else {
            // The new row takes the IBGE spelling of the name, not the note's. The code is passed
            // twice: as the wanted id, which may change, and as the IBGE code, which is stored as
            // it is.
            const int id = SetMunicipio(kUsuarioTrindle, codigo, nomeIbge, uf, codigo);
            r.municipio.Municipio_ID = id;
            if (id != codigo) r.idSubstituto = id;
        }
    }
    // The next notes find the row as it is now: linked, nothing to tell.
    Resultado guardado = r;
    guardado.idSubstituto = 0;
    cache_.insert(chave, guardado);
    // Only entries made here are listed as pending. An answer from the cache returns earlier, so
    // an entry confirmed by a former note is not dropped when a later note rolls back.
    pendentes_.push_back(chave);
    return r;
}

int Municipios::getMunicipioBaseTarvel(const QString& nome, const QString& uf)
{
    // The name is compared as the note spells it, with no change of case or accents here.
    porNome_.clearParams();
    porNome_.bind(QStringLiteral("p_nome"), nome).bind(QStringLiteral("p_uf"), uf);
    const db::Row linha = porNome_.first();
    return linha.isEmpty() ? 0 : linha.at(0).toInt();
}

int Municipios::SetMunicipio(int usuario, int id, const QString& nome, const QString& uf, int codigoIbge)
{
    idOcupado_.clearParams();
    idOcupado_.bind(QStringLiteral("p_id_municipio"), id);
    // max() cannot be null at this point, since the table holds at least the row just found. With
    // id 2927408 taken and 5300108 the highest, the new row gets 5300109.
    if (!idOcupado_.first().isEmpty()) id = static_cast<int>(maiorId_.first().at(0).toInt64() + 1);
    inserir_.clearParams();
    inserir_.bind(QStringLiteral("id"), id)
        .bind(QStringLiteral("uf"), uf)
        .bind(QStringLiteral("descricao"), caber(nome, 50))
        .bind(QStringLiteral("dtUpd"), carimbo(hoje_))
        .bind(QStringLiteral("usr"), usuario)
        .bind(QStringLiteral("codIbge"), codigoIbge);
    inserir_.execute();
    inserir_.close();
    return id;
}

// The remembered entries stay for the rest of the run; only the list that would let descartar()
// remove them is emptied.
void Municipios::confirmar() { pendentes_.clear(); }

void Municipios::descartar()
{
    // A link or a new row made for the note is undone with it, so its entry must go too. Otherwise
    // the next note would be given the id of a municipality that was rolled back.
    for (qint64 chave : pendentes_) cache_.remove(chave);
    pendentes_.clear();
}

// ---- The fiscal database's parties --------------------------------------------

RepresentantesFiscal::RepresentantesFiscal(db::Transaction& transacao, int empresa, QDate hoje)
    : transacao_(transacao),
      empresa_(empresa),
      hoje_(hoje),
      porCpf_(transacao, QStringLiteral("select id_representante from representante "
                                        "where id_empresa = :p_empresa_id and re_cpf = :p_cpf_cnpj order by id_representante")),
      porCnpj_(transacao, QStringLiteral("select id_representante from representante "
                                         "where id_empresa = :p_empresa_id and re_cgc = :p_cpf_cnpj order by id_representante")),
      // From the highest id seen before: a run that registers many parties
      // reads only the rows added since, not every party of the company
      // again (the engine has no descending index for max()).
      maiorId_(transacao, QStringLiteral("select max(id_representante) from representante where id_empresa = :p_empresa_id "
                                         "and id_representante >= :p_desde")),
      inserir_(transacao,
               QStringLiteral("insert into representante (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, ID_REGIME, "
                              "RE_RAZAO_SOCIAL, RE_CGC, RE_CPF, RE_INSCRICAO_ESTADUAL, RE_ENDERECO, RE_COMPLEMENTO, "
                              "RE_BAIRRO, RE_CEP, RE_TELEFONE, RE_TIPO, ID_USUARIO, DT_UPDATE, RE_CONTRIBUINTE, "
                              "RE_CNPJ_ID, ID_PAIS) values (:ID_EMPRESA, :ID_REPRESENTANTE, :ID_MUNICIPIO, 2, "
                              ":RE_RAZAO_SOCIAL, :RE_CGC, :RE_CPF, :RE_INSCRICAO_ESTADUAL, :RE_ENDERECO, "
                              ":RE_COMPLEMENTO, :RE_BAIRRO, :RE_CEP, :RE_TELEFONE, '0', :ID_USUARIO, :DT_UPDATE, 'N', "
                              "0, 1)")),
      proximoId_(transacao, QStringLiteral("select gen_id(GEN_REPRESENTANTE_IMPORTACAO, %1) from rdb$database")
                                .arg(kIdsPorVez)),
      avancar_(transacao, QStringLiteral("select gen_id(GEN_REPRESENTANTE_IMPORTACAO, cast(:p_passo as bigint)) "
                                         "from rdb$database")),
      idOcupado_(transacao, QStringLiteral("select 1 from representante where id_empresa = :p_empresa_id "
                                           "and id_representante = :p_id")),
      maiorDaEmpresa_(transacao, QStringLiteral("select max(id_representante) from representante "
                                                "where id_empresa = :p_empresa_id")),
      // The company's row, held as by an update: the hold is the
      // transaction's until it ends, and a second import waits on it.
      travar_(transacao, QStringLiteral("select id_empresa from empresa where id_empresa = :p_empresa_id with lock"))
{
    // A database made before the sequence numbers as before: from the
    // company's highest id.
    sequencia_ = !transacao.connection()
                      .selectOne(QStringLiteral("select 1 from rdb$generators where rdb$generator_name = "
                                                "'GEN_REPRESENTANTE_IMPORTACAO'"))
                      .isEmpty();
}

int RepresentantesFiscal::getRepresentante(const QString& cpfCnpj)
{
    // A party found stays: parties are never renumbered.
    if (const auto it = conhecidos_.constFind(cpfCnpj); it != conhecidos_.constEnd()) return *it;
    // Any length other than 11 goes to the CNPJ column; CadastraRepresentante lets only 11 or 14
    // characters through.
    db::Query& q = cpfCnpj.size() == 11 ? porCpf_ : porCnpj_;
    q.clearParams();
    q.bind(QStringLiteral("p_empresa_id"), empresa_).bind(QStringLiteral("p_cpf_cnpj"), cpfCnpj);
    const db::Row linha = q.first();
    q.close();
    const int id = linha.isEmpty() ? 0 : linha.at(0).toInt();
    // Only a party found is remembered. If a miss were kept as well, the second look-up that
    // reservar() makes after its wait would answer from memory and not see a party registered
    // meanwhile.
    if (id > 0) lembrar(cpfCnpj, id);
    return id;
}

void RepresentantesFiscal::lembrar(const QString& cpfCnpj, int id)
{
    // Parties merely found are listed as pending too. If the note is dropped they are just read
    // again.
    conhecidos_.insert(cpfCnpj, id);
    pendentes_ << cpfCnpj;
}

bool RepresentantesFiscal::travaMantida()
    const
{
    // travada_ is not cleared when a transaction ends, so the count decides whether the hold
    // belongs to the current one: a hold taken at count 7 no longer matches once the connection
    // has started its 8th transaction.
    return travada_ && transacaoDaTrava_ == transacao_.connection().counters().transactions && transacao_.isActive();
}

// Meant to be called after getRepresentante() found nothing and before inserir(). The 0 returned
// while the hold is already there means "nothing new", so the caller goes on to insert.
int RepresentantesFiscal::reservar(const QString& cpfCnpj)
{
    // Held since an earlier note of this transaction: no other import has
    // registered a party since, and the look-up just made stands.
    if (travaMantida() || travadaNaNota_) return 0;
    travar_.clearParams();
    travar_.bind(QStringLiteral("p_empresa_id"), empresa_);
    // The row is fetched only for its lock, which the engine takes as the row is read; its value
    // is not used. This is where a second import of the same company waits.
    travar_.first();
    travar_.close();
    travadaNaNota_ = true;
    // The count is stored after the lock is obtained, as the mark that travaMantida() compares
    // with later.
    transacaoDaTrava_ = transacao_.connection().counters().transactions;
    // What another import committed while this one waited is seen now.
    return getRepresentante(cpfCnpj);
}

void RepresentantesFiscal::confirmar()
{
    pendentes_.clear();
    // A hold becomes one that later notes may rely on only when the note that took it is kept.
    if (travadaNaNota_) travada_ = true;
    travadaNaNota_ = false;
}

void RepresentantesFiscal::descartar()
{
    // A party inserted by the dropped note no longer exists under its id, so it has to be looked
    // up again. Parties confirmed with earlier notes stay known.
    for (const QString& chave : std::as_const(pendentes_)) conhecidos_.remove(chave);
    pendentes_.clear();
    travadaNaNota_ = false;
}

// Each call gives out a new id when the database has the sequence, whether or not a party is then
// inserted with it. Values taken from a sequence do not return on rollback, so gaps in the
// numbering are normal.
int RepresentantesFiscal::getRepresentante_ID()
{
    if (sequencia_) {
        // The sequence's values are never handed out twice, whoever asks;
        // one that a party typed in meanwhile took is passed over, and the
        // sequence brought past the company's highest id.
        for (;;) {
            // The starting values 1 and 0 make an empty lot, so the first call fetches one.
            if (proximo_ > ultimo_) {
                ultimo_ = proximoId_.first().at(0).toInt64();
                proximoId_.close();
                // gen_id answers the value after the step, which is the last id of the lot: an
                // answer of 64 with 32 ids at a time gives 33 to 64.
                proximo_ = ultimo_ - kIdsPorVez + 1;
            }
            const std::int64_t id = proximo_++;
            // The sequence counts in 64 bits but a party id is a 32-bit int, so the range is
            // checked before the casts below.
            if (id > std::numeric_limits<std::int32_t>::max())
                throw db::Error(QStringLiteral("A sequência de representantes passou do maior código possível"));
            idOcupado_.clearParams();
            idOcupado_.bind(QStringLiteral("p_empresa_id"), empresa_).bind(QStringLiteral("p_id"), static_cast<int>(id));
            // The sequence is one for the whole database while party ids are numbered per company,
            // so the check looks at this company's rows only.
            const bool ocupado = !idOcupado_.first().isEmpty();
            idOcupado_.close();
            if (!ocupado && id > 0) return static_cast<int>(id);
            // Zero or a negative id is passed over without looking for the company's highest, as 0
            // stands for "no party" everywhere else.
            if (id <= 0) continue;
            maiorDaEmpresa_.clearParams();
            maiorDaEmpresa_.bind(QStringLiteral("p_empresa_id"), empresa_);
            const db::Row r = maiorDaEmpresa_.first();
            maiorDaEmpresa_.close();
            const std::int64_t maior = r.isEmpty() || r.at(0).isNull() ? 0 : r.at(0).toInt64();
            // When the highest id lies within the lot, the loop simply tries the next one. When it
            // lies beyond, trying each id would mean one query for every occupied row.
            if (maior > ultimo_) {
                // The ids left of this lot lie below ids typed in: a new lot
                // from past the highest.
                avancar_.clearParams();
                // With the lot 33 to 64 and 100 as the highest id, the step is 36 and brings the
                // sequence from 64 to 100; the next lot is then 101 to 132. If another import
                // moved the sequence meanwhile, the step lands higher, which only leaves a gap.
                avancar_.bind(QStringLiteral("p_passo"), static_cast<qint64>(maior - ultimo_));
                avancar_.first();
                avancar_.close();
                // This empties the lot, so the next turn of the loop fetches a new one.
                proximo_ = ultimo_ + 1;
            }
        }
    }
    // Without the sequence, the id follows the company's highest. For a company with no parties
    // max() is null, maiorVisto_ stays 0 and the first id is 1.
    maiorId_.clearParams();
    maiorId_.bind(QStringLiteral("p_empresa_id"), empresa_).bind(QStringLiteral("p_desde"), maiorVisto_);
    const db::Row r = maiorId_.first();
    // Rows are never renumbered, so the highest id only grows; one rolled
    // back with its note is looked for again from where it was.
    if (!r.isEmpty() && !r.at(0).isNull()) maiorVisto_ = static_cast<int>(r.at(0).toInt64());
    // The id given out is not stored in maiorVisto_. If 40 is the highest and the note that got 41
    // rolls back, the next call reads 40 again and gives 41 once more.
    return maiorVisto_ + 1;
}

// pessoaJuridica must agree with the length of the number: it chooses between RE_CGC and RE_CPF,
// and getRepresentante() later searches the column that the length points to.
void RepresentantesFiscal::inserir(const TRepresentante& r, const TMunicipio& m, bool pessoaJuridica)
{
    inserir_.clearParams();
    // The municipality comes from the resolved record m, not from r, because its id in MUNICIPIO
    // can differ from the code on the note.
    inserir_.bind(QStringLiteral("ID_EMPRESA"), empresa_)
        .bind(QStringLiteral("ID_REPRESENTANTE"), r.Representante_ID)
        .bind(QStringLiteral("ID_MUNICIPIO"), m.Municipio_ID)
        .bind(QStringLiteral("RE_RAZAO_SOCIAL"), r.RazaoSocial.texto())
        .bind(QStringLiteral("RE_CGC"), pessoaJuridica ? r.CPF_CNPJ.texto() : QString())
        .bind(QStringLiteral("RE_CPF"), pessoaJuridica ? QString() : r.CPF_CNPJ.texto())
        .bind(QStringLiteral("RE_INSCRICAO_ESTADUAL"), caber(r.InscricaoEstadual, 15))
        .bind(QStringLiteral("RE_ENDERECO"), r.Endereco.texto())
        .bind(QStringLiteral("RE_COMPLEMENTO"), r.Compelmento.texto())
        .bind(QStringLiteral("RE_BAIRRO"), r.Bairro.texto())
        .bind(QStringLiteral("RE_CEP"), r.CEP.texto())
        .bind(QStringLiteral("RE_TELEFONE"), r.Telefone.texto())
        .bind(QStringLiteral("ID_USUARIO"), kUsuarioTrindle)
        .bind(QStringLiteral("DT_UPDATE"), carimbo(hoje_));
    inserir_.execute();
    inserir_.close();
    // This is reached only when the insert did not throw, so a failed party is not remembered as
    // registered.
    lembrar(r.CPF_CNPJ.texto(), r.Representante_ID);
}

BlocoLog RepresentantesFiscal::blocoFaltandoDigitos(const nfse::TNFSe& nota, const TRepresentante& r) const
{
    BlocoLog b;
    // The label is CNPJ whatever the number is, as its length fits neither kind.
    b.linha(QStringLiteral("==< Erros no cadastro do representante, CNPJ ou CPF Faltando digitos >=="))
        .campo(QStringLiteral("Numero NFSe"), nota.NFSe_ID)
        .campo(QStringLiteral("Chave NFSe"), nota.Chave_NFSe)
        .campo(QStringLiteral("CNPJ"), r.CPF_CNPJ)
        .campo(QStringLiteral("Razão Social"), r.RazaoSocial)
        .fechar(54);
    return b;
}

BlocoLog RepresentantesFiscal::blocoErroCadastro(const QString& erro, const nfse::TNFSe& nota,
                                                 const TRepresentante& r) const
{
    BlocoLog b;
    // The engine's message can span several lines; it is flattened to keep one line per entry in
    // the block.
    b.linha(QStringLiteral("===< Erros no cadastro do representante abaixo >======"))
        .linha(QStringLiteral("Tipo Erro : ") + umaLinha(erro))
        .campo(QStringLiteral("Numero NFSe"), nota.NFSe_ID)
        .campo(QStringLiteral("Chave NFSe"), nota.Chave_NFSe);
    camposParte(b, r, false, QStringLiteral("Municipio"));
    b.fechar(69);
    return b;
}

// ---- The parties of a run -------------------------------------------------------

CadastroRepresentantes::CadastroRepresentantes(DestinoRepresentantes& destino, Municipios& municipios,
                                               const ArquivoLog& log, QStringList& erros)
    : destino_(destino), municipios_(municipios), log_(log), erros_(erros)
{
}

void CadastroRepresentantes::logarMunicipio(const nfse::TNFSe& nota, const nfse::TDadosParte& p,
                                            const QString& subtitulo, const QString& aviso)
{
    // The values shown are the note's own, not the municipality chosen in their place, so the user
    // can see what was missing.
    BlocoLog b;
    b.linha(QStringLiteral("======< Representantes Dados Incompletos >======="))
        .linha(subtitulo)
        .literal(aviso)
        .campo(QStringLiteral("Numero NFSe"), nota.NFSe_ID)
        .campo(QStringLiteral("Chave NFSe"), nota.Chave_NFSe);
    camposParte(b, p, true, QStringLiteral("Município"));
    b.fechar(69);
    log_.acrescentar(b);
    erros_ << b.linhas();
}

Municipios::Resultado CadastroRepresentantes::getMunicipio(const nfse::TNFSe& nota, TTipoImportacao tipo)
{
    // An empty party stands in for a kind without a counterpart. Its code is 0, so it takes the
    // path of a missing municipality; being static, it can be pointed to after this line.
    static const nfse::TDadosParte nenhuma;
    const nfse::TDadosParte* p = contraparte(nota, tipo);
    if (!p) p = &nenhuma;
    int codigo = p->Municipio_ID;
    QString uf = p->UF;
    const QString faltando = QStringLiteral("-----------< Representantes Faltando Municipios >--------");
    const QString padrao = QStringLiteral(" Foram Cadastrados Municipio Padrão Verifique...");
    // Code and state are replaced together, since the IBGE look-up asks for both and the default
    // code would not be found under another state.
    if (codigo == 0) {
        codigo = kMunicipioPadrao_ID;
        uf = QString::fromLatin1(kMunicipioPadrao_UF);
        logarMunicipio(nota, *p, faltando, padrao);
    }
    // Id 0 is passed on to CadastraRepresentante, which puts the default municipality in its
    // place. The test on the note's own code below keeps a note with code 0, already logged above,
    // from being logged twice.
    Municipios::Resultado r = municipios_.getMunicipio(codigo, p->Municipio, uf);
    // A state or code the IBGE table does not know ends in the default
    // municipality as well, and the user is told so in the same way.
    if (r.municipio.Municipio_ID == 0 && p->Municipio_ID != 0) logarMunicipio(nota, *p, faltando, padrao);
    // Municipios reports the substitute id only to the note that caused the insert; its remembered
    // copy holds 0, so later notes of the same city do not repeat the message.
    if (r.idSubstituto != 0)
        logarMunicipio(nota, *p, QStringLiteral("-----------< Municipio Cadastrado com Outro Codigo >--------"),
                       QStringLiteral(" O código IBGE %1 já é o ID de outro município; cadastrado com o ID %2")
                           .arg(codigo)
                           .arg(r.idSubstituto));
    return r;
}

TRepresentante CadastroRepresentantes::ParseRepresentanteNFSe(const nfse::TNFSe& nota, TTipoImportacao tipo)
{
    TRepresentante r;
    // With the sequence this uses up an id, so call it once per party to be registered.
    r.Representante_ID = destino_.getRepresentante_ID();
    // Assigning through the base type copies only the fields shared with the note's party and
    // leaves the id set above untouched.
    if (const nfse::TDadosParte* p = contraparte(nota, tipo)) static_cast<nfse::TDadosParte&>(r) = *p;
    // The party's CEP holds 8 characters.
    r.CEP = nfse::cortarCaracteres(r.CEP, 8);
    return r;
}

SituacaoRepresentante CadastroRepresentantes::CadastraRepresentante(const nfse::TNFSe& nota, TTipoImportacao tipo)
{
    // This runs before the party is looked up, so a municipality may be linked, inserted or logged
    // even when the party is already registered.
    Municipios::Resultado m = getMunicipio(nota, tipo);

    const nfse::TDadosParte* p = contraparte(nota, tipo);
    const QString cpfCnpj = p ? p->CPF_CNPJ.texto() : QString();
    // The kind is read from the length alone and no punctuation is stripped here, so the number
    // has to arrive as bare digits. No counterpart gives an empty number, which is neither kind.
    const bool pessoaJuridica = cpfCnpj.size() == 14;
    const bool pessoaFisica = cpfCnpj.size() == 11;
    if (pessoaJuridica || pessoaFisica) {
        if (const int id = destino_.getRepresentante(cpfCnpj); id > 0) {
            rcRepresentante.Representante_ID = id;
            return SituacaoRepresentante::Encontrado;
        }
    }

    // The record is filled only after the look-up failed, so a party already registered costs no
    // id.
    rcRepresentante = ParseRepresentanteNFSe(nota, tipo);
    if (m.municipio.Municipio_ID == 0) {
        // Both records are changed: m supplies the id for the insert, and rcRepresentante supplies
        // the fields shown if the insert fails.
        m.municipio.Municipio_ID = kMunicipioPadrao_ID;
        m.municipio.UF = QString::fromLatin1(kMunicipioPadrao_UF);
        m.municipio.Municipio = QString::fromLatin1(kMunicipioPadrao_Nome);
        rcRepresentante.Municipio_ID = kMunicipioPadrao_ID;
        rcRepresentante.UF = m.municipio.UF;
        rcRepresentante.Municipio = m.municipio.Municipio;
    }

    if (!pessoaJuridica && !pessoaFisica) {
        // The record already got a new id above; 0 tells the caller that no party was obtained.
        rcRepresentante.Representante_ID = 0;
        const BlocoLog b = destino_.blocoFaltandoDigitos(nota, rcRepresentante);
        log_.acrescentar(b);
        erros_ << b.linhas();
        return SituacaoRepresentante::FaltandoDigitos;
    }
    // Only parties not yet registered reach this check. One already in the database was returned
    // above, whatever its check digits.
    if (verificarDigitos && !(pessoaJuridica ? text::cnpjValido(cpfCnpj) : text::cpfValido(cpfCnpj))) {
        BlocoLog b;
        b.linha(QStringLiteral("==< Erros no cadastro do representante, CNPJ ou CPF com dígitos verificadores inválidos >=="))
            .campo(QStringLiteral("Numero NFSe"), nota.NFSe_ID)
            .campo(QStringLiteral("Chave NFSe"), nota.Chave_NFSe)
            .campo(pessoaJuridica ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), cpfCnpj)
            .campo(QStringLiteral("Razão Social"), rcRepresentante.RazaoSocial)
            .fechar(0);
        log_.acrescentar(b);
        erros_ << b.linhas();
        rcRepresentante.Representante_ID = 0;
        return SituacaoRepresentante::DigitosInvalidos;
    }
    // Another import may have registered the party while this one looked.
    if (const int id = destino_.reservar(cpfCnpj); id > 0) {
        // The id drawn for the new record gives way to the one the other import registered, and no
        // second row is inserted. The hold is asked for only after the number has passed its
        // checks, so a refused party does not make other imports wait.
        rcRepresentante.Representante_ID = id;
        return SituacaoRepresentante::Encontrado;
    }
    try {
        // The row belongs to the caller's transaction and lasts only if the note is kept.
        destino_.inserir(rcRepresentante, m.municipio, pessoaJuridica);
    } catch (const db::Error& e) {
        // The note must not be posted against a party that does not exist.
        const BlocoLog b = destino_.blocoErroCadastro(e.message(), nota, rcRepresentante);
        log_.acrescentar(b);
        erros_ << b.linhas();
        // The id was drawn but no row carries it, so it must not stay in the record.
        rcRepresentante.Representante_ID = 0;
        return SituacaoRepresentante::ErroCadastro;
    }
    return SituacaoRepresentante::Cadastrado;
}

}  // namespace fiscal::trindle
