#pragma once

#include "export/pedido_integracao.h"
#include "platform/query_result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

// The records of Visilog (layout 2), filled from one row of the console's order list, and the
// sheets they fill: one row per record, the columns in the order of colunas().

struct ColunaPlanilha {
    QString titulo;
    double largura; // in characters
};

// How a record comes from its row: a re-send cuts the street number to 15 characters.
enum class OrigemRegistro { Pendentes, Reenvio };

class TPedidoRastreador {
public:
    static TPedidoRastreador daLinha(const db::Result& linhas, int linha, OrigemRegistro origem);
    static const QList<ColunaPlanilha>& colunas();

    QString FDocumento; // the key of the order list
    QString FCNPJCliente;
    QString FNome;
    QString FDTRegistro;
    QDateTime FDTPrevistaOperacao; // invalid: no date, the cell stays empty
    double FPeso = 0;
    double FVolume = 0;
    double FValor = 0;
    double FTempoServico = 0;
    double FInicioJanela = 0;
    double FFimJanela = 0;
    QString FEndereco;
    QString FNumero;
    QString FBairro;
    QString FCidade;
    QString FEstadoUF;
    QString FCEP;
    QString FComplemento;
    QString FReferencia;
    double FLongitude = 0;
    double FLatitude = 0;
    QString FObs;
    QString FTipoTrans;
    QString FTipoOperacao;
    QString FSituacaoPedido;
    QString FSituacaoIntegracao;

    // Texts as QString, numbers as double, the date as QDateTime (null: an empty cell).
    QVariantList celulas() const;
    PedidoIntegracao integracao() const { return {FDocumento, FSituacaoPedido, FSituacaoIntegracao}; }
};

class TClienteRastreador {
public:
    // `idEntrada`: "I" for a client Visilog does not know yet, "A" for one it knows.
    static TClienteRastreador daLinha(const db::Result& linhas, int linha, OrigemRegistro origem,
                                      const QString& idEntrada);
    static const QList<ColunaPlanilha>& colunas();

    QString FIDEntrada;
    QString FCNPJ; // the client code; the key of the client list
    QString FNome;
    QString FEndereco;
    QString FNumero;
    QString FReferencia;
    QString FBairro;
    QString FCidade;
    QString FEstadoUF;
    QString FCEP;
    QString FInterface;
    QString FComplemento;
    double FLatitude = 0;
    double FLongitude = 0;
    QString FTipoTransp;
    QString FDTRegistro;
    double FInicioJanela = 0;
    double FFimJanela = 0;
    double FTempoServico = 0;
    QString FCodSetor;
    QString FDescSetor;
    QString FCodSubSetor;
    QString FDescSubSetor;
    QString FCodRegiao;
    QString FDescRegiao;
    QString FObs;
    QString FEndereTransp;
    QString FNumTransp;
    QString FCepTransp;
    QString FBairroTransp;
    QString FCidadeTransp;
    QString FEstadoUFTransp;
    QString FComplemTransp;
    QString FNomeTransp;
    double FLatitudeTransp = 0;
    double FLongitudeTransp = 0;
    QString FSituacaoIntegracao;

    QVariantList celulas() const;
};
