#pragma once

#include "import/linha_retorno_roadnet.h"
#include "import/validacao_pedidos.h"
#include "platform/database.h"
#include "platform/progress.h"

#include <QList>
#include <QString>
#include <QVariant>

// Turns a Roadnet answer file into one load per route, all or nothing.
class ImportacaoRoadnet {
public:
    // `fretePadrao`: FRETE_PADRAO of the company's sales parameters.
    ImportacaoRoadnet(db::Database& database, Progress& progress, const QVariant& fretePadrao);

    // The new ID_RETORNO_ROTEIRIZADOR; 0 when orders were refused (see inconsistencias()); -1 after
    // an error, already shown. A file that cannot be read at all raises instead.
    double processaRetorno(const QString& caminho, int codigo_empresa);

    const QList<Inconsistencia>& inconsistencias() const { return validacao_.inconsistencias(); }
    int ContadorInconsistencias() const { return contadorInconsistencias_; }

private:
    struct Importacao;
    void importaLinhas(Importacao& importacao, const QStringList& linhas);
    void iniciaRomaneio(Importacao& importacao, const LinhaRetornoRoadnet& linha);
    // Writes the links of the route's checked orders; an order another import linked after the
    // checks is listed and counted.
    void vinculaPedidosRota(Importacao& importacao);

    db::Database& database_;
    Progress& progress_;
    QVariant fretePadrao_;
    ValidacaoPedidos validacao_;
    int contadorInconsistencias_ = 0;
};
