/*
 * Builds the column lists for the console's order and return grids. One static table describes the
 * order columns, and each row carries a bit mask of the lists it belongs to; a single filter walks
 * it in order and turns the matching rows into grid columns. The return list is written out
 * separately and does not use the table. Nothing is cached, so each call gives a fresh list.
 */
#include "console/pedidos_grid_columns.h"

namespace {

// The three order lists show mostly the same columns; each row of the table below says which.
enum Lista : unsigned { Pendentes = 1, Inconsistentes = 2, Enviados = 4, Todas = 7 };

// Rows are filled by position, so a row that sets a late member such as `marcacao` must also spell
// out `visivel` and `formato` before it.
struct Coluna {
    const char* legenda; // empty with `marcacao`
    const char* campo;
    // Bits of `Lista` joined with |. A field that needs another caption or visibility in another
    // list gets a second row with a separate mask: RAZAO_SOCIAL has 3 (1 | 2) and 4, so no list
    // shows it twice.
    unsigned listas;
    bool visivel = true;
    const char* formato = "";
    bool marcacao = false;
};

// In the grids' order: the visible columns first, then the list's other fields, kept as hidden
// columns (the grid-built exports read their records from the grid's row, and a user can still
// show them).
const Coluna colunasPedidos[] = {
    {"", "SELECIONADO", Pendentes | Enviados, true, "", true},
    {"Pedido", "SEQUENCIAL_PEDIDO", Todas},
    {"Romaneio", "SEQUENCIAL_ROMANEIO", Pendentes | Inconsistentes},
    {"Motivo", "SITUACAO_SINTEGRA", Inconsistentes},
    {"Razão Social", "RAZAO_SOCIAL", Pendentes | Inconsistentes},
    {"Cliente", "RAZAO_SOCIAL", Enviados},
    {"Nome Fantasia", "NOME_FANTAZIA", Todas},
    {"Bairro", "BAIRRO", Todas},
    {"Cidade", "CIDADE", Todas},
    {"Vendedor", "REPRESENTANTE", Todas},
    {"Setor Entrega", "DESCRICAO_SETOR_ENTREGA", Todas},
    {"Emissão", "DATA_EMISSAO", Todas},
    {"Entrega", "DATA_ENTREGA", Todas},
    {"Peso", "TOTAL_PESO", Todas, true, "##,##0.00"},
    {"Volumes", "TOTAL_QTDE", Todas, true, "##,##0"},
    {"Região Venda", "NOME", Pendentes | Inconsistentes},
    {"Arquivo", "NOME_ARQUIVO", Enviados},
    {"Inativo", "PEDIDO_INATIVO", Todas, false},
    {"Situação", "SITUACAO", Todas, false},
    {"Sintegra", "SITUACAO_SINTEGRA", Pendentes, false},
    {"Observação", "OBSERVACAO_PEDIDO", Todas, false},
    {"Tempo Serviço", "TEMPO_SERVICO", Todas, false},
    {"Valor", "VALOR_TOTAL", Todas, false},
    {"Cliente", "CODIGO_CLIENTE", Pendentes | Inconsistentes, false},
    {"Código Cliente", "CODIGO_CLIENTE", Enviados, false},
    {"Endereço", "ENDERECO", Todas, false},
    {"Número", "NUMERO", Pendentes | Inconsistentes, false},
    {"UF", "UF", Todas, false},
    {"Estado", "ESTADO", Todas, false},
    {"CEP", "CEP", Todas, false},
    {"Telefone", "TELEFONE", Todas, false},
    {"Fax", "FAX", Todas, false},
    {"Entrada", "ID_ENTRADA", Todas, false},
    {"Código Região", "SEQUENCIAL_REGIAO_VENDA", Todas, false},
    {"CNPJ/CPF", "CGC", Pendentes, false},
    {"Tipo Pessoa", "TIPO_PESSOA", Pendentes, false},
    {"Inscrição Estadual", "INSCRICAO_ESTADUAL", Pendentes, false},
    {"E-mail", "E_MAIL", Pendentes, false},
    {"Contato", "CONTATO", Pendentes, false},
    {"ID Ravex", "ID_INTEGRACAO_RAVEX", Pendentes, false},
    {"Empresa", "CODIGO_EMPRESA", Pendentes, false},
    {"Consulta Sefaz", "CONSULTA_SEFAZ", Pendentes, false},
    {"Tipo Cliente", "DESCRICAO_TIPO_CLIENTE", Pendentes, false},
    {"Código Vendedor", "CODIGO_REPRESENTANTE", Pendentes, false},
    {"Região Venda", "NOME", Enviados, false},
    {"Código Setor", "ID_SETOR_ENTREGA", Todas, false},
};

GridColumn col(const char* caption, const char* field, const char* format = "") {
    GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromUtf8(field);
    c.displayFormat = QString::fromUtf8(format);
    return c;
}

// Takes no format, so a `formato` on a table row with `visivel` false would be dropped.
GridColumn hidden(const char* caption, const char* field) {
    GridColumn c = col(caption, field);
    c.visible = false;
    return c;
}

QList<GridColumn> colunasDa(Lista lista) {
    QList<GridColumn> colunas;
    for (const Coluna& coluna : colunasPedidos) {
        // SELECIONADO has mask 1 | 4 = 5: 5 & 4 is 4, so Enviados keeps it, while 5 & 2 is 0 and
        // Inconsistentes skips it.
        if (!(coluna.listas & lista))
            continue;
        // A check box row passes on its field alone; its caption, visibility and format in the
        // table are ignored.
        if (coluna.marcacao) {
            GridColumn c;
            c.field = QString::fromUtf8(coluna.campo);
            c.checkBox = true;
            colunas << c;
        } else {
            colunas << (coluna.visivel ? col(coluna.legenda, coluna.campo, coluna.formato)
                                       : hidden(coluna.legenda, coluna.campo));
        }
    }
    return colunas;
}

} // namespace

QList<GridColumn> colunasPendentes() {
    return colunasDa(Pendentes);
}

// The only order list without the check box column.
QList<GridColumn> colunasInconsistentes() {
    return colunasDa(Inconsistentes);
}

// Here the visible "Cliente" is the name, RAZAO_SOCIAL; in the other two lists that caption
// belongs to the hidden CODIGO_CLIENTE.
QList<GridColumn> colunasEnviados() {
    return colunasDa(Enviados);
}

// Two hidden columns share the caption "Situação", so only the field tells them apart.
QList<GridColumn> colunasRetorno() {
    return {hidden("Empresa", "codigo_empresa"),
            col("Código", "id_retorno_roteirizador"),
            col("Data Importação", "data_importacao"),
            hidden("Situação", "situacaoDesc"),
            hidden("Situação", "situacao"),
            col("Inconsistências", "inconsistencias")};
}
