/*
 * Turns one fiscal XML file at a time into notes and Portuguese error blocks. LoadXML fills the
 * state that SerializaNFSe works from, so it must run first: the document tree, the note count,
 * the first note and the layout verdict. SerializaNFSe then drives the layout's PassoLayout, which
 * builds a note in atual_ through novaNota() and moves it into Notas through concluirNota(). Large
 * files of three layouts take a shortcut in which LoadXML already reads the notes and
 * SerializaNFSe only hands over the error blocks. Notas and ErrosSerializacao grow from file to
 * file, while the rest is reset at each load.
 */
#include "nfse_parser.h"

#include "nfse_convert.h"

#include "text/arquivo_comum.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fiscal::nfse {

namespace {

// Trimming the joined text drops the label's trailing blank when the value is empty, so a missing
// key prints a line ending in the colon. Title lines pass an empty value for the same reason.
QString linha(const char* rotulo, const QString& valor)
{
    return (QString::fromUtf8(rotulo) + valor).trimmed();
}

// Rethrows the stored exception to sort it by type. Handlers are tried from top to bottom, so the
// types with their own message() stand before the general std::exception. The pointer must not be
// null; callers pass std::current_exception() from inside a catch block.
QString mensagemDe(const std::exception_ptr& erro)
{
    try {
        std::rethrow_exception(erro);
    } catch (const Erro& e) {
        return e.message();
    } catch (const xml::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

}  // namespace

QStringList blocoErroNaoIdentificado(const QString& erro, const TNFSe* nota)
{
    // The field reader runs only when there is a note, so a null nota yields empty values without
    // being dereferenced, and the block keeps all its labels.
    const auto valor = [nota](auto campo) { return nota ? campo(*nota) : QString(); };
    return {
        linha("=============< Erro Não Identificado >===================", {}),
        linha("Erro                             : ", erro),
        linha("Chave NFSe                       : ", valor([](const TNFSe& n) { return ConverteString(QVariant(n.Chave_NFSe)); })),
        linha("NFSe_ID                          : ", valor([](const TNFSe& n) { return ConverteString(std::int64_t{n.NFSe_ID}); })),
        linha("Data Emissao                     : ", valor([](const TNFSe& n) { return ConverteString(n.DataEmissao); })),
        linha("Natureza Operação                : ", valor([](const TNFSe& n) { return n.NaturezaOperacao; })),
        linha("Regime Especial Tributação       : ", valor([](const TNFSe& n) { return n.RegimeEspecialTributacao; })),
        linha("Optante Simples Nacional         : ", valor([](const TNFSe& n) { return n.OptanteSimplesNacional; })),
        linha("Incentivador Cultural            : ", valor([](const TNFSe& n) { return n.IncentivadorCultural; })),
        linha("Orgão Gerador                    : ", valor([](const TNFSe& n) { return n.OrgaoGerador.join(QLatin1Char('\n')); })),
        linha("ISS Retido                       : ", valor([](const TNFSe& n) { return n.ISS_Retido; })),
        linha("Valor Serviço                    : ", valor([](const TNFSe& n) { return ConverteString(n.Valor_Servicos); })),
        linha("Valor ISS                        : ", valor([](const TNFSe& n) { return ConverteString(n.ValorISS); })),
        linha("Valor INSS                       : ", valor([](const TNFSe& n) { return ConverteString(n.ValorINSS); })),
        linha("Valor ISQN                       : ", valor([](const TNFSe& n) { return ConverteString(n.ValorIssqn); })),
    };
}

QStringList blocoErroTomador(const TNFSe& nota)
{
    const TTomadorServico& t = nota.TomadorServico;
    return {
        linha("=============< Erro XML, leitura de dados Tomados Serviço >===================", {}),
        linha("Chave NFSe                       : ", nota.Chave_NFSe),
        linha("NFSe_ID                          : ", QString::number(nota.NFSe_ID)),
        linha("Inscrição Municipal              : ", t.InscricaoMunicipal),
        linha("Inscrição Estadual               : ", t.InscricaoEstadual),
        linha("Razão Social                     : ", t.RazaoSocial),
        linha("Fantasia                         : ", t.Fantasia),
        linha("Endereço                         : ", t.Endereco),
        linha("Numero                           : ", t.Numero),
        linha("Complemento                      : ", t.Compelmento),
        linha("Bairro                           : ", t.Bairro),
        linha("Municipio_ID                     : ", QString::number(t.Municipio_ID)),
        linha("Municipio                        : ", t.Municipio),
        linha("UF                               : ", t.UF),
        linha("Telefone                         : ", t.Telefone),
        linha("Email                            : ", t.Email),
    };
}

QStringList blocoErroLayout(const TNFSe& nota)
{
    return {
        linha("=============< Erro de Layout >===================", {}),
        linha("Situação             : Nota com layout fora do padrão", {}),
        linha("Chave NFSe           : ", nota.Chave_NFSe),
        linha("NFSe_ID              : ", QString::number(nota.NFSe_ID)),
    };
}

QStringList blocoNotaRecusada(const QString& arquivo, int posicao, const TNFSe& nota)
{
    // A number of zero or less counts as not read. With posicao 0 and NFSe_ID 0 the text says
    // "nota 1 do arquivo"; with posicao 2 and NFSe_ID 57 it says "nota 57 (3ª do arquivo)".
    const QString numero = nota.NFSe_ID > 0 ? QString::number(nota.NFSe_ID) : QString();
    const QString qual = numero.isEmpty() ? QStringLiteral("nota %1 do arquivo").arg(posicao + 1)
                                          : QStringLiteral("nota %1 (%2ª do arquivo)").arg(numero).arg(posicao + 1);
    QStringList bloco{linha("=============< Nota Recusada >===================", {})};
    // One error line per refused field, so a note with three bad values gives three lines under a
    // single title. The four texts go into one arg() call, which fills them in a single pass: a
    // "%1" inside a file name is not taken for a placeholder.
    for (const RecusaCampo& r : nota.Recusas)
        bloco << linha("Erro                             : ",
                       QStringLiteral("Arquivo %1, %2: o campo %3 %4; a nota não foi importada.")
                           .arg(arquivo, qual, r.campo, r.motivo));
    bloco << linha("Arquivo                          : ", arquivo)
          << linha("Posição no Arquivo               : ", QString::number(posicao + 1))
          << linha("NFSe_ID                          : ", numero)
          << linha("Chave NFSe                       : ", nota.Chave_NFSe);
    return bloco;
}

int maiorQuantidadeAtributos(const QByteArray& texto) { return xml::maxAttributesOfAnElement(texto); }

void exigirArquivoComum(const QString& caminho)
{
    const QByteArray nativo = QFile::encodeName(caminho);
    // O_NONBLOCK lets the open of a pipe return although nobody writes to it. O_NOCTTY keeps a
    // terminal from becoming the process's controlling one, and O_CLOEXEC keeps the descriptor out
    // of programs started meanwhile.
    const int fd = ::open(nativo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;  // the reader says why it cannot open it
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer concerns exactly what was
    // opened. A failing fstat counts as not regular.
    const bool comum = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!comum)
        throw Erro(QStringLiteral("O arquivo \"%1\" não pode ser lido: não é um arquivo comum.")
                       .arg(QFileInfo(caminho).fileName()));
}

QByteArray lerArquivoXml(const QString& caminho)
{
    const QString nome = QFileInfo(caminho).fileName();
    QByteArray bytes;
    try {
        bytes = text::lerArquivoComum(caminho, xml::kMaxDocumentBytes, nome);
    } catch (const text::ErroArquivoComum& e) {
        // Passed on as Erro, the same type the other refusals here use, with its message
        // unchanged.
        throw Erro(e.message());
    }
    // Checked on the raw bytes, before a tree is built, because the cost to avoid lies in the
    // parsing. Exactly kMaximoAtributos attributes still pass.
    if (maiorQuantidadeAtributos(bytes) > kMaximoAtributos)
        throw Erro(QStringLiteral("O arquivo \"%1\" não pode ser lido: um elemento tem mais de %2 atributos.")
                       .arg(nome)
                       .arg(kMaximoAtributos));
    return bytes;
}

TLayoutXML_Base::TLayoutXML_Base(TabelaPassos passos) : passos_(std::move(passos)) {}

// Takes one of three ways: an NFCom file goes to NFSeMod62, a large file of a suitable layout is
// read note by note, and the rest becomes a whole tree whose notes are only counted here.
void TLayoutXML_Base::LoadXML()
{
    // Whatever the last file left goes first: a file that fails is never
    // read with the notes of the one before.
    documento_ = xml::Document();
    quantidade_ = 0;
    primeira_ = {};
    fTagCompNfse = {};
    foraDoLeiaute_.clear();
    lidoPorPartes_ = false;
    errosPorPartes_.clear();
    if (NFSeCom) {
        if (!NFSeMod62) throw Erro(QStringLiteral("O leitor de NFCom não foi informado."));
        // A pipe named .xml would hold the NFCom reader for ever.
        exigirArquivoComum(ArquivoXML);
        // quantidade_ stays 0 on this way, so SerializaNFSe makes no PassoLayout and goes straight
        // to NFSeMod62->serializar().
        NFSeMod62->carregar(ArquivoXML);
        return;
    }
    const QByteArray bytes = lerArquivoXml(ArquivoXML);
    const bool porPartes = LayoutXML == TLayoutMunicipios::tpSalvador || LayoutXML == TLayoutMunicipios::tpFeiraSantana ||
                           LayoutXML == TLayoutMunicipios::tpBeloHorizonte;
    // The limit itself still counts as small: with the default, 8388608 bytes are read as a tree
    // and 8388609 in parts. When lerPorPartes returns false, the same bytes go on to the
    // whole-tree reading below.
    if (porPartes && bytes.size() > LimiteArvoreInteira && lerPorPartes(bytes)) return;
    xml::Document documento = xml::Document::fromBytes(bytes, ArquivoXML);
    // Results are gathered in locals and stored only once localizarNotas has returned. If it
    // throws, the members keep the empty state set above and SerializaNFSe finds no notes.
    int quantidade = 0;
    xml::Node primeira;
    QString foraDoLeiaute;
    localizarNotas(documento, quantidade, primeira, foraDoLeiaute);
    foraDoLeiaute_ = foraDoLeiaute;
    documento_ = std::move(documento);
    quantidade_ = quantidade;
    primeira_ = primeira;
}

// How many notes a document of each layout holds and where the first lies.
// The document's children are its elements only: an XML declaration or a
// comment before the root is no note.
void TLayoutXML_Base::localizarNotas(const xml::Document& documento, int& quantidade, xml::Node& primeira,
                                     QString& foraDoLeiaute) const
{
    const xml::Node raiz = documento.documentElement();
    const QString leiaute = nomeLayout(LayoutXML);
    // The root by its name as written or, without the prefix the file
    // gives it, by the name alone.
    const auto exigirNome = [&](const char* nome) {
        if (raiz.name() != QLatin1String(nome) && raiz.localName() != QLatin1String(nome))
            throw Erro(QStringLiteral("O arquivo \"%1\" não segue o leiaute de %2: o elemento raiz é \"%3\", e não \"%4\".")
                           .arg(documento.fileName(), leiaute, raiz.name(), QString::fromUtf8(nome)));
    };
    // With marcarPrimeira false the notes are counted but primeira stays an empty node, so a
    // reading of that layout starts without an element in fTagCompNfse.
    const auto contar = [&](const xml::NodeList& notas, bool marcarPrimeira) {
        quantidade = notas.count();
        primeira = marcarPrimeira && quantidade > 0 ? notas.first() : xml::Node();
    };
    switch (LayoutXML) {
    case TLayoutMunicipios::tpSalvador:
    case TLayoutMunicipios::tpFeiraSantana:
    case TLayoutMunicipios::tpBeloHorizonte: {
        // The notes lie under the root's first child (under the root in
        // Belo Horizonte), and the information of a note two levels (one)
        // below it names its number and provider: a file of another layout
        // or kind has neither where they are looked for.
        const bool bh = LayoutXML == TLayoutMunicipios::tpBeloHorizonte;
        const auto primeiroFilho = [](const xml::Node& n) {
            const xml::NodeList f = n.childNodes();
            return f.count() > 0 ? f.first() : xml::Node();
        };
        // Belo Horizonte is one level shallower: root, note, information. The other two go root,
        // list, note, one more element, information.
        const xml::Node lista = bh ? raiz : primeiroFilho(raiz);
        if (!lista)
            throw Erro(QStringLiteral("O arquivo \"%1\" não segue o leiaute de %2: o elemento raiz \"%3\" não tem o "
                                      "elemento que guarda as notas.")
                           .arg(documento.fileName(), leiaute, raiz.name()));
        contar(lista.childNodes(), true);
        // An empty list is a valid file with zero notes; there is no first note to check the
        // layout against.
        if (quantidade == 0) return;
        xml::Node inf = primeiroFilho(primeira);
        if (!bh && inf) inf = primeiroFilho(inf);
        const auto temFilho = [&](const char* nome) {
            return inf && static_cast<bool>(inf.childNodes().findLocalName(QString::fromUtf8(nome)));
        };
        // One of the three elements is enough to accept the file; the text is set only when all
        // are absent. It is returned rather than thrown, which leaves the decision to whoever asks
        // foraDoLeiaute().
        if (!temFilho("Numero") && !temFilho("PrestadorServico") && !temFilho("Servico"))
            foraDoLeiaute = (QStringLiteral("O arquivo \"%1\" não segue o leiaute de %2: a primeira nota não traz os "
                                      "elementos \"Numero\", \"PrestadorServico\" e \"Servico\" onde o leiaute os põe.")
                           .arg(documento.fileName(), leiaute));
        return;
    }
    case TLayoutMunicipios::tpPojuca: {
        const xml::NodeList filhos = raiz.childNodes();
        if (filhos.count() == 0)
            throw Erro(QStringLiteral("O arquivo \"%1\" não segue o leiaute de %2: o elemento raiz \"%3\" não tem o "
                                      "elemento que guarda as notas.")
                           .arg(documento.fileName(), leiaute, raiz.name()));
        contar(filhos.first().childNodes(), true);
        return;
    }
    case TLayoutMunicipios::tpSimoesFilhos:
        exigirNome("ListaRps");
        contar(raiz.childNodes(), true);
        return;
    case TLayoutMunicipios::tpVitoriaConquista:
        exigirNome("ns2:NFSE");
        contar(raiz.childNodes(), true);
        return;
    // Both forms leave primeira empty. For a root that is itself the note, the document's own
    // children are counted, which gives 1.
    case TLayoutMunicipios::tpLauroFreitas:
        // A list of notes under ListaNfse, or the root itself as the one note.
        if (documento.childNodes().find(QStringLiteral("ListaNfse")))
            contar(raiz.childNodes(), false);
        else
            contar(documento.childNodes(), false);
        return;
    case TLayoutMunicipios::tpConde:
        contar(raiz.childNodes(), true);
        return;
    }
    // Reached only by a value outside the cases above, since each of them returns or throws.
    throw Erro(QStringLiteral("Leiaute desconhecido: %1.").arg(static_cast<int>(LayoutXML)));
}

std::unique_ptr<PassoLayout> TLayoutXML_Base::criarPasso() const
{
    const auto indice = static_cast<std::size_t>(LayoutXML);
    // Covers both a value beyond the table and a slot without a factory; calling an empty
    // std::function would otherwise throw std::bad_function_call with no useful text.
    if (indice >= passos_.size() || !passos_[indice])
        throw Erro(QStringLiteral("O leiaute de %1 ainda não é lido por este programa.").arg(nomeLayout(LayoutXML)));
    return passos_[indice]();
}

bool TLayoutXML_Base::lerPorPartes(const QByteArray& bytes)
{
    // Each note comes as a small document of its own, under copies of the
    // elements above it: the reading of note 0 of that document is the
    // reading of the note in the whole file.
    const int profundidade = LayoutXML == TLayoutMunicipios::tpBeloHorizonte ? 1 : 2;
    const std::unique_ptr<PassoLayout> passo = criarPasso();
    // Marks where this file's notes begin, so that they can be taken back without touching those
    // of earlier files.
    const std::size_t antes = Notas.size();
    bool primeira = true;
    QStringList erros;
    QString fora;
    try {
        xml::Document::forEachElement(bytes, ArquivoXML, profundidade, [&](xml::Document parte) {
            documento_ = std::move(parte);
            int quantidade = 0;
            xml::Node nota;
            // Only the first part is checked against the layout. The count and node found are
            // discarded, as they describe the part and not the file.
            if (primeira) {
                localizarNotas(documento_, quantidade, nota, fora);
                if (!fora.isEmpty()) return false;
            }
            // To the PassoLayout each part looks like a file with a single note, which is why
            // index 0 is passed every time.
            quantidade_ = 1;
            primeira_ = documento_.documentElement();
            // Walks down from the root to the note: at depth 2, root to list to note; at depth 1,
            // root to note.
            for (int i = 0; i < profundidade; ++i) primeira_ = primeira_.childNodes().first();
            fTagCompNfse = primeira_;
            atual_.reset();
            try {
                // Runs once per file. If iniciar throws, primeira stays true, so the function
                // returns false after the walk and the error is reported by the whole-tree reading
                // instead.
                if (primeira) passo->iniciar(*this);
                primeira = false;
                passo->lerNota(*this, 0);
            } catch (...) {
                // As in a whole file: the error ends the reading of the file.
                erros.append(blocoErroNaoIdentificado(mensagemDe(std::current_exception()), notaEmLeitura()));
                // Must follow the building of the block, because notaEmLeitura() points into
                // atual_.
                atual_.reset();
                return false;
            }
            return true;
        });
    } catch (...) {
        // A file that is not well-formed keeps nothing, wherever its fault.
        Notas.resize(antes);
        liberarDocumento();
        quantidade_ = 0;
        throw;
    }
    liberarDocumento();
    quantidade_ = 0;
    // No note was begun and no layout complaint was made, so the collected errors are dropped and
    // the caller reads the whole tree.
    if (primeira && fora.isEmpty()) {
        Notas.resize(antes);
        return false;
    }
    foraDoLeiaute_ = fora;
    if (!fora.isEmpty()) Notas.resize(antes);
    lidoPorPartes_ = true;
    // Kept aside instead of being added to ErrosSerializacao now, so that error lines appear at
    // the same call as for a small file.
    errosPorPartes_ = erros;
    return true;
}

void TLayoutXML_Base::SerializaNFSe()
{
    // The notes are already in Notas. Clearing the flag keeps a second call from adding the blocks
    // again, and with quantidade_ at 0 such a call finds no notes to read.
    if (lidoPorPartes_) {
        ErrosSerializacao.append(errosPorPartes_);
        errosPorPartes_.clear();
        lidoPorPartes_ = false;
        return;
    }
    std::unique_ptr<PassoLayout> passo;
    // Made outside the try, so a layout without a reading reaches the caller as an exception, not
    // as an error block. A file with no notes needs no reading and passes.
    if (quantidade_ > 0) passo = criarPasso();
    fTagCompNfse = primeira_;
    atual_.reset();
    try {
        if (passo) {
            passo->iniciar(*this);
            // One try encloses the whole loop: if note 3 throws, notes 0 to 2 stay in Notas and
            // those after 3 are not read.
            for (int i = 0; i < quantidade_; ++i) passo->lerNota(*this, i);
        }
        if (NFSeCom) {
            if (!NFSeMod62) throw Erro(QStringLiteral("O leitor de NFCom não foi informado."));
            NFSeMod62->serializar(*this);
        }
    } catch (...) {
        adicionar(blocoErroNaoIdentificado(mensagemDe(std::current_exception()), notaEmLeitura()));
    }
    atual_.reset();
}

// The two nodes are cleared along with the tree they were taken from. The notes in Notas and the
// text of foraDoLeiaute() remain.
void TLayoutXML_Base::liberarDocumento()
{
    documento_ = xml::Document();
    primeira_ = {};
    fTagCompNfse = {};
}

TNFSe& TLayoutXML_Base::novaNota()
{
    // Replaces a note that was started but never concluded. The returned reference holds until the
    // note is concluded, dropped or replaced by the next call.
    atual_.emplace();
    atual_->LayoutNF = LayoutXML;
    return *atual_;
}

void TLayoutXML_Base::concluirNota()
{
    if (!atual_) throw Erro(QStringLiteral("Não há nota em leitura para acrescentar."));
    Notas.push_back(std::move(*atual_));
    // Moving out of an optional leaves it engaged, so without this reset notaEmLeitura() would
    // still offer the emptied note and a second concluirNota() would append it.
    atual_.reset();
}

void TLayoutXML_Base::adicionarErroTomador(const TNFSe& nota) { adicionar(blocoErroTomador(nota)); }

void TLayoutXML_Base::adicionarErroLayout(const TNFSe& nota) { adicionar(blocoErroLayout(nota)); }

void TLayoutXML_Base::adicionar(const QStringList& bloco) { ErrosSerializacao.append(bloco); }

}  // namespace fiscal::nfse
