#pragma once

#include "monitoring/monitoramento_viagens.h"

// The Ravex members of a load's invoiced trip: the trip, its deliveries, invoices and invoice items,
// their cancellation, and the cancellation of a routing. Each is one call on the request frame;
// true means go on, false failed and reported.
class ViagemRavex {
public:
    explicit ViagemRavex(MonitoramentoViagens& monitoramento);

    // "MonitoramentoRavex": the trip, deliveries and invoices of vSequencialRomaneio.
    void openQuerys(const QString& vProcesso);
    void abreViagem();
    void abreItensNota(double idNotaFiscal);

    db::Result Q_ViagemFaturada, Q_Entregas, Q_NotasFiscais, Q_ItensNotasFiscais;
    int linhaEntrega = 0, linhaNota = 0, linhaItem = 0; // the current rows

    bool localizarViagemFaturadaIdentificador(const QString& ARecurso, double AIdAPI);
    bool enviarViagemFaturada(const QString& ARecurso, double AIdAPI);
    bool localizarEntrega(const QString& ARecurso, double AIdAPI);
    bool enviarEntrega(const QString& ARecurso, double AIdAPI);
    bool enviarNotasFiscais(const QString& ARecurso, double AIdAPI);
    bool enviarItensNotasFiscais(const QString& ARecurso, double AIdAPI);
    bool cancelarViagemFaturada(const QString& ARecurso, double AIdAPI);
    bool cancelarRota(const QString& ARecurso, double AIdAPI);
    bool cancelarPedido(const QString& ARecurso, double AIdAPI);

    // The invoice id at Ravex the items of the current invoice go under.
    QString idNotaRavex;
    // An item of an invoice sent in this run failed (the invoice call itself goes on).
    bool itemFalhou = false;
    // The Ravex route of the return vidRetornoRoteirizador (its loads' ID_INTEGRACAO_RAVEX); empty
    // when the return did not come from Ravex.
    QString rotaRavexDoRetorno() const;

private:
    // The half (cancelarRota or cancelarPedido) of the routing cancel of vidRetornoRoteirizador that
    // Ravex already confirmed, as its concluded log row shows.
    bool metadeCancelada(const QString& ARecurso, double AIdAPI) const;
    // One half of the routing cancel: the PUT and its log row.
    bool cancelaMetade(const MembroRest& membro, const QString& ARecurso, const QString& recurso,
                       double AIdAPI);
    QVariant viagem(const char* campo) const;
    QVariant entrega(const char* campo) const;
    QVariant nota(const char* campo) const;
    QVariant item(const char* campo) const;
    // An answer that came but was no success: shown whole, vErro set, the chain stops at its next check.
    bool respostaSemSucesso(const MembroRest& membro, const QString& ARecurso, const RespostaRest& resposta,
                            const QString& corpo, const QString& chave, double AIdAPI);

    // Where an id Ravex gives is stored: `coluna` of the row of `tabela` whose `chaveColuna` is `chave`.
    struct DestinoId {
        const char* tabela;
        const char* coluna;
        const char* chaveColuna;
        QVariant chave;
    };
    // What a send does with an answer that is no success (or has no id under "data").
    enum class SemSucesso {
        Falha,           // the member's failure: its red line and pending row, false
        RespostaInteira, // respostaSemSucesso
    };
    // The end of a send: with success and an id, the id stored and the success row written (and the id
    // given back through `idGravado`); otherwise the failure `semSucesso` names.
    bool concluiEnvio(const MembroRest& membro, const QString& ARecurso, double AIdAPI,
                      const RespostaRest& resposta, const QString& corpo, const QString& chave,
                      const DestinoId& destino, SemSucesso semSucesso, double* idGravado = nullptr);

    MonitoramentoViagens& m_;
    db::Database& db_;
};

// The load actions for Ravex.
void OperacaoEnviaRavex(MonitoramentoViagens& monitoramento, double AIdAPI);
void OperacaoCancelaRavex(MonitoramentoViagens& monitoramento, double AIdAPI);
void OperacaoRoteirizadorCancelaRotasRavex(MonitoramentoViagens& monitoramento, double AIdAPI);
