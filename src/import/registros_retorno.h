#pragma once

#include "platform/database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// The rows every route importer writes: the return record, one load per route and one link row per
// linked order. Each is sent at once, inside the import's transaction.

// NORAX_VEN.RETORNO_ROTEIRIZADOR with SITUACAO 'F' and no file content yet.
void insereRetornoRoteirizador(db::Database& database, double idRetorno, double codigoEmpresa,
                               const QDateTime& dataImportacao, const QString& nomeArquivo);

// The stored file, once the import has been committed.
void gravaArquivoRetorno(db::Database& database, double idRetorno, const QByteArray& conteudo);

// What a new load takes from its route; the other columns are the same for every importer.
struct RomaneioImportado {
    double sequencialRomaneio = 0;
    double codigoEmpresa = 0;
    QString tipoTransporte = QStringLiteral("PR");
    QVariant codigoModalidadeFrete;
    QVariant frete = QStringLiteral("E"); // null: not written
    double kmFinal = 0;
    QString usuarioVisto;
    QVariant codigoVeiculo; // null: no vehicle
    // Written only when set; otherwise the table's default stands.
    std::optional<double> valorPedagio;
    std::optional<QString> placaVeiculo;
    std::optional<double> sequencialTransportadora;
};

// NORAX_VEN.ROMANEIO, DATA and DATA_SAIDA at the database's SYSDATE.
void insereRomaneio(db::Database& database, const RomaneioImportado& romaneio);

// NORAX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO for several orders in one statement: element i of each list
// makes one row, and the ids are drawn in the lists' order. Without route codes the column is left out.
void insereRetornoPedidos(db::Database& database, double idRetorno, double codigoEmpresa,
                          const QVariantList& placas, const QVariantList& ordensCarregamento,
                          const QVariantList& pedidos, const QVariantList& codigosRotaVisilog = {});

// The positions of `pedidos` that an update of the orders, returning the numbers it changed in its
// first column, did not reach: orders another import linked after the checks.
QList<int> pedidosNaoAtualizados(const db::Result& atualizados, const QVariantList& pedidos);
