/*
 * Writes one fixed-width line per vehicle row. geraRemessaVeiculo passes the query on unchanged,
 * since it has no company to bind, and gravaArquivoRemessa calls registroVeiculo for the text of
 * each line.
 */
#include "export/remessa_arquivo.h"
#include "export/remessa_texto.h"
#include "export/remessa_writers.h"

namespace {

// The widths add up to 71: 20 + 15 + 3 + 9 + 4 + 3 + 7 + 10.
QString registroVeiculo(const db::Result& linhas, int linha) {
    const auto campo = [&](const char* nome) {
        return textoCampo(linhas.value(linha, QLatin1StringView(nome)));
    };
    QString registro;
    registro += FormataCampo(campo("NUMERO_PLACA"), TipoCampo::A, 20, true);
    registro += FormataCampo(campo("CODIGO"), TipoCampo::N, 15, true);
    registro += FormataCampo(campo("SITUACAO"), TipoCampo::N, 3, true);
    // The query has already removed the decimal point, so 1500 arrives as 150000 and is written
    // 000150000.
    registro += FormataCampo(campo("CAPACIDADE_CARGA"), TipoCampo::N, 9, true);
    // Three fields without a column, 4 + 3 + 7, give fourteen zeros that keep CAPACIDADE_M3 in the
    // last ten places.
    registro += FormataCampo(QString(), TipoCampo::N, 4, true);
    registro += FormataCampo(QString(), TipoCampo::N, 3, true);
    registro += FormataCampo(QString(), TipoCampo::N, 7, true);
    registro += FormataCampo(campo("CAPACIDADE_M3"), TipoCampo::N, 10, true);
    return registro;
}

} // namespace

void geraRemessaVeiculo(db::Database& database, Progress& progresso, const QString& diretorio,
                        const ConsultaRemessa& consulta) {
    const ArquivoRemessa arquivo{
        QStringLiteral("REMESSA_VEICULO"),
        QStringLiteral(
            "Não foi possível gerar o arquivo de remessa para veículos! \rOcorreu o seguinte erro: "),
        QStringLiteral("Arquivo gerado com sucesso!"), true};
    gravaArquivoRemessa(database, progresso, diretorio, consulta, arquivo, registroVeiculo);
}
