// The floor of the Roadnet import: the statements the importer sends, in its order and with its
// values, prepared once each and sent bare through libpq. What is left above it is the cost of our
// own layers; what is in it is the cost of the design (one round trip per statement).

#include "contador_libpq.h"
#include "medicoes.h"

#include <QFile>
#include <algorithm>
#include <libpq-fe.h>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Owns one libpq connection and turns a failed statement into std::runtime_error, so a floor stops
// at its first error. Statements go one at a time and each waits for its answer: executa sends
// plain text, valor a named prepared statement.
class Conexao {
public:
    explicit Conexao(const QString& banco) : conexao_(PQconnectdb(banco.toUtf8().constData())) {
        if (PQstatus(conexao_) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conexao_));
        PQsetClientEncoding(conexao_, "UTF8");
    }
    // When a statement throws between BEGIN and COMMIT, unwinding reaches this destructor, and
    // closing the connection makes the server roll the open transaction back.
    ~Conexao() { PQfinish(conexao_); }
    // A copy would hold the same PGconn and PQfinish would run on it twice.
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // PQexec accepts several statements in one string and sends them in one round trip; the
    // session set-up relies on that. Rows are not returned, so a query whose value matters goes
    // through valor.
    void executa(const char* sql) { confere(PQexec(conexao_, sql)); }

    // Prepared on first use, as the database layer does.
    std::string valor(const char* nome, const char* sql, std::initializer_list<std::string_view> parametros,
                      const std::vector<int>& binarios = {}) {
        // The name alone decides whether to prepare, so within one connection a name must always
        // go with the same SQL: a second text under a used name would be ignored and the first one
        // run. The floors do give "pedido", "veiculo" and "romaneio" different texts, which works
        // because each floor opens its own Conexao.
        auto& preparado = preparados_[nome];
        if (!preparado) {
            // No parameter types are given, so the server infers each one from the SQL. That is
            // why numbers, dates and codes can all be passed as strings.
            confere(PQprepare(conexao_, nome, sql, int(parametros.size()), nullptr));
            preparado = true;
        }
        // The views need not end in a NUL, but libpq reads text parameters as C strings, hence the
        // copies. The vector must not change afterwards, because valores points into its strings.
        std::vector<std::string> textos(parametros.begin(), parametros.end());
        std::vector<const char*> valores;
        std::vector<int> tamanhos, formatos;
        for (std::size_t i = 0; i < textos.size(); ++i) {
            valores.push_back(textos[i].c_str());
            tamanhos.push_back(int(textos[i].size()));
            // binarios lists zero-based parameter positions. Those go in binary format, where
            // libpq uses the length from tamanhos and embedded NULs survive; for text parameters
            // it ignores the length.
            formatos.push_back(std::find(binarios.begin(), binarios.end(), int(i)) != binarios.end() ? 1 : 0);
        }
        PGresult* r = PQexecPrepared(conexao_, nome, int(valores.size()), valores.data(), tamanhos.data(),
                                     formatos.data(), 0);
        const ExecStatusType s = PQresultStatus(r);
        std::string primeiro;
        // The value has to be copied before confere, which frees the result. No rows, a NULL in
        // the first column and a statement without a result set all come back as an empty string,
        // so callers cannot tell them apart.
        if (s == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0)
            primeiro = PQgetvalue(r, 0, 0);
        confere(r);
        return primeiro;
    }

private:
    // Takes ownership of the result. Status and message are copied out before PQclear, since the
    // message belongs to the result. A null result, which libpq returns when it cannot even send,
    // reads as a fatal error and throws too.
    void confere(PGresult* r) {
        const ExecStatusType s = PQresultStatus(r);
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
            throw std::runtime_error(erro);
    }

    PGconn* conexao_;
    std::map<std::string, bool> preparados_;
};

// One line of the Roadnet answer. The values stay as text because they are sent on as text
// parameters; rota is just compared with the previous line's to find where a load begins.
struct Parada {
    std::string placa, distancia, sequencia, pedido, rota;
};

