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

class Conexao {
public:
    explicit Conexao(const QString& banco) : conexao_(PQconnectdb(banco.toUtf8().constData())) {
        if (PQstatus(conexao_) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conexao_));
        PQsetClientEncoding(conexao_, "UTF8");
    }
    ~Conexao() { PQfinish(conexao_); }
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    void executa(const char* sql) { confere(PQexec(conexao_, sql)); }

    // Prepared on first use, as the database layer does.
    std::string valor(const char* nome, const char* sql, std::initializer_list<std::string_view> parametros,
                      const std::vector<int>& binarios = {}) {
        auto& preparado = preparados_[nome];
        if (!preparado) {
            confere(PQprepare(conexao_, nome, sql, int(parametros.size()), nullptr));
            preparado = true;
        }
        std::vector<std::string> textos(parametros.begin(), parametros.end());
        std::vector<const char*> valores;
        std::vector<int> tamanhos, formatos;
        for (std::size_t i = 0; i < textos.size(); ++i) {
            valores.push_back(textos[i].c_str());
            tamanhos.push_back(int(textos[i].size()));
            formatos.push_back(std::find(binarios.begin(), binarios.end(), int(i)) != binarios.end() ? 1 : 0);
        }
        PGresult* r = PQexecPrepared(conexao_, nome, int(valores.size()), valores.data(), tamanhos.data(),
                                     formatos.data(), 0);
        const ExecStatusType s = PQresultStatus(r);
        std::string primeiro;
        if (s == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0)
            primeiro = PQgetvalue(r, 0, 0);
        confere(r);
        return primeiro;
    }

private:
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

struct Parada {
    std::string placa, distancia, sequencia, pedido, rota;
};

std::string_view apara(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<Parada> leParadas(const QByteArray& conteudo) {
    std::vector<Parada> paradas;
    std::string_view resto(conteudo.constData(), std::size_t(conteudo.size()));
    while (!resto.empty()) {
        const std::size_t fimLinha = resto.find('\n');
        std::string_view linha = resto.substr(0, fimLinha);
        resto = fimLinha == std::string_view::npos ? std::string_view() : resto.substr(fimLinha + 1);
        std::string_view campos[6];
        for (auto& campo : campos) {
            const std::size_t fim = linha.find(';');
            campo = apara(linha.substr(0, fim));
            linha = fim == std::string_view::npos ? std::string_view() : linha.substr(fim + 1);
        }
        Parada p{std::string(campos[0]), std::string(campos[1]), std::string(campos[2]),
                 std::string(campos[4]), std::string(campos[5])};
        for (char& c : p.distancia)
            if (c == ',')
                c = '.';
        paradas.push_back(std::move(p));
    }
    return paradas;
}

} // namespace

