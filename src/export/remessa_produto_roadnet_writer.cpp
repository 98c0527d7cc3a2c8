#include "export/remessa_arquivo.h"
#include "export/remessa_writers.h"
#include "export/texto_uma_linha.h"

namespace {

// Roadnet splits these lines at every ";" and knows no quoting or escape: a ";" inside a
// description goes out as it is, because anything we put around it would reach Roadnet as part of
// the value.
QString registroProdutoRoadnet(const db::Result& linhas, int linha) {
    const auto campo = [&](const char* nome) {
        return TextoUmaLinha(textoCampo(linhas.value(linha, QLatin1StringView(nome))));
    };
    return campo("CODIGO_PRODUTO") + u';' + campo("DESCRICAO") + u';';
}

} // namespace

void geraRemessaProdutoRoadnet(db::Database& database, Progress& progresso, const QString& diretorio,
                               double codigoEmpresa, ModoRemessaProduto modo,
                               const ConsultaRemessa& consulta) {
    ConsultaRemessa produtos = consulta;
    // The initial load's query selects by product family and group, not by company.
    if (modo == ModoRemessaProduto::Exportacao)
        produtos.parametros.set(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    const ArquivoRemessa arquivo{
        QStringLiteral("REMESSA_PRODUTO"),
        QStringLiteral(
            "Não foi possível gerar o arquivo de remessa para produtos! \rOcorreu o seguinte erro: "),
        QStringLiteral("Arquivo gerado com sucesso!"), true};
    gravaArquivoRemessa(database, progresso, diretorio, produtos, arquivo, registroProdutoRoadnet);
}
