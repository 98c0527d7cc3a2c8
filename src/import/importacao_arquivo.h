#pragma once

#include "platform/database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <exception>
#include <functional>
#include <optional>

class ValidacaoPedidos;

// The frame every route import from a file shares around the reading of its lines: the return record
// opened in the import's transaction, one load per route, and the outcome told once it is over.

// What the file imports keep while they read their lines.
struct ImportacaoArquivo {
    double codigoEmpresa = 0;
    double idRetorno = 0;
    QString fretePadrao;
    QString usuario;
    QDateTime dataHora;
    double romaneio = 0; // the latest load; 0 until the first route starts
    double codigoVeiculo = 0;
    QVariantList pedidosRomaneio; // the orders linked to the latest load
};

// The import's transaction: the stamps every load and link of the file takes and the return record
// under the file's name (an empty default freight written as zero), then the lines read by
// `importaLinhas`; committed when `contadorInconsistencias` stayed 0, else rolled back.
void importaArquivoNaTransacao(db::Database& database, ImportacaoArquivo& importacao,
                               const QVariant& fretePadrao, const QString& caminho,
                               const int& contadorInconsistencias,
                               const std::function<void()>& importaLinhas);

// The load of the route that starts, numbered `romaneio`: its vehicle looked up by plate (an unknown one
// is listed once for the load and leaves it without vehicle), and the load kept in key list 2.
void iniciaRomaneioArquivo(db::Database& database, ValidacaoPedidos& validacao, ImportacaoArquivo& importacao,
                           double romaneio, const QString& placa, double kmFinal, double valorPedagio);

// After the lines: key list 3 holds the latest load's orders, written once (cleared and refilled for
// every route inside one transaction, each clearing would walk the entries of every route before it).
void gravaPedidosRomaneio(db::Database& database, const ImportacaoArquivo& importacao);

// The outcome once the import's transaction is over: with refusals, "Os pedidos listados não foram
// importados..." and 0; else the file stored on the return, the loads' sequence adjusted, "Arquivo
// importado com sucesso!" and the return's id.
double concluiImportacaoRetorno(db::Database& database, ValidacaoPedidos& validacao,
                                const ImportacaoArquivo& importacao, const QByteArray& conteudo,
                                int contadorInconsistencias);

// An import that failed: "Não foi possível importar o arquivo. Ocorreu o seguinte erro: " and why; -1.
double falhaImportacao(const std::exception& erro);