// Returns a narrower view of the same characters, so the result lives no longer than the buffer
// behind it. Dropping '\r' at the end lets files with Windows line endings give a clean last
// field.
std::string_view apara(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits on '\n' and then on ';', keeping the file's order, which the grouping by route depends
// on. A final newline adds no extra entry, but a blank line in the middle gives a Parada of empty
// strings.
std::vector<Parada> leParadas(const QByteArray& conteudo) {
    std::vector<Parada> paradas;
    std::string_view resto(conteudo.constData(), std::size_t(conteudo.size()));
    while (!resto.empty()) {
        const std::size_t fimLinha = resto.find('\n');
        std::string_view linha = resto.substr(0, fimLinha);
        resto = fimLinha == std::string_view::npos ? std::string_view() : resto.substr(fimLinha + 1);
        std::string_view campos[6];
        // Six fields are read whatever the line holds: missing ones come out empty and anything
        // after the sixth is dropped. The fourth, campos[3], is read to keep the positions right
        // and then left out of the Parada.
        for (auto& campo : campos) {
            const std::size_t fim = linha.find(';');
            campo = apara(linha.substr(0, fim));
            linha = fim == std::string_view::npos ? std::string_view() : linha.substr(fim + 1);
        }
        Parada p{std::string(campos[0]), std::string(campos[1]), std::string(campos[2]),
                 std::string(campos[4]), std::string(campos[5])};
        // The server's numeric input takes a point as decimal separator, so "12,5" becomes "12.5"
        // before it is sent as KM_FINAL.
        for (char& c : p.distancia)
            if (c == ',')
                c = '.';
        paradas.push_back(std::move(p));
    }
    return paradas;
}

// The session as the host leaves it.
void preparaSessao(Conexao& conexao, int empresa) {
    conexao.executa(QStringLiteral("call norax.set_nls_parameters(); call norax.pkg_norax_set_empresa(%1);")
                        .arg(empresa)
                        .toUtf8()
                        .constData());
}

// The keys split CLAUSULA_IN into lists: 2 collects the loads of the run and 3 the orders of the
// current load. Key 1 is cleared but never filled here.
const char* const LimpaChave = "DELETE FROM NORAX.CLAUSULA_IN WHERE CHAVE = $1";
const char* const InsereChave = "INSERT INTO NORAX.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( $1 , $2 )";
// The sequence's name is a parameter, so one prepared statement, "proximo", serves the loads, the
// returns and the return's orders.
const char* const Proximo = "SELECT nextval($1::regclass) SEQUENCIAL";
// A file import's load (Roadnet and PathFind): $7 the route's toll.
const char* const InsereRomaneioArquivo =
    "INSERT INTO NORAX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPORTACAO, "
    "TIPO_TRANSPORTE, EXPEDIDO, LIBERADO, VALOR_FRETE, LOCAL_EXPEDICAO, "
    "POSSUI_ROMANEIO_TRANSBORDO, CODIGO_MODALIDADE_FRETE, FRETE, DATA, DATA_SAIDA, KM_FINAL, "
    "KM_INICIAL, VALE, SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, "
    "NAO_POSSUI_BO, NAO_POSSUI_CHEQUE, PAGAR_DESCARGA, PAGAR_ENTREGA, "
    "DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, USUARIO_VISTO, CODIGO_VEICULO, VALOR_PEDAGIO) "
    "VALUES ($1, $2, 0, 'PR', 0, 1, 0, 'L', 0, $3, 'E', date_trunc('second', "
    "statement_timestamp())::timestamp, "
    "date_trunc('second', statement_timestamp())::timestamp, $4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
    "0, 0, $5, $6, $7)";
const char* const InsereRetornoPedido =
    "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO, "
    "ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO) "
    "VALUES ($1, $2, $3, $4, $5, $6)";

// The transaction opened with the stamps and the return record every import starts with.
struct RetornoPiso {
    std::string id, usuario, agora;
};
// Leaves the transaction open; the caller must commit. The stamp is read once and reused for the
// return record and for each order's inclusion date, so they carry the same second however long
// the run takes.
RetornoPiso abreRetorno(Conexao& conexao, const std::string& empresa, const char* nomeArquivo) {
    RetornoPiso retorno;
    conexao.executa("BEGIN");
    retorno.usuario = conexao.valor("usuario", "select session_user \"USER\"", {});
    retorno.agora =
        conexao.valor("agora", "SELECT date_trunc('second', statement_timestamp())::timestamp \"Data\"", {});
    retorno.id = conexao.valor("proximo", Proximo, {"NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR"});
    conexao.valor("retorno",
                  "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, "
                  "DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO) VALUES ($1, $2, $3, $4, 'F')",
                  {retorno.id, empresa, retorno.agora, nomeArquivo});
    return retorno;
}

// The three checks of an order, a query each.
void conferePedido(Conexao& conexao, const std::string& pedido, const std::string& empresa) {
    conexao.valor("empresa",
                  "SELECT 1 FROM NORAX_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO=$1 AND P.CODIGO_EMPRESA=$2",
                  {pedido, empresa});
    conexao.valor("vinculo",
                  "SELECT R.SEQUENCIAL_ROMANEIO FROM NORAX_VEN.ROMANEIO R JOIN NORAX_VEN.PEDIDO P ON "
                  "R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO WHERE P.SEQUENCIAL_PEDIDO=$1 AND "
                  "P.CODIGO_EMPRESA=$2",
                  {pedido, empresa});
    conexao.valor("cancelado",
                  "SELECT 1 FROM NORAX_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO=$1 AND P.CODIGO_EMPRESA=$2 "
                  "AND P.SITUACAO IN ('C','R')",
                  {pedido, empresa});
}

// A file import's end: the commit, the stored file and the sequence adjustment of its loads.
void concluiArquivo(Conexao& conexao, const QByteArray& conteudo, const RetornoPiso& retorno) {
    conexao.executa("COMMIT");
    conexao.valor("arquivo",
                  "UPDATE NORAX_VEN.RETORNO_ROTEIRIZADOR SET ARQUIVO = $1 WHERE ID_RETORNO_ROTEIRIZADOR = $2",
                  {std::string_view(conteudo.constData(), std::size_t(conteudo.size())), retorno.id}, {0});
    conexao.executa(
        "DO $$ DECLARE reg record; BEGIN FOR reg IN (SELECT NUMERO FROM NORAX.CLAUSULA_IN WHERE "
        "CHAVE = 2) LOOP CALL norax_ven.pkg_romaneio_ajusta_sequencia_pedidos(reg.numero); END LOOP; "
        "END $$");
}

// Outside the measurement: the batch's orders the floor routed.
void confereRoteirizados(Conexao& conexao, int esperado) {
    const std::string roteirizados = conexao.valor(
        "confere",
        "SELECT count(*) FROM norax_ven.pedido WHERE sequencial_pedido IN (SELECT sequencial_pedido FROM "
        "bench.lote) AND sequencial_romaneio IS NOT NULL",
        {});
    if (std::stoi(roteirizados) != esperado)
        throw std::runtime_error(roteirizados + " pedidos roteirizados; esperados " +
                                 std::to_string(esperado));
}

QByteArray leArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("não foi possível ler " + caminho.toStdString());
    return arquivo.readAll();
}

} // namespace

