#pragma once

#include "import/validacao_pedidos.h"
#include "platform/database.h"
#include "platform/progress.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <nlohmann/json_fwd.hpp>

// Turns the Visilog route service's answer (a JSON list of routes with their orders) into loads.
// Unlike the file importers it keeps what passed: the orders that fail a check are stored as
// inconsistencies and the rest is committed.
class ImportacaoVisilog {
public:
    // `fretePadrao`: FRETE_PADRAO of the company's sales parameters.
    ImportacaoVisilog(db::Database& database, Progress& progress, const QVariant& fretePadrao);

    // The new ID_RETORNO_ROTEIRIZADOR when nothing was refused; 0 when some order or route was
    // (what passed is stored all the same; see inconsistencias()); -1 after an error, already shown,
    // with nothing stored.
    double processaRetorno(const QString& arquivoJSon, int codigo_empresa);

    const QList<Inconsistencia>& inconsistencias() const { return validacao_.inconsistencias(); }
    int ContadorInconsistencias() const { return contadorInconsistencias_; }

private:
    struct Importacao;
    void importaRotas(Importacao& importacao, const nlohmann::json& rotas);
    // Links the route's checked orders (element i of each list is one); an order another import
    // linked after the checks is listed, counted and its link row removed. The orders linked.
    int vinculaPedidosRota(Importacao& importacao, double romaneio, const QString& placa,
                           const QVariantList& pedidos, const QVariantList& ordens,
                           const QVariantList& placas, const QVariantList& rotasVisilog,
                           const QVariantList& lidos);

    db::Database& database_;
    Progress& progress_;
    QVariant fretePadrao_;
    ValidacaoPedidos validacao_;
    int contadorInconsistencias_ = 0;
};