ResultadoMedicao medePisoImportacao(const ContextoMedicao& contexto) {
    Conexao conexao(contexto.banco);
    conexao.executa(QStringLiteral("call norax.set_nls_parameters(); call norax.pkg_norax_set_empresa(%1);")
                        .arg(contexto.empresa)
                        .toUtf8()
                        .constData());
    const std::string empresa = std::to_string(contexto.empresa);
    contador_libpq::zera();

    const Cronometro cronometro;
    QFile arquivo(contexto.arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("não foi possível ler " + contexto.arquivo.toStdString());
    const QByteArray conteudo = arquivo.readAll();
    const std::vector<Parada> paradas = leParadas(conteudo);

    const char* limpaChave = "DELETE FROM NORAX.CLAUSULA_IN WHERE CHAVE = $1";
    const char* insereChave = "INSERT INTO NORAX.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( $1 , $2 )";
    const char* proximo = "SELECT nextval($1::regclass) SEQUENCIAL";
    conexao.valor("limpa", limpaChave, {"1"});
    conexao.valor("limpa", limpaChave, {"2"});
    conexao.executa("BEGIN");
    const std::string usuario = conexao.valor("usuario", "select session_user \"USER\"", {});
    const std::string agora =
        conexao.valor("agora", "SELECT date_trunc('second', statement_timestamp())::timestamp \"Data\"", {});
    const std::string retorno = conexao.valor("proximo", proximo, {"NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR"});
    conexao.valor("retorno",
                  "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, "
                  "DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO) VALUES ($1, $2, $3, $4, 'F')",
                  {retorno, empresa, agora, "retorno.txt"});

    std::string rotaAnterior = "0", romaneio;
    for (const Parada& p : paradas) {
        if (p.rota != rotaAnterior) {
            conexao.valor("limpa", limpaChave, {"3"});
            romaneio = conexao.valor("proximo", proximo, {"NORAX_VEN.SQ_ROMANEIO"});
            const std::string veiculo = conexao.valor(
                "veiculo",
                "SELECT E.CODIGO_EQUIPAMENTO FROM NORAX_FRO.EQUIPAMENTO E WHERE "
                "REPLACE(REPLACE(TRIM(E.NUMERO_PLACA),'-', ''),' ','') = "
                "NULLIF(REPLACE(REPLACE(TRIM($1),'-', "
                "''),' ',''), '') AND E.ATIVO_INATIVO = 'A' ORDER BY E.CODIGO_EQUIPAMENTO LIMIT 1",
                {p.placa});
            conexao.valor(
                "romaneio",
                "INSERT INTO NORAX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPORTACAO, "
                "TIPO_TRANSPORTE, EXPEDIDO, LIBERADO, VALOR_FRETE, LOCAL_EXPEDICAO, "
                "POSSUI_ROMANEIO_TRANSBORDO, CODIGO_MODALIDADE_FRETE, FRETE, DATA, DATA_SAIDA, KM_FINAL, "
                "KM_INICIAL, VALE, SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, "
                "NAO_POSSUI_BO, NAO_POSSUI_CHEQUE, PAGAR_DESCARGA, PAGAR_ENTREGA, "
                "DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, USUARIO_VISTO, CODIGO_VEICULO, VALOR_PEDAGIO) "
                "VALUES ($1, $2, 0, 'PR', 0, 1, 0, 'L', 0, $3, 'E', date_trunc('second', "
                "statement_timestamp())::timestamp, "
                "date_trunc('second', statement_timestamp())::timestamp, $4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                "0, 0, $5, $6, 0)",
                {romaneio, empresa, "0", p.distancia, usuario, veiculo});
            conexao.valor("insere", insereChave, {"2", romaneio});
            rotaAnterior = p.rota;
        }
        conexao.valor("empresa",
                      "SELECT 1 FROM NORAX_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO=$1 AND P.CODIGO_EMPRESA=$2",
                      {p.pedido, empresa});
        conexao.valor("vinculo",
                      "SELECT R.SEQUENCIAL_ROMANEIO FROM NORAX_VEN.ROMANEIO R JOIN NORAX_VEN.PEDIDO P ON "
                      "R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO WHERE P.SEQUENCIAL_PEDIDO=$1 AND "
                      "P.CODIGO_EMPRESA=$2",
                      {p.pedido, empresa});
        conexao.valor("cancelado",
                      "SELECT 1 FROM NORAX_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO=$1 AND P.CODIGO_EMPRESA=$2 "
                      "AND P.SITUACAO IN ('C','R')",
                      {p.pedido, empresa});
        const std::string id =
            conexao.valor("proximo", proximo, {"NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO"});
        conexao.valor(
            "retornoPedido",
            "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO, "
            "ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO) "
            "VALUES ($1, $2, $3, $4, $5, $6)",
            {id, retorno, empresa, p.placa, p.sequencia, p.pedido});
        conexao.valor("insere", insereChave, {"3", p.pedido});
        conexao.valor("pedido",
                      "UPDATE NORAX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = $1, ORDEM_CARREGAMENTO = $2, "
                      "ORDEM_ENTREGA = $2, USUARIO_INCLUSAO_ROMANEIO = $3, DATA_INCLUSAO_ROMANEIO = $4 "
                      "WHERE SEQUENCIAL_PEDIDO = $5 AND SEQUENCIAL_ROMANEIO IS NULL",
                      {romaneio, p.sequencia, usuario, agora, p.pedido});
    }
    conexao.executa("COMMIT");
    conexao.valor("arquivo",
                  "UPDATE NORAX_VEN.RETORNO_ROTEIRIZADOR SET ARQUIVO = $1 WHERE ID_RETORNO_ROTEIRIZADOR = $2",
                  {std::string_view(conteudo.constData(), std::size_t(conteudo.size())), retorno}, {0});
    conexao.executa(
        "DO $$ DECLARE reg record; BEGIN FOR reg IN (SELECT NUMERO FROM NORAX.CLAUSULA_IN WHERE "
        "CHAVE = 2) LOOP CALL norax_ven.pkg_romaneio_ajusta_sequencia_pedidos(reg.numero); END LOOP; "
        "END $$");
    const ResultadoMedicao resultado = cronometro.fim(contador_libpq::comandos());

    const std::string roteirizados = conexao.valor(
        "confere",
        "SELECT count(*) FROM norax_ven.pedido WHERE sequencial_pedido IN (SELECT sequencial_pedido FROM "
        "bench.lote) AND sequencial_romaneio IS NOT NULL",
        {});
    if (std::stoi(roteirizados) != contexto.esperado)
        throw std::runtime_error(roteirizados + " pedidos roteirizados; esperados " +
                                 std::to_string(contexto.esperado));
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
    conexao.executa(QStringLiteral("call norax.set_nls_parameters(); call norax.pkg_norax_set_empresa(%1);")
                        .arg(contexto.empresa)
                        .toUtf8()
                        .constData());
    const std::string empresa = std::to_string(contexto.empresa);
    contador_libpq::zera();

    const Cronometro cronometro;
    QFile arquivo(contexto.arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("não foi possível ler " + contexto.arquivo.toStdString());
    const QByteArray conteudo = arquivo.readAll();
    std::vector<std::string_view> linhas;
    for (std::string_view resto(conteudo.constData(), std::size_t(conteudo.size())); !resto.empty();) {
        const std::size_t fim = resto.find('\n');
        std::string_view linha = resto.substr(0, fim);
        if (!linha.empty() && linha.back() == '\r')
            linha.remove_suffix(1);
        linhas.push_back(linha);
        resto = fim == std::string_view::npos ? std::string_view() : resto.substr(fim + 1);
    }

    const char* limpaChave = "DELETE FROM NORAX.CLAUSULA_IN WHERE CHAVE = $1";
    const char* insereChave = "INSERT INTO NORAX.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( $1 , $2 )";
    const char* proximo = "SELECT nextval($1::regclass) SEQUENCIAL";
    conexao.valor("limpa", limpaChave, {"1"});
    conexao.valor("limpa", limpaChave, {"2"});
    conexao.executa("BEGIN");
    const std::string usuario = conexao.valor("usuario", "select session_user \"USER\"", {});
    const std::string agora =
        conexao.valor("agora", "SELECT date_trunc('second', statement_timestamp())::timestamp \"Data\"", {});
    const std::string retorno = conexao.valor("proximo", proximo, {"NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR"});
    conexao.valor("retorno",
                  "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, "
                  "DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO) VALUES ($1, $2, $3, $4, 'F')",
                  {retorno, empresa, agora, "retorno.txt"});

    std::string romaneio;
    for (const std::string_view linha : linhas) {
        if (apara(linha.substr(0, 7)) == "HEADER") {
            const std::string placa = campo(linha, 8, 8);
            conexao.valor("limpa", limpaChave, {"3"});
            romaneio = conexao.valor("proximo", proximo, {"NORAX_VEN.SQ_ROMANEIO"});
            const std::string veiculo = conexao.valor(
                "veiculo",
                "SELECT E.CODIGO_EQUIPAMENTO FROM NORAX_FRO.EQUIPAMENTO E WHERE "
                "REPLACE(TRIM(E.NUMERO_PLACA),'-', ' ') = NULLIF(REPLACE(TRIM($1),'-', ' '), '') "
                "AND E.ATIVO_INATIVO = 'A' ORDER BY E.CODIGO_EQUIPAMENTO LIMIT 1",
                {placa});
            conexao.valor(
                "romaneio",
                "INSERT INTO NORAX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPORTACAO, "
                "TIPO_TRANSPORTE, EXPEDIDO, LIBERADO, VALOR_FRETE, LOCAL_EXPEDICAO, "
                "POSSUI_ROMANEIO_TRANSBORDO, CODIGO_MODALIDADE_FRETE, FRETE, DATA, DATA_SAIDA, KM_FINAL, "
                "KM_INICIAL, VALE, SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, "
                "NAO_POSSUI_BO, NAO_POSSUI_CHEQUE, PAGAR_DESCARGA, PAGAR_ENTREGA, "
                "DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, USUARIO_VISTO, CODIGO_VEICULO, VALOR_PEDAGIO) "
                "VALUES ($1, $2, 0, 'PR', 0, 1, 0, 'L', 0, $3, 'E', date_trunc('second', "
                "statement_timestamp())::timestamp, "
                "date_trunc('second', statement_timestamp())::timestamp, $4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                "0, 0, $5, $6, $7)",
                {romaneio, empresa, "0", campo(linha, 76, 8), usuario, veiculo, campo(linha, 84, 7)});
            conexao.valor("insere", insereChave, {"2", romaneio});
            continue;
        }
        if (linha.substr(0, 16).find("POLY") != std::string_view::npos) {
            conexao.valor(
                "polyline",
                "UPDATE NORAX_VEN.ROMANEIO SET POLYLINE_ROTEIRIZADOR = $1 WHERE SEQUENCIAL_ROMANEIO = $2",
                {linha.substr(16), romaneio});
            continue;
        }
        const std::string placa = campo(linha, 8, 8), sequencia = campo(linha, 17, 3),
                          cliente = campo(linha, 20, 15), pedido = campo(linha, 44, 15),
                          latitude = campo(linha, 62, 10), longitude = campo(linha, 73, 10);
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
        const std::string id =
            conexao.valor("proximo", proximo, {"NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO"});
        conexao.valor(
            "retornoPedido",
            "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO, "
            "ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO) "
            "VALUES ($1, $2, $3, $4, $5, $6)",
            {id, retorno, empresa, placa, sequencia, pedido});
        const std::string local = conexao.valor(
            "local",
            "SELECT P.SEQUENCIAL_LOCAL_ENTREGA FROM NORAX_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = $1",
            {pedido});
        conexao.valor("insere", insereChave, {"3", pedido});
        conexao.valor(
            "pedido",
            "UPDATE NORAX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = $1, USUARIO_INCLUSAO_ROMANEIO = $2, "
            "DATA_INCLUSAO_ROMANEIO = $3 WHERE SEQUENCIAL_PEDIDO = $4 AND SEQUENCIAL_ROMANEIO IS NULL",
            {romaneio, usuario, agora, pedido});
        conexao.valor(
            "atualizar",
            "SELECT ATUALIZAR_COORDENADAS_CLIENTE FROM NORAX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = $1",
            {empresa});
        if (!local.empty() && std::stod(local) > 0)
            conexao.valor("localCoordenadas",
                          "UPDATE NORAX_FIN.LOCAL_ENTREGA SET LATITUDE = CAST(NULLIF($1, '') AS numeric), "
                          "LONGITUDE = CAST(NULLIF($2, '') AS numeric) WHERE SEQUENCIAL_LOCAL_ENTREGA = $3",
                          {latitude, longitude, local});
        else
            conexao.valor("clienteCoordenadas",
                          "UPDATE NORAX_FIN.CLIENTE SET LATITUDE = CAST(NULLIF($1, '') AS numeric), "
                          "LONGITUDE = CAST(NULLIF($2, '') AS numeric) WHERE CODIGO_CLIENTE = $3",
                          {latitude, longitude, cliente});
    }
    conexao.executa("COMMIT");
    conexao.valor("arquivo",
                  "UPDATE NORAX_VEN.RETORNO_ROTEIRIZADOR SET ARQUIVO = $1 WHERE ID_RETORNO_ROTEIRIZADOR = $2",
                  {std::string_view(conteudo.constData(), std::size_t(conteudo.size())), retorno}, {0});
    conexao.executa(
        "DO $$ DECLARE reg record; BEGIN FOR reg IN (SELECT NUMERO FROM NORAX.CLAUSULA_IN WHERE "
        "CHAVE = 2) LOOP CALL norax_ven.pkg_romaneio_ajusta_sequencia_pedidos(reg.numero); END LOOP; "
        "END $$");
    const ResultadoMedicao resultado = cronometro.fim(contador_libpq::comandos());

    const std::string roteirizados = conexao.valor(
        "confere",
        "SELECT count(*) FROM norax_ven.pedido WHERE sequencial_pedido IN (SELECT sequencial_pedido FROM "
        "bench.lote) AND sequencial_romaneio IS NOT NULL",
        {});
    if (std::stoi(roteirizados) != contexto.esperado)
        throw std::runtime_error(roteirizados + " pedidos roteirizados; esperados " +
                                 std::to_string(contexto.esperado));
    return resultado;
}

