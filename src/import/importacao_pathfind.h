#pragma once

#include "import/linhas_retorno_pathfind.h"
#include "import/validacao_pedidos.h"
#include "platform/database.h"
#include "platform/progress.h"

#include <QList>
#include <QString>
#include <QVariant>

// Turns a PathFind answer file into one load per header line, all or nothing, with the route's toll,
// polyline and, when the company wants it, its clients' delivery coordinates.
class ImportacaoPathFind {
public:
    // `fretePadrao`: FRETE_PADRAO of the company's sales parameters.
    ImportacaoPathFind(db::Database& database, Progress& progress, const QVariant& fretePadrao);

    // The toll expense type (ID_TIPO_DESPESA_PEDAGIO, 0 when null); the toll is posted only above 0.
    QVariant idTipoDespesaPedagio = 0;

    // The new ID_RETORNO_ROTEIRIZADOR; 0 when orders were refused (see inconsistencias()); -1 after
    // an error or, in the monitoring layout, a file whose orders are not all of one route id: already
    // shown.
    double processaRetorno(const QString& caminho, int codigo_empresa);
    double processaRetorno14_6(const QString& caminho, int codigo_empresa);

    const QList<Inconsistencia>& inconsistencias() const { return validacao_.inconsistencias(); }
    int ContadorInconsistencias() const { return contadorInconsistencias_; }

    // The monitoring layout is PathFind's answer when the company monitors its trips with Pathfind
    // (UTILIZA_MONITORAMENTO_VIAGEM 1 and LAYOUT_INTEGRACAO "P").
    static bool usaLayoutMonitoramento(const QVariant& utilizaMonitoramentoViagem,
                                       const QVariant& layoutIntegracao);

private:
    struct Importacao;
    double importa(const QString& caminho, int codigo_empresa, LayoutDetalhePathFind layout);
    void importaLinhas(Importacao& importacao, const QStringList& linhas);
    void iniciaRomaneio(Importacao& importacao, const QString& linha);
    void importaDetalhe(Importacao& importacao, const QString& linha);
    // Writes the links of the route's checked orders; an order another import linked after the
    // checks is listed and counted.
    void vinculaPedidosRota(Importacao& importacao);
    void atualizaCoordenadas(Importacao& importacao, const DetalhePathFind& detalhe,
                             const QVariant& localEntrega);
    void gravaPolylines(Importacao& importacao);
    void gravaCoordenadas(Importacao& importacao);

    db::Database& database_;
    Progress& progress_;
    QVariant fretePadrao_;
    ValidacaoPedidos validacao_;
    int contadorInconsistencias_ = 0;
};
