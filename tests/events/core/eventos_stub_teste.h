#pragma once
// What the container and event-set tests share: a component as the screens
// leave it (the test company's certificate, the installed schemas, a fixed
// clock, the event files in the test's folder), a stand-in event class that
// counts what the containers do to it, and the signed and unsigned event
// texts the tests take in.
#include "evento_monit_teste.h"
#include "fis_quillon.h"
#include "fis_quillon_eventos.h"
#include "fis_quillon_eventos_colecao.h"
#include "fis_quillon_exception.h"

#include "test_certificates.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <utility>
#include <vector>

namespace fiscal::test {

inline const QDateTime kEmissaoEventos(QDate(2024, 3, 5), QTime(14, 7, 9));

struct ComponenteEventos {
    events::TFisQuillon quillon;
    ComponenteEventos()
    {
        const auto& pki = testPki();
        quillon.Configuracoes().Certificados().SetArquivoPFX(pki.client.pkcs12File);
        quillon.Configuracoes().Certificados().SetSenha(QString::fromLatin1(kTestPkcs12Password));
        quillon.Configuracoes().Arquivos().SetPathSchemas(QStringLiteral(FISCAL_SCHEMAS_DIR));
        quillon.Configuracoes().Arquivos().SetPathQuillon(PastaEventos());
        quillon.SetRelogio([] { return kEmissaoEventos; });
    }
    events::TEventos& eventos() { return quillon.Eventos(); }
    static QString PastaEventos() { return tempDir() + QStringLiteral("/eventos"); }
};

// An event that keeps a taken-in text, as the event base does, and counts
// its generations, read-backs and saves; told to, it fails its generation.
class TEventoStub : public events::TQuillonEvento {
public:
    using events::TQuillonEvento::TQuillonEvento;

    bool Falhar = false;
    int Geracoes = 0;
    int Leituras = 0;
    // Not empty: the read-back of every stub fails with this message.
    static inline QString FalhaDeLeitura;
    // The text the read-back found held.
    QString Lido;
    mutable std::vector<QString> Gravacoes;

    bool GerarXML() override
    {
        ++Geracoes;
        if (Falhar)
            throw events::EFisException(MensagemFalhaGeracao(QStringLiteral("falha de teste")));
        return TQuillonEvento::GerarXML();
    }
    events::TResultadoLeitura LerXML() override
    {
        ++Leituras;
        Lido = XML();
        if (!FalhaDeLeitura.isEmpty())
            return {events::TResultadoLeitura::TSituacao::Falhou, FalhaDeLeitura};
        return {events::TResultadoLeitura::TSituacao::Lido, {}};
    }
    void SaveToFile(const QString& CaminhoArquivo) const override
    {
        Gravacoes.push_back(CaminhoArquivo);
        TQuillonEvento::SaveToFile(CaminhoArquivo);
    }
};

// Gives the kinds the class for the test's length, then puts back what
// they had.
class EventosRegistrados {
public:
    template <typename Evento = TEventoStub>
    static EventosRegistrados De(std::initializer_list<events::TTipoEvento> tipos)
    {
        EventosRegistrados r;
        for (const events::TTipoEvento tipo : tipos)
            r.anteriores_.emplace_back(tipo, events::RegistrarEvento<Evento>(tipo));
        return r;
    }
    EventosRegistrados(EventosRegistrados&&) = default;
    ~EventosRegistrados()
    {
        for (auto& [tipo, fabrica] : anteriores_)
            events::RegistrarEvento(tipo, std::move(fabrica));
    }

private:
    EventosRegistrados() = default;
    std::vector<std::pair<events::TTipoEvento, events::TFabricaEvento>> anteriores_;
};

inline QString lerTexto(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << caminho.toStdString();
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// The S-2220 of the test event with the sequence, signed.
inline QString s2220Assinado(events::TFisQuillon& quillon, int sequencial)
{
    TEvtMonitTeste evento(&quillon);
    evento.Sequencial = sequencial;
    evento.GerarXML();
    return evento.Assinar(evento.XML(), QStringLiteral("evtMonit"));
}

// The hand-written S-2240 of layout S-1.2, unsigned.
inline QString s2240SemAssinatura()
{
    return lerTexto(testDataPath(QStringLiteral("events/evtExpRisco-v_S_01_02_00.xml")));
}

// A text of the kind whose element is `elemento`, taken as signed: it is
// never signed nor validated again, so it needs no real content.
inline QString textoAssinadoDe(const QString& elemento, const QString& id)
{
    return QStringLiteral("<eSocial><%1 Id=\"%2\"></%1><Signature></Signature></eSocial>").arg(elemento, id);
}

// The message of the exception the call raises; fails when none is raised.
template <typename Excecao, typename F>
QString mensagemDaExcecao(F&& f)
{
    try {
        f();
    } catch (const Excecao& e) {
        return QString::fromUtf8(e.what());
    }
    ADD_FAILURE() << "nothing was raised";
    return {};
}

}  // namespace fiscal::test
