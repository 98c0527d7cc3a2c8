/*
 * Writes one fixed-width product line per row of the query it is given, for either an order export
 * or an initial load. geraRemessaProduto prepares the parameters and messages for the mode, then
 * passes registroProduto to gravaArquivoRemessa as the builder of each line.
 */
#include "export/remessa_arquivo.h"
#include "export/remessa_texto.h"
#include "export/remessa_writers.h"

namespace {

// The widths add up to 153: 15 + 10 + 60 + 2 + 5 + 15 + 15 + 15 + 15 + 1. Changing one shifts
// every field after it.
QString registroProduto(const db::Result& linhas, int linha) {
    const auto campo = [&](const char* nome) {
        return textoCampo(linhas.value(linha, QLatin1StringView(nome)));
    };
    QString registro;
    registro += FormataCampo(campo("CODIGO_PRODUTO"), TipoCampo::A, 15, true);
    registro += FormataCampo(campo("SEQUENCIAL_LINHA"), TipoCampo::A, 10, true);
    registro += FormataCampo(campo("DESCRICAO"), TipoCampo::A, 60, true);
    registro += Espacos(2);
    // Five places include the point and decimals: 12.00 fills them exactly and 6.00 becomes 06.00.
    registro += FormataCampo(campo("QUANTIDADE_CAIXA"), TipoCampo::N, 5, true);
    registro += FormataCampo(campo("PESO_BRUTO"), TipoCampo::N, 15, true);
    registro += FormataCampo(campo("PESO_LIQUIDO"), TipoCampo::N, 15, true);
    // This field and the next have no column behind them and come out as fifteen zeros each.
    registro += FormataCampo(QString(), TipoCampo::N, 15, true);
    registro += FormataCampo(QString(), TipoCampo::N, 15, true);
    registro += FormataCampo(campo("SITUACAO"), TipoCampo::A, 1, true);
    return registro;
}

} // namespace

QString geraRemessaProduto(db::Database& database, Progress& progresso, const QString& diretorio,
                           double codigoEmpresa, ModoRemessaProduto modo, const ConsultaRemessa& consulta) {
    ConsultaRemessa produtos = consulta;
    // The initial load's query selects by product family and group, not by company.
    if (modo == ModoRemessaProduto::Exportacao)
        produtos.parametros.set(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    // Only the initial load carries a success text; an export passes an empty one.
    const ArquivoRemessa arquivo{
        QStringLiteral("REMESSA_PRODUTO"),
        QStringLiteral(
            "Não foi possível gerar o arquivo de remessa para produtos! \rOcorreu o seguinte erro: "),
        modo == ModoRemessaProduto::CargaInicial ? QStringLiteral("Arquivo gerado com sucesso!") : QString(),
        true};
    return gravaArquivoRemessa(database, progresso, diretorio, produtos, arquivo, registroProduto);
}
