/*
 * Exercises the route query against a fake HTTP service that records requests and gives prepared
 * answers. The address and namespace go from the configuration row, or straight from the test,
 * into the client, which posts a SOAP envelope and returns the result text or throws
 * ErroServicoVisilog. The tests compare the recorded request element by element, then the error
 * text for refusals, bad answers, lost connections and missing settings.
 */
#include "import/cliente_visilog.h"
#include "import/consulta_rotas_visilog.h"
#include "support/test_database.h"
#include "support/visilog_falso.h"

#include <QXmlStreamReader>

namespace {

const QString EnvelopeSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The elements of a SOAP request as "namespace|name|text", in document order.
QStringList elementos(const QByteArray& xml) {
    QStringList lidos;
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (!leitor.isStartElement())
            continue;
        const QString nome = leitor.namespaceUri().toString() + u'|' + leitor.name().toString();
        // These three hold child elements, on which readElementText() would raise an error, so
        // just their names are noted. The other elements are read as leaves, through to their end
        // tag.
        if (leitor.name() == QStringLiteral("Envelope") || leitor.name() == QStringLiteral("Body") ||
            leitor.name() == QStringLiteral("getRotasPer"))
            lidos << nome;
        else
            lidos << nome + u'|' + leitor.readElementText();
    }
    // atEnd() is also true after a parse error, so without this check a broken request would
    // merely give a shorter list.
    EXPECT_FALSE(leitor.hasError()) << leitor.errorString().toStdString();
    return lidos;
}

class ClienteVisilogTest : public DatabaseTest {
protected:
    // Inserts a row and does not change an existing one, so a test calls it once and alters the
    // settings later with an UPDATE.
    void configura(const QString& endereco, const QString& ns) {
        db.execute(QStringLiteral(
                       "INSERT INTO norax.config_norax (endereco_servico_visilog, namespace_servico_visilog)"
                       " VALUES (:e, :n)"),
                   {{QStringLiteral("e"), endereco}, {QStringLiteral("n"), ns}});
    }
    // Returns the message of the expected exception as text. Another exception type passes through
    // and fails the test by itself; no exception adds a failure and gives an empty string.
    QString erroDe(const std::function<void()>& chamada) {
        try {
            chamada();
        } catch (const ErroServicoVisilog& erro) {
            return QString::fromUtf8(erro.what());
        }
        ADD_FAILURE() << "no error";
        return {};
    }

    VisilogFalso servico;
};

