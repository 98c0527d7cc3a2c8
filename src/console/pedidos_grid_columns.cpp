#include "console/pedidos_grid_columns.h"

#include <initializer_list>
#include <utility>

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

// The list's other fields, kept as hidden columns: the grid-built exports read their records from
// the grid's row, and a user can still show them.
QList<GridColumn> ocultas(std::initializer_list<std::pair<const char*, const char*>> campos) {
    QList<GridColumn> colunas;
    for (const auto& [legenda, campo] : campos)
        colunas << hidden(legenda, campo);
    return colunas;
}

} // namespace

QList<GridColumn> colunasPendentes() {
    return QList<GridColumn>{tick(),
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
                             col("Região Venda", "NOME")} +
           ocultas({{"Inativo", "PEDIDO_INATIVO"},
                    {"Situação", "SITUACAO"},
                    {"Sintegra", "SITUACAO_SINTEGRA"},
                    {"Observação", "OBSERVACAO_PEDIDO"},
                    {"Tempo Serviço", "TEMPO_SERVICO"},
                    {"Valor", "VALOR_TOTAL"},
                    {"Cliente", "CODIGO_CLIENTE"},
                    {"Endereço", "ENDERECO"},
                    {"Número", "NUMERO"},
                    {"UF", "UF"},
                    {"Estado", "ESTADO"},
                    {"CEP", "CEP"},
                    {"Telefone", "TELEFONE"},
                    {"Fax", "FAX"},
                    {"Entrada", "ID_ENTRADA"},
                    {"Código Região", "SEQUENCIAL_REGIAO_VENDA"},
                    {"CNPJ/CPF", "CGC"},
                    {"Tipo Pessoa", "TIPO_PESSOA"},
                    {"Inscrição Estadual", "INSCRICAO_ESTADUAL"},
                    {"E-mail", "E_MAIL"},
                    {"Contato", "CONTATO"},
                    {"ID Ravex", "ID_INTEGRACAO_RAVEX"},
                    {"Empresa", "CODIGO_EMPRESA"},
                    {"Consulta Sefaz", "CONSULTA_SEFAZ"},
                    {"Tipo Cliente", "DESCRICAO_TIPO_CLIENTE"},
                    {"Código Vendedor", "CODIGO_REPRESENTANTE"},
                    {"Código Setor", "ID_SETOR_ENTREGA"}});
}

QList<GridColumn> colunasInconsistentes() {
    return QList<GridColumn>{col("Pedido", "SEQUENCIAL_PEDIDO"),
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
                             col("Região Venda", "NOME")} +
           ocultas({{"Inativo", "PEDIDO_INATIVO"},
                    {"Situação", "SITUACAO"},
                    {"Observação", "OBSERVACAO_PEDIDO"},
                    {"Tempo Serviço", "TEMPO_SERVICO"},
                    {"Valor", "VALOR_TOTAL"},
                    {"Cliente", "CODIGO_CLIENTE"},
                    {"Endereço", "ENDERECO"},
                    {"Número", "NUMERO"},
                    {"UF", "UF"},
                    {"Estado", "ESTADO"},
                    {"CEP", "CEP"},
                    {"Telefone", "TELEFONE"},
                    {"Fax", "FAX"},
                    {"Entrada", "ID_ENTRADA"},
                    {"Código Região", "SEQUENCIAL_REGIAO_VENDA"},
                    {"Código Setor", "ID_SETOR_ENTREGA"}});
}

QList<GridColumn> colunasEnviados() {
    return QList<GridColumn>{tick(),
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
                             col("Arquivo", "NOME_ARQUIVO")} +
           ocultas({{"Inativo", "PEDIDO_INATIVO"},
                    {"Situação", "SITUACAO"},
                    {"Observação", "OBSERVACAO_PEDIDO"},
                    {"Tempo Serviço", "TEMPO_SERVICO"},
                    {"Valor", "VALOR_TOTAL"},
                    {"Código Cliente", "CODIGO_CLIENTE"},
                    {"Endereço", "ENDERECO"},
                    {"UF", "UF"},
                    {"Estado", "ESTADO"},
                    {"CEP", "CEP"},
                    {"Telefone", "TELEFONE"},
                    {"Fax", "FAX"},
                    {"Entrada", "ID_ENTRADA"},
                    {"Código Região", "SEQUENCIAL_REGIAO_VENDA"},
                    {"Região Venda", "NOME"},
                    {"Código Setor", "ID_SETOR_ENTREGA"}});
}

QList<GridColumn> colunasRetorno() {
    return {hidden("Empresa", "codigo_empresa"),
            col("Código", "id_retorno_roteirizador"),
            col("Data Importação", "data_importacao"),
            hidden("Situação", "situacaoDesc"),
            hidden("Situação", "situacao"),
            col("Inconsistências", "inconsistencias")};
}