ResultadoMedicao medePisoImportacao(const ContextoMedicao& contexto) {
    Conexao conexao(contexto.banco);
    preparaSessao(conexao, contexto.empresa);
    const std::string empresa = std::to_string(contexto.empresa);
    // Reset after the session set-up and before the stopwatch starts, so connecting and preparing
    // the session count in neither figure.
    contador_libpq::zera();

    const Cronometro cronometro;
    const QByteArray conteudo = leArquivo(contexto.arquivo);
    const std::vector<Parada> paradas = leParadas(conteudo);

    // Both clears run before abreRetorno sends BEGIN, so they are committed on their own and stay
    // done even if the import later fails.
    conexao.valor("limpa", LimpaChave, {"1"});
    conexao.valor("limpa", LimpaChave, {"2"});
    const RetornoPiso retorno = abreRetorno(conexao, empresa, "retorno.txt");

    std::string rotaAnterior = "0", romaneio;
    for (const Parada& p : paradas) {
        // A load opens whenever the route differs from the line before, so the lines of a route
        // must be adjacent: routes 1, 1, 2 give two loads, while 1, 2, 1 would give three. Plate
        // and distance come from the first line of the group. The starting "0" makes a first route
        // of 1 count as a change.
        if (p.rota != rotaAnterior) {
            conexao.valor("limpa", LimpaChave, {"3"});
            romaneio = conexao.valor("proximo", Proximo, {"NORAX_VEN.SQ_ROMANEIO"});
            // Blanks and hyphens are removed on both sides, so "ABC-1234" matches "ABC 1234". A
            // plate with nothing left becomes NULL, which equals no vehicle, and veiculo is then
            // empty.
            const std::string veiculo = conexao.valor(
                "veiculo",
                "SELECT E.CODIGO_EQUIPAMENTO FROM NORAX_FRO.EQUIPAMENTO E WHERE "
                "REPLACE(REPLACE(TRIM(E.NUMERO_PLACA),'-', ''),' ','') = "
                "NULLIF(REPLACE(REPLACE(TRIM($1),'-', "
                "''),' ',''), '') AND E.ATIVO_INATIVO = 'A' ORDER BY E.CODIGO_EQUIPAMENTO LIMIT 1",
                {p.placa});
            conexao.valor("romaneio", InsereRomaneioArquivo,
                          {romaneio, empresa, "0", p.distancia, retorno.usuario, veiculo, "0"});
            conexao.valor("insere", InsereChave, {"2", romaneio});
            rotaAnterior = p.rota;
        }
        conferePedido(conexao, p.pedido, empresa);
        const std::string id =
            conexao.valor("proximo", Proximo, {"NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO"});
        conexao.valor("retornoPedido", InsereRetornoPedido,
                      {id, retorno.id, empresa, p.placa, p.sequencia, p.pedido});
        conexao.valor("insere", InsereChave, {"3", p.pedido});
        // The IS NULL condition makes the first load win: an order that already has one matches no
        // row, which is not an error. The return record above is written either way.
        conexao.valor("pedido",
                      "UPDATE NORAX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = $1, ORDEM_CARREGAMENTO = $2, "
                      "ORDEM_ENTREGA = $2, USUARIO_INCLUSAO_ROMANEIO = $3, DATA_INCLUSAO_ROMANEIO = $4 "
                      "WHERE SEQUENCIAL_PEDIDO = $5 AND SEQUENCIAL_ROMANEIO IS NULL",
                      {romaneio, p.sequencia, retorno.usuario, retorno.agora, p.pedido});
    }
    concluiArquivo(conexao, conteudo, retorno);
    const ResultadoMedicao resultado = cronometro.fim(contador_libpq::comandos());
    confereRoteirizados(conexao, contexto.esperado);
    return resultado;
}

