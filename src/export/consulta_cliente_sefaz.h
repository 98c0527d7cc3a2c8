#pragma once

#include "platform/database.h"
#include "platform/grid/grid_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class ConsultaSefaz;

// The tax-registration check of the ticked pending orders before an export: each order whose
// category asks for it (CONSULTA_SEFAZ > 0) has its client's state registration checked; a client
// not enabled at SEFAZ blocks the order ("B"), which loses its tick and so stays out of the export.
// Runs without a screen; the window only shows the results as they come.
class ConsultaClienteSefaz {
public:
    ConsultaClienteSefaz(db::Database& database, ConsultaSefaz& sefaz);

    // Some ticked row of the pending list needs the check.
    static bool existePedidoComConsulta(const db::Result& pedidos);

    // Checks the rows of the pending list; `desmarca` takes the tick off a row of a blocked client.
    void consultarDadosSefaz(const db::Result& pedidos, const std::function<void(int linha)>& desmarca);
    void limpaConsulta();
    void adicionaResultado(const QString& cliente, const QString& situacao, const QString& cor,
                           const QString& bloqueado, double pedido);
    // The query as a client occurrence; `linhas` (the answer) become its file when there are any.
    void gravaOcorrenciaCliente(const QString& cnpj, const QString& historico, const QString& tipoConsulta,
                                const QStringList& linhas, double cliente);
    void gravaHistoricoBloqueio(double cliente);
    void atualizaSituacaoSintegra(const QString& situacao, double pedido);

    // The results table: PEDIDO, CLIENTE, SITUACAO, BLOQUEADO and COR ("Green", "Red", "clBlack").
    db::Result memPedidos() const;
    // The order being processed was found blocked.
    bool bloqueado = false;

    // What the window shows while the check runs.
    std::function<void(int maximo, int posicao)> mostraBarra;
    std::function<void(const QString&)> mostraConsultando;
    std::function<void()> resultadoAdicionado;

private:
    void consultaPedido(const db::Result& pedidos, int linha, const std::function<void(int)>& desmarca);

    db::Database& database_;
    ConsultaSefaz& sefaz_;
    QList<QVariantList> resultados_;
};

// The columns of the results grid ("Pedido", "Cliente", "Situação Sefaz", "Bloqueado"; COR hidden).
QList<GridColumn> colunasConsultaSefaz();
// The colour a result row is written in.
QColor corResultadoConsulta(const QString& cor);
// "    1234-ACME": the client code right-aligned in 8, a hyphen, the sales representative.
QString textoClienteConsulta(double codigoCliente, const QString& representante);
