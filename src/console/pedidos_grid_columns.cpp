#include "console/pedidos_grid_columns.h"

namespace {

GridColumn col(const char* caption, const char* field, const char* format = "") {
    GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromUtf8(field);
    c.displayFormat = QString::fromUtf8(format);
    return c;
}

GridColumn tick() {
    GridColumn c;
    c.field = QStringLiteral("SELECIONADO");
    c.checkBox = true;
    return c;
}

GridColumn hidden(const char* caption, const char* field) {
    GridColumn c = col(caption, field);
    c.visible = false;
    return c;
}

} // namespace

QList<GridColumn> colunasPendentes() {
    return {tick(),
            col("Pedido", "SEQUENCIAL_PEDIDO"),
            col("Romaneio", "SEQUENCIAL_ROMANEIO"),
            col("Razão Social", "RAZAO_SOCIAL"),
            col("Nome Fantasia", "NOME_FANTAZIA"),
            col("Bairro", "BAIRRO"),
            col("Cidade", "CIDADE"),
            col("Vendedor", "REPRESENTANTE"),
            col("Setor Entrega", "DESCRICAO_SETOR_ENTREGA"),
            col("Emissão", "DATA_EMISSAO"),
            col("Entrega", "DATA_ENTREGA"),
            col("Peso", "TOTAL_PESO", "##,##0.00"),
            col("Volumes", "TOTAL_QTDE", "##,##0"),
            col("Região Venda", "NOME")};
}

QList<GridColumn> colunasInconsistentes() {
    return {col("Pedido", "SEQUENCIAL_PEDIDO"),
            col("Romaneio", "SEQUENCIAL_ROMANEIO"),
            col("Motivo", "SITUACAO_SINTEGRA"),
            col("Razão Social", "RAZAO_SOCIAL"),
            col("Nome Fantasia", "NOME_FANTAZIA"),
            col("Bairro", "BAIRRO"),
            col("Cidade", "CIDADE"),
            col("Vendedor", "REPRESENTANTE"),
            col("Setor Entrega", "DESCRICAO_SETOR_ENTREGA"),
            col("Emissão", "DATA_EMISSAO"),
            col("Entrega", "DATA_ENTREGA"),
            col("Peso", "TOTAL_PESO", "##,##0.00"),
            col("Volumes", "TOTAL_QTDE", "##,##0"),
            col("Região Venda", "NOME")};
}

QList<GridColumn> colunasEnviados() {
    return {tick(),
            col("Pedido", "SEQUENCIAL_PEDIDO"),
            col("Cliente", "RAZAO_SOCIAL"),
            col("Nome Fantasia", "NOME_FANTAZIA"),
            col("Bairro", "BAIRRO"),
            col("Cidade", "CIDADE"),
            col("Vendedor", "REPRESENTANTE"),
            col("Setor Entrega", "DESCRICAO_SETOR_ENTREGA"),
            col("Emissão", "DATA_EMISSAO"),
            col("Entrega", "DATA_ENTREGA"),
            col("Peso", "TOTAL_PESO", "##,##0.00"),
            col("Volumes", "TOTAL_QTDE", "##,##0"),
            col("Arquivo", "NOME_ARQUIVO")};
}

QList<GridColumn> colunasRetorno() {
    return {hidden("Empresa", "codigo_empresa"),
            col("Código", "id_retorno_roteirizador"),
            col("Data Importação", "data_importacao"),
            hidden("Situação", "situacaoDesc"),
            hidden("Situação", "situacao"),
            col("Inconsistências", "inconsistencias")};
}
