/*
 * Performs blocking HTTP exchanges through libcurl. send copies the request and hands it to envia,
 * which does one exchange on a fresh curl handle and fills a Response through two callbacks, one
 * for body bytes and one for header lines. send then reads the Location header and, where
 * redirecionamentoPermitido agrees, changes only the address and goes round again. An HTTP error
 * status comes back as an ordinary Response; a TransportError is thrown when curl could not start
 * or finish the transfer.
 */
#include "platform/http_client.h"

#include "platform/tamanho_maximo_resposta.h"

#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace http {

namespace {

void iniciaCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A body past the cap stops the transfer: curl sees fewer bytes taken than given and gives up.
size_t guardaCorpo(char* data, size_t size, size_t count, void* destino) {
    auto* corpo = static_cast<QByteArray*>(destino);
    const qint64 tamanho = static_cast<qint64>(size * count);
    // The cap itself is still accepted: with 10 bytes of room left, a chunk of 10 is stored and
    // one of 11 ends the transfer with CURLE_WRITE_ERROR, which envia reports as an oversized
    // answer.
    if (corpo->size() + tamanho > TamanhoMaximoResposta)
        return 0;
    corpo->append(data, static_cast<qsizetype>(tamanho));
    return size * count;
}

// curl hands over one header line at a time. Only the first colon splits it, so colons inside a
// Location value survive: "Content-Type: text/html" is stored as content-type and text/html. The
// blank line that ends the block has no colon and is skipped, yet still counted as taken, since a
// smaller number would make curl abort.
size_t guardaCabecalho(char* data, size_t size, size_t count, void* destino) {
    const QByteArray linha = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    const qsizetype dois = linha.indexOf(':');
    auto* cabecalhos = static_cast<QList<QPair<QByteArray, QByteArray>>*>(destino);
    if (linha.startsWith("HTTP/"))
        cabecalhos->clear(); // a 100 Continue or a proxy's answer comes before the real one
    else if (dois > 0)
        cabecalhos->append({linha.left(dois).trimmed().toLower(), linha.mid(dois + 1).trimmed()});
    return size * count;
}

// The address as it may appear in a message: without user information or query string.
QString enderecoParaMensagem(const QString& url) {
    const qsizetype arroba = url.indexOf('@');
    const qsizetype esquema = url.indexOf(QStringLiteral("://"));
    QString semCredenciais = url;
    if (arroba > 0 && esquema > 0 && arroba > esquema)
        semCredenciais = url.left(esquema + 3) + url.mid(arroba + 1);
    return semCredenciais.section('?', 0, 0);
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

// Lowering only the wanted name is enough because guardaCabecalho stored the names in lower case.
// The first of several equal names wins, and an absent header looks the same as an empty one.
QByteArray Response::header(const QByteArray& name) const {
    const QByteArray wanted = name.toLower();
    for (const auto& [n, v] : headers)
        if (n == wanted)
            return v;
    return {};
}

namespace {

// One exchange, no redirect followed.
Response envia(const Request& request) {
    iniciaCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw TransportError("Não foi possível iniciar a comunicação HTTP.");
    CURL* c = curl.get();

    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // send has to judge the target of a redirect itself, so curl may not follow one.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Limits the whole exchange, not just the connection: 30 seconds becomes 30000 ms. To curl,
    // zero means no limit.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds) * 1000L);

    const QByteArray method = request.method.toUpper();
    if (method == "GET")
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    else if (method == "HEAD")
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
    if (method != "GET" && method != "HEAD") {
        // curl keeps only this pointer, so request.body must stay unchanged until
        // curl_easy_perform returns. The option also makes the request a POST; CUSTOMREQUEST
        // merely replaces the method word that is sent.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }

    curl_slist* lista = nullptr;
    auto acrescenta = [&lista](const QByteArray& linha) {
        lista = curl_slist_append(lista, linha.constData());
    };
    if (!request.contentType.isEmpty())
        acrescenta("Content-Type: " + request.contentType);
    if (!request.bearer.isEmpty())
        acrescenta("Authorization: Bearer " + request.bearer.toUtf8());
    for (const auto& [nome, valor] : request.headers)
        acrescenta(nome + ": " + valor);
    acrescenta("Expect:"); // no 100-continue round trip for larger bodies
    // Holds the list until envia returns, because curl keeps a pointer to it and reads it during
    // the transfer.
    std::unique_ptr<curl_slist, SlistDeleter> cabecalhos(lista);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista);

    const QByteArray usuario = request.usuario.toUtf8();
    const QByteArray senha = request.senha.toUtf8();
    if (!request.usuario.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }

    Response response;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, guardaCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, guardaCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &response.headers);

    // An announced length past the cap is refused before its first byte.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(TamanhoMaximoResposta));

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        const QString endereco = enderecoParaMensagem(request.url);
        if (rc == CURLE_FILESIZE_EXCEEDED || rc == CURLE_WRITE_ERROR)
            throw TransportError(
                QStringLiteral("A resposta do serviço em %1 passou de %2 MB e foi abandonada.")
                    .arg(endereco)
                    .arg(TamanhoMaximoResposta / (1024 * 1024))
                    .toStdString());
        if (rc == CURLE_OPERATION_TIMEDOUT)
            throw TransportError(QStringLiteral("O serviço em %1 não respondeu em %2 segundos.")
                                     .arg(endereco)
                                     .arg(request.timeoutSeconds)
                                     .toStdString());
        throw TransportError(QStringLiteral("Falha na comunicação com %1: %2")
                                 .arg(endereco, QString::fromUtf8(curl_easy_strerror(rc)))
                                 .toStdString());
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

constexpr int maximoRedirecionamentos = 5;

} // namespace

bool redirecionamentoPermitido(const QString& de, const QString& para) {
    const QUrl origem(de), destino(para);
    // A target without a host is refused, so a relative Location must be resolved before it is
    // passed in, as send does.
    if (!origem.isValid() || !destino.isValid() || destino.host().isEmpty())
        return false;
    if (origem.host().compare(destino.host(), Qt::CaseInsensitive) != 0)
        return false;
    // Credentials typed into an address never travel to the next one.
    if (!destino.userInfo().isEmpty())
        return false;
    const QString a = origem.scheme().toLower(), b = destino.scheme().toLower();
    // The step up to https returns before the ports are compared, since the defaults 80 and 443
    // would differ.
    if (a == QStringLiteral("http") && b == QStringLiteral("https"))
        return true;
    if (a != b || (b != QStringLiteral("http") && b != QStringLiteral("https")))
        return false;
    // Both schemes are equal by now, so one default serves both sides: http without a port matches
    // http with port 80.
    const int padrao = a == QStringLiteral("https") ? 443 : 80;
    return origem.port(padrao) == destino.port(padrao);
}

// Makes six exchanges at most, the first and five hops; when saltos reaches 5 the redirect
// response itself is returned. timeoutSeconds starts afresh for each exchange, so with 30 a full
// chain may take up to 180 seconds.
Response send(const Request& request) {
    Request atual = request;
    for (int saltos = 0;; ++saltos) {
        Response response = envia(atual);
        const QByteArray location = response.header("location");
        if (response.status < 300 || response.status > 399 || location.isEmpty() ||
            saltos == maximoRedirecionamentos)
            return response;
        // 307 and 308 repeat the request as it was; the others turn it into a GET, which a body of
        // ours must never quietly become.
        const bool repete = response.status == 307 || response.status == 308;
        const QByteArray metodo = atual.method.toUpper();
        if (!repete && metodo != "GET" && metodo != "HEAD")
            return response;
        const QString proximo =
            QUrl(atual.url).resolved(QUrl(QString::fromUtf8(location))).toString(QUrl::FullyEncoded);
        if (!redirecionamentoPermitido(atual.url, proximo))
            return response;
        // Method, body, headers and credentials stay in atual and go out again on the next round,
        // which is why the check above has to come first.
        atual.url = proximo;
    }
}

QByteArray urlEncode(const QString& value) {
    return value.toUtf8().toPercentEncoding();
}

} // namespace http