namespace {

// 1-based positions of a fixed-width line, blanks trimmed.
std::string campo(std::string_view linha, std::size_t inicio, std::size_t tamanho) {
    if (linha.size() < inicio)
        return {};
    return std::string(apara(linha.substr(inicio - 1, tamanho)));
}

} // namespace

ResultadoMedicao medePisoImportacaoPathfind(const ContextoMedicao& contexto) {
    Conexao conexao(contexto.banco);
    preparaSessao(conexao, contexto.empresa);
    const std::string empresa = std::to_string(contexto.empresa);
    contador_libpq::zera();

    const Cronometro cronometro;
    const QByteArray conteudo = leArquivo(contexto.arquivo);
    // These views point into conteudo, which therefore has to stay alive and unchanged until the
    // loop is over.
    std::vector<std::string_view> linhas;
    for (std::string_view resto(conteudo.constData(), std::size_t(conteudo.size())); !resto.empty();) {
        const std::size_t fim = resto.find('\n');
        std::string_view linha = resto.substr(0, fim);
        if (!linha.empty() && linha.back() == '\r')
            linha.remove_suffix(1);
        linhas.push_back(linha);
        resto = fim == std::string_view::npos ? std::string_view() : resto.substr(fim + 1);
    }

    conexao.valor("limpa", LimpaChave, {"1"});
    conexao.valor("limpa", LimpaChave, {"2"});
    const RetornoPiso retorno = abreRetorno(conexao, empresa, "retorno.txt");

    std::string romaneio;
    // The kind of line is decided in order: HEADER opens a load, POLY in the first 16 characters
    // adds the path to it, and the rest are orders. The last two use the current romaneio, so a
    // header has to come before them.
    for (const std::string_view linha : linhas) {
        if (apara(linha.substr(0, 7)) == "HEADER") {
            conexao.valor("limpa", LimpaChave, {"3"});
            romaneio = conexao.valor("proximo", Proximo, {"NORAX_VEN.SQ_ROMANEIO"});
            const std::string veiculo = conexao.valor(
                "veiculo",
                "SELECT E.CODIGO_EQUIPAMENTO FROM NORAX_FRO.EQUIPAMENTO E WHERE "
                "REPLACE(TRIM(E.NUMERO_PLACA),'-', ' ') = NULLIF(REPLACE(TRIM($1),'-', ' '), '') "
                "AND E.ATIVO_INATIVO = 'A' ORDER BY E.CODIGO_EQUIPAMENTO LIMIT 1",
                {campo(linha, 8, 8)});
            conexao.valor(
                "romaneio", InsereRomaneioArquivo,
                {romaneio, empresa, "0", campo(linha, 76, 8), retorno.usuario, veiculo, campo(linha, 84, 7)});
            conexao.valor("insere", InsereChave, {"2", romaneio});
            continue;
        }
        if (linha.substr(0, 16).find("POLY") != std::string_view::npos) {
            // The path starts at position 17 and is sent untrimmed, unlike the fields read through
            // campo.
            conexao.valor(
                "polyline",
                "UPDATE NORAX_VEN.ROMANEIO SET POLYLINE_ROTEIRIZADOR = $1 WHERE SEQUENCIAL_ROMANEIO = $2",
                {linha.substr(16), romaneio});
            continue;
        }
        const std::string pedido = campo(linha, 44, 15);
        conferePedido(conexao, pedido, empresa);
        const std::string id =
            conexao.valor("proximo", Proximo, {"NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO"});
        conexao.valor("retornoPedido", InsereRetornoPedido,
                      {id, retorno.id, empresa, campo(linha, 8, 8), campo(linha, 17, 3), pedido});
        const std::string local = conexao.valor(
            "local",
            "SELECT P.SEQUENCIAL_LOCAL_ENTREGA FROM NORAX_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = $1",
            {pedido});
        conexao.valor("insere", InsereChave, {"3", pedido});
        // Unlike the Roadnet update, this one does not set the loading and delivery order; the
        // line's sequence, positions 17 to 19, goes to the return record above.
        conexao.valor(
            "pedido",
            "UPDATE NORAX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = $1, USUARIO_INCLUSAO_ROMANEIO = $2, "
            "DATA_INCLUSAO_ROMANEIO = $3 WHERE SEQUENCIAL_PEDIDO = $4 AND SEQUENCIAL_ROMANEIO IS NULL",
            {romaneio, retorno.usuario, retorno.agora, pedido});
        // The setting is asked again for each order and its answer is not used: the coordinates
        // below are written regardless, so the floor matches a company that has the update turned
        // on.
        conexao.valor(
            "atualizar",
            "SELECT ATUALIZAR_COORDENADAS_CLIENTE FROM NORAX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = $1",
            {empresa});
        const std::string latitude = campo(linha, 62, 10), longitude = campo(linha, 73, 10);
        // The empty test must come first, since std::stod throws on an empty string. An order with
        // a delivery place above 0 updates that place; with none, or with 0, the client in
        // positions 20 to 34 is updated. Blank coordinates are stored as NULL.
        if (!local.empty() && std::stod(local) > 0)
            conexao.valor("localCoordenadas",
                          "UPDATE NORAX_FIN.LOCAL_ENTREGA SET LATITUDE = CAST(NULLIF($1, '') AS numeric), "
                          "LONGITUDE = CAST(NULLIF($2, '') AS numeric) WHERE SEQUENCIAL_LOCAL_ENTREGA = $3",
                          {latitude, longitude, local});
        else
            conexao.valor("clienteCoordenadas",
                          "UPDATE NORAX_FIN.CLIENTE SET LATITUDE = CAST(NULLIF($1, '') AS numeric), "
                          "LONGITUDE = CAST(NULLIF($2, '') AS numeric) WHERE CODIGO_CLIENTE = $3",
                          {latitude, longitude, campo(linha, 20, 15)});
    }
    concluiArquivo(conexao, conteudo, retorno);
    const ResultadoMedicao resultado = cronometro.fim(contador_libpq::comandos());
    confereRoteirizados(conexao, contexto.esperado);
    return resultado;
}

