#pragma once

#include "export/remessa_consultas.h"
#include "platform/database.h"
#include "platform/progress.h"

#include <QString>

// The fixed-width remittance files: one line per row of the writer's query, Windows-1252, CR LF,
// named by NomeArquivoRemessa in `diretorio`. A writer reports its own failure (message, then the
// error's text), keeps what it wrote and returns, so the caller goes on with the next file.
// Those that return a path return the name they chose, empty when they failed before choosing one.

// REMESSA_CLIENTE, 237 characters a line.
QString geraRemessaCliente(db::Database& database, Progress& progresso, const QString& diretorio,
                           double codigoEmpresa, const ConsultaRemessa& consulta);
// REMESSA_CLIENTE with decimal commas in the coordinates.
QString geraRemessaClienteRoadnet(db::Database& database, Progress& progresso, const QString& diretorio,
                                  double codigoEmpresa, const ConsultaRemessa& consulta);

enum class ModoRemessaProduto { Exportacao = 0, CargaInicial = 1 };
// REMESSA_PRODUTO, 153 characters a line. The company is bound only when exporting orders.
// Returns the path chosen, for the caller's list of files written.
QString geraRemessaProduto(db::Database& database, Progress& progresso, const QString& diretorio,
                           double codigoEmpresa, ModoRemessaProduto modo, const ConsultaRemessa& consulta);

// REMESSA_PRODUTO of Roadnet: CODIGO_PRODUTO;DESCRICAO; per row, values as the query gives them.
void geraRemessaProdutoRoadnet(db::Database& database, Progress& progresso, const QString& diretorio,
                               double codigoEmpresa, ModoRemessaProduto modo,
                               const ConsultaRemessa& consulta);

// Roadnet's Pedido and Produto files, written in step: one Pedido line per order, one Produto line
// per item of each order, numbered from 1 across the whole file. Returns the Pedido path (empty
// when the failure came before it was chosen).
struct ArquivosPedidoProdutoRoadnet {
    QString produto;       // the Produto path, once chosen
    bool gravados = false; // both files written to the end
};
QString geraPedidoProdutoRoadnet(db::Database& database, Progress& progresso, const QString& diretorio,
                                 double codigoEmpresa, const ConsultaRemessa& pedidos,
                                 const ConsultaRemessa& itens,
                                 ArquivosPedidoProdutoRoadnet* arquivos = nullptr);

// REMESSA_PRODUTO of Roadnet: CODIGO_PRODUTO;DESCRICAO; per row, values as the query gives them.
void geraRemessaProdutoRoadnet(db::Database& database, Progress& progresso, const QString& diretorio,
                               double codigoEmpresa, ModoRemessaProduto modo,
                               const ConsultaRemessa& consulta);

// REMESSA_PEDIDO: per order 118 characters followed by 68 per item of `itens`. `gravado`, when
// given, tells whether the file was written to the end.
QString geraRemessaPedido(db::Database& database, Progress& progresso, const QString& diretorio,
                          double codigoEmpresa, const ConsultaRemessa& pedidos, const ConsultaRemessa& itens,
                          bool* gravado = nullptr);

// REMESSA_VEICULO, 71 characters a line.
void geraRemessaVeiculo(db::Database& database, Progress& progresso, const QString& diretorio,
                        const ConsultaRemessa& consulta);