ResultadoMedicao medePisoImportacaoVisilog(const ContextoMedicao& contexto) {
    Conexao conexao(contexto.banco);
    conexao.executa(QStringLiteral("call norax.set_nls_parameters(); call norax.pkg_norax_set_empresa(%1);")
                        .arg(contexto.empresa)
                        .toUtf8()
                        .constData());
    const std::string empresa = std::to_string(contexto.empresa);
    QFile arquivo(contexto.arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("não foi possível ler " + contexto.arquivo.toStdString());
    const QByteArray resposta = arquivo.readAll();
    contador_libpq::zera();

    const Cronometro cronometro;
    const nlohmann::json rotas =
        nlohmann::json::parse(resposta.constData(), resposta.constData() + resposta.size());
    const char* proximo = "SELECT nextval($1::regclass) SEQUENCIAL";
    conexao.valor("limpa", "DELETE FROM NORAX.CLAUSULA_IN WHERE CHAVE = $1", {"1"});
    conexao.executa("BEGIN");
    const std::string usuario = conexao.valor("usuario", "select session_user \"USER\"", {});
    const std::string agora =
        conexao.valor("agora", "SELECT date_trunc('second', statement_timestamp())::timestamp \"Data\"", {});
    const std::string retorno = conexao.valor("proximo", proximo, {"NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR"});
    conexao.valor("retorno",
                  "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, "
                  "DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO) VALUES ($1, $2, $3, $4, 'F')",
                  {retorno, empresa, agora, "WSVisilog.txt"});
    for (const nlohmann::json& rota : rotas) {
        const std::string placa = rota["ROT_PLACA"].get<std::string>();
        const std::string romaneio = conexao.valor("proximo", proximo, {"NORAX_VEN.SQ_ROMANEIO"});
        const std::string veiculo =
            conexao.valor("veiculo",
                          "SELECT E.CODIGO_EQUIPAMENTO FROM NORAX_FRO.EQUIPAMENTO E WHERE "
                          "REPLACE(REPLACE(E.NUMERO_PLACA,'-', ''),' ','') = NULLIF(REPLACE(REPLACE($1,'-', "
                          "''),' ',''), '') "
                          "AND E.ATIVO_INATIVO = 'A' ORDER BY E.CODIGO_EQUIPAMENTO LIMIT 1",
                          {placa});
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
            {romaneio, empresa, "0", usuario, veiculo, placa, transportadora});
        const nlohmann::json& pedidos = rota["ROT_LISTPED"];
        for (const nlohmann::json& item : pedidos) {
            const std::string pedido = std::to_string(item["PED_DOC"].get<long long>());
            const std::string ordem = std::to_string(static_cast<long long>(pedidos.size()) -
                                                     item["PED_ROTA_SEQ"].get<long long>() + 1);
            conexao.valor(
                "empresa",
                "SELECT 1 FROM NORAX_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO=$1 AND P.CODIGO_EMPRESA=$2",
                {pedido, empresa});
            conexao.valor("vinculo",
                          "SELECT R.SEQUENCIAL_ROMANEIO FROM NORAX_VEN.ROMANEIO R JOIN NORAX_VEN.PEDIDO P ON "
                          "R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO WHERE P.SEQUENCIAL_PEDIDO=$1 AND "
                          "P.CODIGO_EMPRESA=$2",
                          {pedido, empresa});
            conexao.valor(
                "cancelado",
                "SELECT 1 FROM NORAX_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO=$1 AND P.CODIGO_EMPRESA=$2 "
                "AND P.SITUACAO IN ('C','R')",
                {pedido, empresa});
            const std::string id =
                conexao.valor("proximo", proximo, {"NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO"});
            conexao.valor(
                "retornoPedido",
                "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO, "
                "ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO, "
                "CODIGO_ROTA_VISILOG) VALUES ($1, $2, $3, $4, $5, $6, $7)",
                {id, retorno, empresa, placa, ordem, pedido,
                 std::to_string(item["PED_ROTA"].get<long long>())});
            conexao.valor("pedido",
                          "UPDATE NORAX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = $1, ORDEM_CARREGAMENTO = $2, "
                          "USUARIO_INCLUSAO_ROMANEIO = $3, DATA_INCLUSAO_ROMANEIO = $4 "
                          "WHERE SEQUENCIAL_PEDIDO = $5 AND SEQUENCIAL_ROMANEIO IS NULL",
                          {romaneio, ordem, usuario, agora, pedido});
        }
    }
    conexao.executa("COMMIT");
    const ResultadoMedicao resultado = cronometro.fim(contador_libpq::comandos());

    const std::string roteirizados = conexao.valor(
        "confere",
        "SELECT count(*) FROM norax_ven.pedido WHERE sequencial_pedido IN (SELECT sequencial_pedido FROM "
        "bench.lote) AND sequencial_romaneio IS NOT NULL",
        {});
    if (std::stoi(roteirizados) != contexto.esperado)
        throw std::runtime_error(roteirizados + " pedidos roteirizados; esperados " +
                                 std::to_string(contexto.esperado));
    return resultado;
}
