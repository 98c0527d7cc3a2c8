/*
 * Sends chosen orders, or one vehicle, to Ravex together with the records they depend on. Both
 * entry points check the parameters and authenticate first, then go from the referenced records to
 * the one that refers to them. A record that already has its Ravex id is skipped, so running again
 * after a failure picks up the remaining work. The steps share state through the window's
 * current-record fields and the result sets of OperacoesRavex, which are reopened between steps so
 * that later ones see newly stored ids.
 */
#include "monitoring/ravex/operacoes_console.h"

#include "host/database_helpers.h"
#include "monitoring/monitoramento_viagens.h"
#include "monitoring/ravex/ravex_operacoes.h"
#include "monitoring/trava_sessao.h"
#include "platform/format_settings.h"

#include <QSet>

namespace {

// The order matters: authentication is tried only when the parameters are valid.
bool verificaEAutentica(MonitoramentoViagens& m, QChar letra, double idApi) {
    return m.ValidaParametrizacao(letra, idApi) && m.Autenticacao(QStringLiteral("Authenticate"), idApi);
}

// A row past the end gives a null value, which reads as 0 through toInt(); the item total of an
// order without items relies on this.
QVariant campo(const db::Result& result, int linha, const char* nome) {
    return linha < result.rowCount() ? result.value(linha, QString::fromLatin1(nome)) : QVariant();
}

// Makes sure the order has an integration row at 'E': inserts one when there is none, otherwise
// looks only at the row with the lowest id.
void gravaPedidoIntegracao(MonitoramentoViagens& m, double pedido) {
    db::Database& database = m.database();
    const db::Result Q_PedidoIntegracao = database.query(
        QStringLiteral("SELECT id_pedido_integracao, situacao_integracao FROM norax_ven.pedido_integracao "
                       "WHERE sequencial_pedido = :sequencial_pedido ORDER BY id_pedido_integracao"),
        {{QStringLiteral("sequencial_pedido"), pedido}});
    if (Q_PedidoIntegracao.isEmpty()) {
        database.execute(QStringLiteral(R"(
INSERT INTO norax_ven.pedido_integracao
       (id_pedido_integracao, sequencial_pedido, situacao_pedido, situacao_integracao, nome_arquivo)
VALUES (:id_pedido_integracao, :sequencial_pedido, 'F', 'E', 'API'))"),
                         {{QStringLiteral("id_pedido_integracao"),
                           ProximoSequencial(database, QStringLiteral("norax_ven.sq_pedido_integracao"))},
                          {QStringLiteral("sequencial_pedido"), pedido}});
        return;
    }
    // As the host database compares: a row without a situation is not "not E".
    const QVariant situacao = Q_PedidoIntegracao.value(0, QStringLiteral("situacao_integracao"));
    // A row at another letter is moved to 'E'; one that is already 'E', null or empty is left
    // alone.
    if (!situacao.isNull() && !situacao.toString().isEmpty() && situacao.toString() != QStringLiteral("E"))
        database.execute(QStringLiteral("UPDATE norax_ven.pedido_integracao SET situacao_integracao = 'E' "
                                        "WHERE id_pedido_integracao = :id_pedido_integracao"),
                         {{QStringLiteral("id_pedido_integracao"),
                           Q_PedidoIntegracao.value(0, QStringLiteral("id_pedido_integracao"))}});
}

// One order; false ends the batch.
bool enviaPedido(MonitoramentoViagens& m, OperacoesRavex& r, double idApi) {
    const QString numero = formato::texto(QVariant(m.vSequencialPedido));
    m.exibirLog(QStringLiteral("Integrando Pedido ") + numero + QStringLiteral("..."), CorLog::Preto);
    r.openQuerys(QStringLiteral("EnviaPedidoRavex"));
    // Returns true so that the batch goes on with the next order; the failed sends below return
    // false and stop it.
    if (r.Q_Pedido.isEmpty() || r.Q_ValidaClienteRavex.isEmpty()) {
        m.exibirLog(QStringLiteral("Pedido ") + numero + QStringLiteral(" não encontrado na empresa."),
                    CorLog::Destaque);
        return true;
    }
    // A client without a type has no reference group to send.
    if (!r.Q_ValidaClienteRavex.value(0, QStringLiteral("sequencial_tipo_cliente")).isNull() &&
        r.Q_ValidaClienteRavex.value(0, QStringLiteral("tipo_cliente_integracao_ravex")).isNull() &&
        !r.enviarGrupoReferencia(QStringLiteral("enviarGrupoReferencia"), idApi))
        return false;

    // Read again because the group step may have stored an id since the first opening.
    r.openQuerys(QStringLiteral("EnviaPedidoRavex"));
    // An order whose city has an id skips the state too. When only the city is missing, the state
    // lookup is skipped and the city alone is fetched.
    if (r.Q_Pedido.value(0, QStringLiteral("id_cidade_Ravex")).isNull()) {
        if (r.Q_Pedido.value(0, QStringLiteral("id_uf_ravex")).isNull()) {
            if (!r.ObterEstado(QStringLiteral("obterEstado"), idApi))
                return false;
            // The city is looked up in the state just found.
            r.openQuerys(QStringLiteral("EnviaPedidoRavex"));
        }
        if (!r.ObterCidade(QStringLiteral("obterCidade"), idApi))
            return false;
    } else {
        m.exibirLog(QStringLiteral("Cidade e Estado já parametrizados..."), CorLog::Preto);
    }

    if (r.Q_ValidaClienteRavex.value(0, QStringLiteral("cliente_integracao_ravex")).isNull()) {
        // Brings in the city and state ids found above before the client's reference point is
        // sent.
        r.openQuerys(QStringLiteral("EnviaPedidoRavex"));
        if (!r.enviarPontoReferencia(QStringLiteral("enviarPontoReferencia"), idApi))
            return false;
    }

    r.abreItensPedido();
    QSet<double> produtosEnviados; // two items of one product send it once
    for (r.linhaItem = 0; r.linhaItem < r.Q_ItemPedido.rowCount(); ++r.linhaItem) {
        m.vSequencialProduto = campo(r.Q_ItemPedido, r.linhaItem, "sequencial_produto").toDouble();
        // The item rows were read before the loop, so a product sent a moment ago still looks
        // unsent in them. With product 7 on two items, the first sends it and the second is
        // skipped through the set.
        if (!campo(r.Q_ItemPedido, r.linhaItem, "prod_integracao_ravex").isNull() ||
            produtosEnviados.contains(m.vSequencialProduto))
            continue;
        if (!r.enviarProdutos(QStringLiteral("enviarProdutos"), idApi))
            return false;
        produtosEnviados.insert(m.vSequencialProduto);
    }

    // The order goes out only after its client, city and products, and is reread in case those
    // steps changed what it refers to.
    r.openQuerys(QStringLiteral("EnviaPedidoRavex"));
    if (r.Q_Pedido.value(0, QStringLiteral("ped_integracao_ravex")).isNull() &&
        !r.enviarPedido(QStringLiteral("enviarPedido"), idApi))
        return false;

    // Reopened so that the items are sent with the product ids stored by the loop above.
    r.abreItensPedido();
    int percorridos = 0;
    // linhaItem belongs to r, so the step called in the loop can tell which item is current; a
    // local index would not reach it.
    for (r.linhaItem = 0; r.linhaItem < r.Q_ItemPedido.rowCount(); ++r.linhaItem) {
        ++percorridos;
        m.vSequencialItemPedido = campo(r.Q_ItemPedido, r.linhaItem, "sequencial_item_pedido").toDouble();
        if (campo(r.Q_ItemPedido, r.linhaItem, "item_integracao_ravex").isNull() &&
            !r.enviarItensPedido(QStringLiteral("enviarItensPedido"), idApi))
            return false;
    }
    // Counts skipped items as well, since they are already at Ravex; a failed one has returned
    // before this point. An order without items compares 0 with 0 and is marked too.
    if (percorridos == campo(r.Q_ItemPedido, 0, "total_registro").toInt()) {
        gravaPedidoIntegracao(m, m.vSequencialPedido);
        m.exibirLog(QStringLiteral("Pedido ") + numero + QStringLiteral(" integrado com sucesso..."),
                    CorLog::Verde);
    }
    m.exibirLog(QStringLiteral("...................................."), CorLog::Preto);
    return true;
}

} // namespace

