// The HTTP client against a real server on 127.0.0.1 that records what it receives.
#include "platform/http_client.h"
#include "platform/tamanho_maximo_resposta.h"
#include "support/fake_http_server.h"
#include "support/falha_servico.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The answers each test reads back; the fake records what it receives.
class ServidorGravador : public FakeHttpServer {
public:
    ServidorGravador() {
        post("/eco", [](const httplib::Request&, httplib::Response& res) {
            res.status = 201;
            res.set_header("X-Id", "77");
            res.set_content(R"({"id":77})", "application/json");
        });
        get("/consulta",
            [](const httplib::Request&, httplib::Response& res) { res.set_content("<ok/>", "text/xml"); });
        get("/desvio", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://127.0.0.1:1/outro");
        });
        get("/lento", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            res.set_content("tarde", "text/plain");
        });
        get("/falha", [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_content("fora do ar", "text/plain");
        });
        start();
    }
    std::vector<Request> recebidos() const { return requests(); }
};

TEST(HttpClient, SendsMethodBodyAndHeadersAndReadsTheAnswer) {
    ServidorGravador servidor;
    http::Request req;
    req.method = "POST";
    req.url = servidor.url("/eco");
    req.body = R"({"nome":"Água"})";
    req.contentType = "application/json";
    req.bearer = QStringLiteral("tok-123");
    req.headers = {{"X-Empresa", "2"}};
    const http::Response resp = http::send(req);

    EXPECT_EQ(resp.status, 201);
    EXPECT_TRUE(resp.ok());
    EXPECT_EQ(resp.body, QByteArray(R"({"id":77})"));
    EXPECT_EQ(resp.header("x-id"), QByteArray("77"));
    const auto recebidos = servidor.recebidos();
    ASSERT_EQ(recebidos.size(), 1u);
    EXPECT_EQ(recebidos[0].method, "POST");
    EXPECT_EQ(recebidos[0].body, R"({"nome":"Água"})");
    EXPECT_EQ(recebidos[0].header("Content-Type"), "application/json");
    EXPECT_EQ(recebidos[0].header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(recebidos[0].header("X-Empresa"), "2");
}

TEST(HttpClient, BasicAuthenticationGoesInTheHeaderAndQueryValuesAreEncoded) {
    ServidorGravador servidor;
    http::Request req;
    req.url = servidor.url("/consulta") + "?cnpj=" + QString::fromLatin1(http::urlEncode("12&34#5")) +
              "&grupo=" + QString::fromLatin1(http::urlEncode(QStringLiteral("São Paulo/1")));
    req.usuario = QStringLiteral("gerente");
    req.senha = QStringLiteral("s3nh@");
    const http::Response resp = http::send(req);

    EXPECT_EQ(resp.status, 200);
    const auto recebidos = servidor.recebidos();
    ASSERT_EQ(recebidos.size(), 1u);
    EXPECT_EQ(recebidos[0].method, "GET");
    // base64("gerente:s3nh@")
    EXPECT_EQ(recebidos[0].header("Authorization"), "Basic Z2VyZW50ZTpzM25oQA==");
    ASSERT_EQ(recebidos[0].params.size(), 2u);
    EXPECT_EQ(recebidos[0].param("cnpj"), "12&34#5");
    EXPECT_EQ(recebidos[0].param("grupo"), "São Paulo/1");
}

TEST(HttpClient, ARedirectIsReturnedNotFollowedAndAnErrorStatusIsAnAnswer) {
    ServidorGravador servidor;
    http::Request req;
    req.url = servidor.url("/desvio");
    const http::Response desvio = http::send(req);
    EXPECT_EQ(desvio.status, 302);
    EXPECT_FALSE(desvio.ok());
    EXPECT_EQ(desvio.header("Location"), QByteArray("http://127.0.0.1:1/outro"));

    req.url = servidor.url("/falha");
    const http::Response falha = http::send(req);
    EXPECT_EQ(falha.status, 503);
    EXPECT_EQ(falha.body, QByteArray("fora do ar"));
}

TEST(HttpClient, ARedirectToTheSameServiceIsFollowedWithItsCredentialsAndBody) {
    FakeHttpServer servidor;
    servidor.get("/antigo", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/novo?de=antigo", 301);
    });
    servidor.get("/novo", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"ok":true})", "application/json");
    });
    servidor.post("/viagem", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/v2/viagem", 308);
    });
    servidor.post("/v2/viagem", [](const httplib::Request&, httplib::Response& res) {
        res.status = 201;
        res.set_content(R"({"cod_viagem":1})", "application/json");
    });
    servidor.post("/cadastro", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/cadastro/novo", 302);
    });
    servidor.start();

    http::Request get;
    get.url = servidor.url("/antigo");
    get.usuario = QStringLiteral("gerente");
    get.senha = QStringLiteral("s3nh@");
    const http::Response seguido = http::send(get);
    EXPECT_EQ(seguido.status, 200);
    EXPECT_EQ(seguido.body, QByteArray(R"({"ok":true})"));

    http::Request post;
    post.method = "POST";
    post.url = servidor.url("/viagem");
    post.body = R"({"viagem":[]})";
    post.contentType = "application/json";
    post.bearer = QStringLiteral("tok-9");
    EXPECT_EQ(http::send(post).status, 201);

    // A 302 would turn the POST into a GET without its body: it comes back as it came.
    post.url = servidor.url("/cadastro");
    EXPECT_EQ(http::send(post).status, 302);

    const auto recebidos = servidor.requests();
    ASSERT_EQ(recebidos.size(), 5u);
    EXPECT_EQ(recebidos[1].path, "/novo");
    EXPECT_EQ(recebidos[1].param("de"), "antigo");
    EXPECT_EQ(recebidos[1].header("Authorization"), "Basic Z2VyZW50ZTpzM25oQA==");
    EXPECT_EQ(recebidos[3].method, "POST");
    EXPECT_EQ(recebidos[3].path, "/v2/viagem");
    EXPECT_EQ(recebidos[3].body, R"({"viagem":[]})");
    EXPECT_EQ(recebidos[3].header("Authorization"), "Bearer tok-9");
    EXPECT_EQ(recebidos[4].path, "/cadastro");
}