ResultadoMedicao medePisoImportacaoVisilog(const ContextoMedicao& contexto) {
    Conexao conexao(contexto.banco);
    preparaSessao(conexao, contexto.empresa);
    const std::string empresa = std::to_string(contexto.empresa);
    // Read before the stopwatch starts, unlike in the two file floors: here the file takes the
    // place of the service's answer, so only parsing it belongs to the measured time.
    const QByteArray resposta = leArquivo(contexto.arquivo);
    contador_libpq::zera();

    const Cronometro cronometro;
    const nlohmann::json rotas =
        nlohmann::json::parse(resposta.constData(), resposta.constData() + resposta.size());
    conexao.valor("limpa", LimpaChave, {"1"});
    const RetornoPiso retorno = abreRetorno(conexao, empresa, "WSVisilog.txt");
    // The keys read from each route and order must be present, because operator[] on a const json
    // neither adds nor reports a missing one. A value of the wrong type makes get throw.
    for (const nlohmann::json& rota : rotas) {
        const std::string placa = rota["ROT_PLACA"].get<std::string>();
        const std::string romaneio = conexao.valor("proximo", Proximo, {"NORAX_VEN.SQ_ROMANEIO"});
        const std::string veiculo =
            conexao.valor("veiculo",
                          "SELECT E.CODIGO_EQUIPAMENTO FROM NORAX_FRO.EQUIPAMENTO E WHERE "
                          "REPLACE(REPLACE(E.NUMERO_PLACA,'-', ''),' ','') = NULLIF(REPLACE(REPLACE($1,'-', "
                          "''),' ',''), '') "
                          "AND E.ATIVO_INATIVO = 'A' ORDER BY E.CODIGO_EQUIPAMENTO LIMIT 1",
                          {placa});
        // The carrier is found through the vehicle's owner, whose document must equal the carrier
        // entity's. Several may match; the query has no LIMIT, and valor keeps the first row, the
        // lowest number. No match gives an empty string, which the insert below turns into NULL.
        const std::string transportadora = conexao.valor(
            "transportadora",
            "SELECT T.SEQUENCIAL_TRANSPORTADORA FROM NORAX_VEN.TRANSPORTADORA T, NORAX_VEN.ENTIDADE E, "
            "NORAX_FRO.EQUIPAMENTO EQ, NORAX_FRO.PROPRIETARIO P WHERE E.ID_ENTIDADE = T.ID_ENTIDADE AND "
            "EQ.CODIGO_PROPRIETARIO = P.CODIGO_PROPRIETARIO AND P.CNPJ_CPF = E.CPF_CNPJ AND "
            "EQ.CODIGO_EQUIPAMENTO = $1 ORDER BY T.SEQUENCIAL_TRANSPORTADORA",
            {veiculo});
        conexao.valor(
            "romaneio",
            "INSERT INTO NORAX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPORTACAO, "
            "TIPO_TRANSPORTE, EXPEDIDO, LIBERADO, VALOR_FRETE, LOCAL_EXPEDICAO, "
            "POSSUI_ROMANEIO_TRANSBORDO, CODIGO_MODALIDADE_FRETE, DATA, DATA_SAIDA, KM_FINAL, "
            "KM_INICIAL, VALE, SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, "
            "NAO_POSSUI_BO, NAO_POSSUI_CHEQUE, PAGAR_DESCARGA, PAGAR_ENTREGA, "
            "DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, USUARIO_VISTO, CODIGO_VEICULO, PLACA_VEICULO, "
            "SEQUENCIAL_TRANSPORTADORA) VALUES ($1, $2, 0, 'TE', 0, 1, 0, 'L', 0, $3, "
            "date_trunc('second', statement_timestamp())::timestamp, "
            "date_trunc('second', statement_timestamp())::timestamp, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
            "0, 0, 0, 0, $4, $5, $6, NULLIF($7, '')::numeric)",
            {romaneio, empresa, "0", retorno.usuario, veiculo, placa, transportadora});
        const nlohmann::json& pedidos = rota["ROT_LISTPED"];
        for (const nlohmann::json& item : pedidos) {
            const std::string pedido = std::to_string(item["PED_DOC"].get<long long>());
            // Reverses the route's sequence into the loading order: with 5 orders, sequence 1
            // gives 5 - 1 + 1 = 5 and sequence 5 gives 1. The cast keeps the arithmetic signed, so
            // a sequence beyond the list's size gives a small or negative number instead of
            // wrapping to a huge one.
            const std::string ordem = std::to_string(static_cast<long long>(pedidos.size()) -
                                                     item["PED_ROTA_SEQ"].get<long long>() + 1);
            conferePedido(conexao, pedido, empresa);
            const std::string id =
                conexao.valor("proximo", Proximo, {"NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO"});
            // It has its own statement name because its SQL carries one more column, the route's
            // code, than the "retornoPedido" used by the file imports.
            conexao.valor(
                "retornoPedidoRota",
                "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO, "
                "ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, "
                "SEQUENCIAL_PEDIDO, CODIGO_ROTA_VISILOG) VALUES ($1, $2, $3, $4, $5, $6, $7)",
                {id, retorno.id, empresa, placa, ordem, pedido,
                 std::to_string(item["PED_ROTA"].get<long long>())});
            conexao.valor("pedido",
                          "UPDATE NORAX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = $1, ORDEM_CARREGAMENTO = $2, "
                          "USUARIO_INCLUSAO_ROMANEIO = $3, DATA_INCLUSAO_ROMANEIO = $4 "
                          "WHERE SEQUENCIAL_PEDIDO = $5 AND SEQUENCIAL_ROMANEIO IS NULL",
                          {romaneio, ordem, retorno.usuario, retorno.agora, pedido});
        }
    }
    // A bare COMMIT instead of concluiArquivo: this import stores no file and calls no sequence
    // adjustment, which is also why it neither clears nor fills keys 2 and 3.
    conexao.executa("COMMIT");
    const ResultadoMedicao resultado = cronometro.fim(contador_libpq::comandos());
    confereRoteirizados(conexao, contexto.esperado);
    return resultado;
}