TEST_F(ClienteVisilogTest, AsksGetRotasPerInADocumentStyleEnvelopeAndReturnsTheResultText) {
    configura(servico.endereco(), VisilogFalso::Namespace);
    // The ampersand, angle brackets, quotes and accented letter must come back unchanged through
    // XML escaping and UTF-8.
    const QString rotas =
        QStringLiteral("[{\"ROT_PLACA\":\"ABC-1234\",\"ROT_CODROTA\":\"R&D <1>\",\"OBS\":\"São\"}]");
    servico.respondeRotas(rotas);

    EXPECT_EQ(consultaRotasVisilog(db, QStringLiteral("pinhao.demo"), QStringLiteral("s3nh@\"x"),
                                   QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025")),
              rotas);

    const QList<VisilogFalso::Requisicao> recebidas = servico.requisicoes();
    // Fatal, because first() below needs a non-empty list.
    ASSERT_EQ(recebidas.size(), 1);
    const VisilogFalso::Requisicao& r = recebidas.first();
    EXPECT_EQ(r.metodo, QStringLiteral("POST"));
    EXPECT_EQ(r.caminho, VisilogFalso::Caminho);
    // The quotation marks are part of the header value, which is the namespace followed by the
    // method name.
    EXPECT_EQ(r.soapAction, QByteArray("\"http://visilog.com.br/rotas/getRotasPer\""));
    EXPECT_EQ(r.contentType, QByteArray("text/xml; charset=utf-8"));
    const QString ns = VisilogFalso::Namespace;
    // Order counts here, and the unused Lote, status and codRota are still sent as empty elements.
    // The quote in the password is escaped twice, for JSON and then for XML; reading the element
    // undoes the XML layer, so the backslash remains.
    EXPECT_EQ(
        elementos(r.corpo),
        (QStringList{EnvelopeSoap + QStringLiteral("|Envelope"), EnvelopeSoap + QStringLiteral("|Body"),
                     ns + QStringLiteral("|getRotasPer"),
                     ns + QStringLiteral("|SeacAut|[{\"AUT_CONTA\":212,\"AUT_LOCAL\":\"001\",\"AUT_SENHA\":"
                                         "\"s3nh@\\\"x\",\"AUT_USUARIO\":\"pinhao.demo\"}]"),
                     ns + QStringLiteral("|Lote|"), ns + QStringLiteral("|status|"),
                     ns + QStringLiteral("|codRota|"), ns + QStringLiteral("|dateI|01/03/2025"),
                     ns + QStringLiteral("|dateF|31/03/2025")}));
}

TEST(ConsultaRotasVisilog, AnAnswerStartingWithTLosesItsFirstTwoCharacters) {
    // An initial capital T decides the cut, whatever follows it: T1[] and T:[...] both lose two
    // characters, a lone T becomes empty, and a small t is left as it is.
    const struct {
        QString resposta, resultado;
    } casos[] = {
        {QStringLiteral("T1[]"), QStringLiteral("[]")},
        {QStringLiteral("[]"), QStringLiteral("[]")},
        {QStringLiteral("T:[{\"ROT_PLACA\":\"A\"}]"), QStringLiteral("[{\"ROT_PLACA\":\"A\"}]")},
        {QStringLiteral("T"), QString()},
        {QStringLiteral("t1[]"), QStringLiteral("t1[]")},
        {QString(), QString()},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(removePrefixoRespostaVisilog(caso.resposta), caso.resultado) << caso.resposta.toStdString();
    // Missing user and password become empty JSON strings and not null.
    EXPECT_EQ(autenticacaoVisilog(QVariant(), QVariant()),
              QStringLiteral(
                  "[{\"AUT_CONTA\":212,\"AUT_LOCAL\":\"001\",\"AUT_SENHA\":\"\",\"AUT_USUARIO\":\"\"}]"));
}

TEST_F(ClienteVisilogTest, WhatTheServiceCannotAnswerIsAClearError) {
    const ClienteVisilog cliente(servico.endereco(), VisilogFalso::Namespace, 1);
    // The returned function keeps a reference to the client, so the client must still exist when
    // erroDe() calls it.
    auto consulta = [&](const ClienteVisilog& c) {
        return [&c] {
            c.getRotasPer({}, {}, {}, {}, QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
        };
    };

    servico.respondeFalha(QStringLiteral("Usuário ou senha inválidos"));
    EXPECT_EQ(erroDe(consulta(cliente)),
              QStringLiteral("O serviço Visilog recusou a consulta: Usuário ou senha inválidos"));

    // For an HTTP error the message gives the status code and leaves out the body.
    servico.responde({503, QByteArray("Service Unavailable"), {}});
    EXPECT_EQ(erroDe(consulta(cliente)),
              QStringLiteral("O serviço Visilog respondeu com o código HTTP 503."));

    // This body is well-formed XML with status 200, so the error has to come from the missing
    // result element.
    servico.responde({200, QByteArray("<html>manutenção</html>"), {}});
    EXPECT_EQ(erroDe(consulta(cliente)),
              QStringLiteral("A resposta do serviço Visilog não traz o resultado de getRotasPer."));

    servico.respondeRotas(QStringLiteral("[]"));
    // A good answer is already prepared, but this client's namespace gives a SOAPAction that the
    // fake refuses. The message shows that the header follows the client's own namespace and that
    // the fault text reaches the user.
    const ClienteVisilog outroNamespace(servico.endereco(), QStringLiteral("http://tempuri.org/"), 1);
    EXPECT_TRUE(erroDe(consulta(outroNamespace))
                    .startsWith(QStringLiteral(
                        "O serviço Visilog recusou a consulta: Server did not recognize the value "
                        "of HTTP Header SOAPAction: \"http://tempuri.org/getRotasPer\"")));

    // The words after the prefix come from the network layer, so the test fixes just the
    // beginning.
    servico.responde({200, {}, FalhaServico::SemResposta});
    EXPECT_TRUE(erroDe(consulta(cliente))
                    .startsWith(QStringLiteral("Não foi possível consultar o serviço Visilog: ")));

    const int porta = portaFechada();
    const ClienteVisilog fechado(
        QStringLiteral("http://127.0.0.1:%1%2").arg(porta).arg(VisilogFalso::Caminho),
        VisilogFalso::Namespace, 1);
    const QString recusado = erroDe(consulta(fechado));
    EXPECT_TRUE(recusado.startsWith(QStringLiteral("Não foi possível consultar o serviço Visilog: ")));
    // The port must appear in the message, so that a wrong address can be recognised from it.
    EXPECT_TRUE(recusado.contains(QString::number(porta))) << recusado.toStdString();
}

TEST_F(ClienteVisilogTest, AServiceNotConfiguredIsSaidSo) {
    configura(QString(), VisilogFalso::Namespace);
    EXPECT_EQ(
        erroDe([&] { consultaRotasVisilog(db, {}, {}, {}, {}); }),
        QStringLiteral("O endereço do serviço Visilog não está configurado (ENDERECO_SERVICO_VISILOG em "
                       "NORAX.CONFIG_NORAX)."));
    // The address is filled in so that the check gets as far as the namespace, where two blanks
    // count as not configured. The expected error names the setting and not a failed connection,
    // so the check comes before the request.
    db.executeScript(
        QStringLiteral("UPDATE norax.config_norax SET endereco_servico_visilog = 'http://127.0.0.1:1/',"
                       " namespace_servico_visilog = '  '"));
    EXPECT_EQ(
        erroDe([&] { consultaRotasVisilog(db, {}, {}, {}, {}); }),
        QStringLiteral("O namespace do serviço Visilog não está configurado (NAMESPACE_SERVICO_VISILOG em "
                       "NORAX.CONFIG_NORAX)."));
    EXPECT_TRUE(servico.requisicoes().isEmpty());
}

} // namespace
