#pragma once

#include "monitoring/monitoramento_viagens.h"

#include <QSet>

// The Ravex members behind the console's order send and vehicle load: master data, the order and
// its items, the vehicle type, the carrier and the vehicle. Each is one call on the request frame;
// true means done, false failed and reported.
class OperacoesRavex {
public:
    explicit OperacoesRavex(MonitoramentoViagens& monitoramento);

    // "EnviaPedidoRavex": the order being sent and its client.
    void openQuerys(const QString& vProcesso);
    void abreItensPedido();
    void abreTipoVeiculo();
    void abreVeiculo();

    db::Result Q_Pedido, Q_ValidaClienteRavex, Q_Peso, Q_ItemPedido, Q_TipoVeiculo, Q_Veiculo;
    int linhaItem = 0; // the current row of Q_ItemPedido

    bool enviarGrupoReferencia(const QString& ARecurso, double AIdAPI);
    bool ObterEstado(const QString& ARecurso, double AIdAPI);
    bool ObterCidade(const QString& ARecurso, double AIdAPI);
    bool enviarPontoReferencia(const QString& ARecurso, double AIdAPI);
    bool enviarProdutos(const QString& ARecurso, double AIdAPI);
    bool enviarPedido(const QString& ARecurso, double AIdAPI);
    bool enviarItensPedido(const QString& ARecurso, double AIdAPI);
    bool enviarTipoVeiculo(const QString& ARecurso, double AIdAPI);
    bool localizarTransportadora(const QString& ARecurso, double AIdAPI);
    bool enviarVeiculoRavex(const QString& ARecurso, double AIdAPI);

private:
    QVariant pedido(const char* campo) const;
    QVariant item(const char* campo) const;
    // Where the id a send gets is stored: id_integracao_ravex of the row whose `coluna` is `chave`.
    struct DestinoId {
        const char* tabela;
        const char* coluna;
        QVariant chave;
    };
    // Posts `corpo` and, on success, stores the id the answer gives under "data" (a number, or the call
    // failed). The log rows are keyed by `chave`, or without it by the id received.
    bool enviaEGrava(const MembroRest& membro, const QString& ARecurso, double AIdAPI,
                     const QString& endereco, const JsonOrdenado& corpo, const DestinoId& destino,
                     const std::optional<QString>& chave, bool descricaoEhId = false);
    // The state or city lookup: a missing one is only noted.
    bool obtemLocal(const MembroRest& membro, const QString& ARecurso, double AIdAPI, const QString& endereco,
                    const QString& coluna, const QString& naoEncontrado);

    MonitoramentoViagens& m_;
    db::Database& db_;
};
