#pragma once

#include "import/validacao_pedidos.h"
#include "platform/database.h"
#include "platform/progress.h"

#include <QList>
#include <QString>
#include <QVariant>

// The two detail layouts of a PathFind answer: the standard one, and the one that carries the trip
// monitoring route (code, route id, point of interest) onto the orders.
enum class LayoutDetalhePathFind { Padrao, Monitoramento };

// A route's header line: "HEADER " at 1-7, plate at 8-15, deliveries at 25-26, distance at 76-83,
// toll at 84-90.
struct CabecalhoPathFind {
    QString placa;
    double quantidadeEntregas = 0;
    double distancia = 0;
    double valorPedagio = 0;
};

// One stop of a route; positions by layout.
struct DetalhePathFind {
    QString placa;
    double sequencia = 0;
    double codigoCliente = 0;
    double pedido = 0;
    QString latitude;
    QString longitude;
    // Monitoring layout only.
    QString rotaCodigo;
    QString rotaId;
    QString rotaPoi;
};

bool ehCabecalhoPathFind(const QString& linha);
bool ehPolylinePathFind(const QString& linha);
// Each throws std::runtime_error naming the field that is not a number.
CabecalhoPathFind leCabecalhoPathFind(const QString& linha);
DetalhePathFind leDetalhePathFind(const QString& linha, LayoutDetalhePathFind layout);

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