TEST(HttpClient, RedirectsStayOnTheSameHostAndNeverDropToPlainHttp) {
    struct Caso {
        const char* de;
        const char* para;
        bool permitido;
    };
    const Caso casos[] = {
        {"http://api.exemplo.com.br/v1/a", "http://api.exemplo.com.br/v1/b", true},
        {"http://api.exemplo.com.br/v1/a", "https://api.exemplo.com.br/v1/a", true},
        {"http://api.exemplo.com.br:8080/a", "https://API.exemplo.com.br:8443/a", true},
        {"https://api.exemplo.com.br/a", "https://api.exemplo.com.br:443/b", true},
        {"https://api.exemplo.com.br/a", "http://api.exemplo.com.br/a", false},
        {"http://api.exemplo.com.br/a", "http://outro.exemplo.com.br/a", false},
        {"https://api.exemplo.com.br/a", "https://api.exemplo.com.br.ladrao.net/a", false},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:9090/a", false},
        {"https://api.exemplo.com.br/a", "https://fulano:x@api.exemplo.com.br/a", false},
        {"https://api.exemplo.com.br/a", "ftp://api.exemplo.com.br/a", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(http::redirecionamentoPermitido(QString::fromLatin1(c.de), QString::fromLatin1(c.para)),
                  c.permitido)
            << c.de << " -> " << c.para;
}

TEST(HttpClient, TransportFailuresRaiseWithoutCredentialsInTheText) {
    ServidorGravador servidor;
    http::Request lento;
    lento.url = servidor.url("/lento");
    lento.timeoutSeconds = 1;
    try {
        http::send(lento);
        FAIL() << "a stalled service must raise";
    } catch (const http::TransportError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("O serviço em %1 não respondeu em 1 segundos.").arg(servidor.url("/lento")));
    }

    // Port 1 on the loopback refuses the connection.
    http::Request recusado;
    recusado.url = QStringLiteral("http://fulano:segredo@127.0.0.1:1/api?token=abc123");
    recusado.senha = QStringLiteral("outro-segredo");
    try {
        http::send(recusado);
        FAIL() << "a refused connection must raise";
    } catch (const http::TransportError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Falha na comunicação com http://127.0.0.1:1/api: ")))
            << e.what();
        EXPECT_FALSE(e.text().contains(QStringLiteral("segredo")));
        EXPECT_FALSE(e.text().contains(QStringLiteral("abc123")));
    }
}

// Zeros of the length given, announced in Content-Length and sent in blocks.
void corpoDeTamanho(httplib::Response& res, size_t tamanho) {
    res.set_content_provider(tamanho, "application/octet-stream",
                             [](size_t, size_t length, httplib::DataSink& sink) {
                                 static const std::string bloco(1024 * 1024, '0');
                                 return sink.write(bloco.data(), std::min(length, bloco.size()));
                             });
}

TEST(HttpClient, ABodyPastTheCapIsAbandonedWithAClearMessage) {
    FakeHttpServer servidor;
    servidor.get("/sem-fim", [&servidor](const httplib::Request&, httplib::Response& res) {
        jogaFalha(FalhaServico::CorpoSemFim, servidor, res, R"({"data":[1,2,3]})", {}, "application/json");
    });
    servidor.get("/anunciado", [](const httplib::Request&, httplib::Response& res) {
        corpoDeTamanho(res, TamanhoMaximoResposta + 1);
    });
    servidor.get("/no-limite", [](const httplib::Request&, httplib::Response& res) {
        corpoDeTamanho(res, TamanhoMaximoResposta);
    });
    servidor.start();

    for (const char* caminho : {"/sem-fim", "/anunciado"}) {
        SCOPED_TRACE(caminho);
        http::Request req;
        req.url = servidor.url(QString::fromLatin1(caminho)) + QStringLiteral("?token=abc123");
        try {
            http::send(req);
            ADD_FAILURE() << "a body past the cap must raise";
        } catch (const http::TransportError& e) {
            EXPECT_EQ(e.text(),
                      QStringLiteral("A resposta do serviço em %1 passou de 64 MB e foi abandonada.")
                          .arg(servidor.url(QString::fromLatin1(caminho))));
        }
    }

    http::Request req;
    req.url = servidor.url(QStringLiteral("/no-limite"));
    EXPECT_EQ(http::send(req).body.size(), TamanhoMaximoResposta);
}

} // namespace
