/*
 * Writes the client remittance file, one fixed-width record per client. Both public functions go
 * through geraCliente(), which adds the company to the query and has gravaArquivoRemessa() call
 * registroCliente() for each row. They differ in the decimal sign of the coordinates and in
 * whether success is announced.
 */
#include "export/remessa_arquivo.h"
#include "export/remessa_texto.h"
#include "export/remessa_writers.h"
#include "host/text_helpers.h"

namespace {

enum class Coordenadas { Ponto, Virgula };

// The order of the appends is the layout. The prefix, the requested widths and the single blanks
// add up to 237 characters.
QString registroCliente(const db::Result& linhas, int linha, Coordenadas coordenadas) {
    const auto campo = [&](const char* nome) {
        return textoCampo(linhas.value(linha, QLatin1StringView(nome)));
    };
    // Accents go before the field is fitted to its width, so the width applies to the text as
    // written.
    const auto semAcentos = [&](const char* nome, int tamanho) {
        return FormataCampo(RemoveAcentos(campo(nome), true), TipoCampo::A, tamanho, true);
    };
    const auto coordenada = [&](const char* nome) {
        QString valor = campo(nome);
        // -23.55 becomes -23,55 before the text is fitted to 10 characters; with Ponto it goes out
        // as the query gave it.
        if (coordenadas == Coordenadas::Virgula)
            valor = SubstituiTexto(valor, QStringLiteral("."), QStringLiteral(","));
        return FormataCampo(valor, TipoCampo::A, 10, true);
    };

    QString registro = QStringLiteral("10");
    registro += semAcentos("CODIGO_CLIENTE", 15);
    registro += semAcentos("RAZAO_SOCIAL", 30);
    registro += semAcentos("ENDERECO", 50);
    registro += semAcentos("MUNICIPIO", 30);
    registro += semAcentos("BAIRRO", 30);
    registro += semAcentos("ESTADO", 20);
    registro += FormataCampo(campo("CEP"), TipoCampo::A, 10, true);
    registro += FormataCampo(campo("CANAL"), TipoCampo::A, 5, true);
    registro += FormataCampo(campo("SITUACAO"), TipoCampo::A, 1, true);
    registro += coordenada("LATITUDE");
    registro += Espacos(1);
    registro += coordenada("LONGITUDE");
    registro += Espacos(1);
    registro += FormataCampo(campo("HORA_INICIAL"), TipoCampo::A, 4, true);
    registro += FormataCampo(campo("HORA_FINAL"), TipoCampo::A, 4, true);
    registro += FormataCampo(campo("CNPJ"), TipoCampo::A, 14, true);
    return registro;
}

QString geraCliente(db::Database& database, Progress& progresso, const QString& diretorio,
                    double codigoEmpresa, const ConsultaRemessa& consulta, Coordenadas coordenadas,
                    const QString& mensagemSucesso) {
    // A copy, because the caller's query is const and must not gain the parameter.
    ConsultaRemessa clientes = consulta;
    clientes.parametros.set(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    // The closing false leaves the progress panel up after the last row, and an empty
    // mensagemSucesso means that no message is shown.
    const ArquivoRemessa arquivo{
        QStringLiteral("REMESSA_CLIENTE"),
        QStringLiteral(
            "Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: "),
        mensagemSucesso, false};
    return gravaArquivoRemessa(database, progresso, diretorio, clientes, arquivo,
                               [coordenadas](const db::Result& linhas, int linha) {
                                   return registroCliente(linhas, linha, coordenadas);
                               });
}

} // namespace

QString geraRemessaCliente(db::Database& database, Progress& progresso, const QString& diretorio,
                           double codigoEmpresa, const ConsultaRemessa& consulta) {
    // The empty text keeps success silent; only a failure is reported to the user.
    return geraCliente(database, progresso, diretorio, codigoEmpresa, consulta, Coordenadas::Ponto, {});
}

QString geraRemessaClienteRoadnet(db::Database& database, Progress& progresso, const QString& diretorio,
                                  double codigoEmpresa, const ConsultaRemessa& consulta) {
    return geraCliente(database, progresso, diretorio, codigoEmpresa, consulta, Coordenadas::Virgula,
                       QStringLiteral("Arquivo gerado com sucesso!"));
}