void OperacaoEnviaPedido(MonitoramentoViagens& m, QChar AIntegracao, double AIdAPI) {
    if (!verificaEAutentica(m, AIntegracao, AIdAPI))
        return;
    // The orders to send are the numbers stored under key 1 in CLAUSULA_IN, which has to be filled
    // before this runs.
    const db::Result pedidos =
        m.database().query(QStringLiteral("SELECT SEQUENCIAL_PEDIDO FROM NORAX_VEN.PEDIDO"
                                          " WHERE EXISTS (SELECT 1 FROM NORAX.CLAUSULA_IN WHERE CHAVE = 1 "
                                          "AND NUMERO = PEDIDO.SEQUENCIAL_PEDIDO) "
                                          " ORDER BY SEQUENCIAL_PEDIDO"));
    OperacoesRavex r(m);
    for (int linha = 0; linha < pedidos.rowCount(); ++linha) {
        m.vSequencialPedido = pedidos.value(linha, 0).toDouble();
        // Another console sending the same order at the same time would send it to Ravex twice: each
        // order is held by one session while it is sent.
        TravaSessao trava(m.database(), TravaSessao::PedidoRavex, m.vSequencialPedido);
        if (!trava.obtida()) {
            m.exibirLog(
                QStringLiteral("Pedido %1 está sendo enviado por outro usuário; ele não foi enviado agora.")
                    .arg(formato::texto(QVariant(m.vSequencialPedido))),
                CorLog::Vermelho);
            // An order held elsewhere is left out of this run, and the rest of the batch
            // continues.
            continue;
        }
        // A failed send ends the batch: later orders are not tried, while those finished before it
        // keep their result.
        if (!enviaPedido(m, r, AIdAPI))
            return;
    }
}

void OperacaoEnviaCarga(MonitoramentoViagens& m, QChar AIntegracao, double AIdAPI) {
    if (!verificaEAutentica(m, AIntegracao, AIdAPI))
        return;
    OperacoesRavex r(m);
    r.abreTipoVeiculo();
    const QString veiculo = formato::texto(QVariant(m.vCodigoEquipamento));
    if (r.Q_TipoVeiculo.isEmpty()) {
        m.exibirLog(QStringLiteral("Veículo %1 não encontrado ou sem tipo de frota.").arg(veiculo),
                    CorLog::Vermelho);
        return;
    }
    // The vehicle refers to its type, so a type without a Ravex id is sent first and a failure
    // there stops the vehicle.
    if (r.Q_TipoVeiculo.value(0, QStringLiteral("Id_Integracao_Ravex")).isNull() &&
        !r.enviarTipoVeiculo(QStringLiteral("enviarTipoVeiculo"), AIdAPI))
        return;

    r.abreVeiculo();
    // The flag lives in the window and outlasts this call; a true left by an earlier vehicle would
    // hide the message below.
    m.vExisteTransportadora = false;
    if (!r.Q_Veiculo.value(0, QStringLiteral("CNPJ_CPF")).isNull()) {
        if (!r.localizarTransportadora(QStringLiteral("localizarTransportadora"), AIdAPI))
            return;
        // A carrier that is not found is only reported, and the vehicle is still sent. A failed
        // lookup, by contrast, has already ended the action.
        if (!m.vExisteTransportadora)
            m.exibirLog(QStringLiteral("Transportadora não localizada"), CorLog::Destaque);
        // The vehicle goes with the carrier id just found.
        r.abreVeiculo();
    }
    // The last step, so its result is not needed: nothing after it depends on the vehicle having
    // been accepted.
    if (r.Q_Veiculo.value(0, QStringLiteral("equipamentoId")).isNull())
        r.enviarVeiculoRavex(QStringLiteral("enviarVeiculo"), AIdAPI);
    else
        m.exibirLog(QStringLiteral("Veículo %1 já está integrado com Ravex")
                        .arg(formato::texto(r.Q_Veiculo.value(0, QStringLiteral("placa")))),
                    CorLog::Destaque);
}
