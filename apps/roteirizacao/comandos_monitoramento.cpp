/*
 * Drives the sending actions of MonitoramentoViagens without a window and turns their outcome into
 * an exit code. For orders, the chosen rows are ticked in a copy of the pending list and handed to
 * ExportacaoRemessa, and the monitoring object sends only after that selection succeeds. Vehicles
 * go straight to the monitoring object, one click handler call per code. In both cases the company
 * is set before FormShow, and FormShow comes before the clicks.
 */
#include "comandos_monitoramento.h"
#include "log_terminal.h"

#include "export/exportacao_remessa.h"
#include "host/clausula_in.h"
#include "monitoring/escolha_servico.h"
#include "monitoring/monitoramento_viagens.h"
#include "platform/user_interaction.h"

#include <QSet>
#include <cstdio>

namespace {

// The numbers asked for that the list does not hold, sorted, or empty.
QString ausentes(QSet<double> pedidos) {
    // A QSet has no fixed order, so the numbers are sorted to give the same message on each run.
    QList<double> faltam(pedidos.begin(), pedidos.end());
    std::sort(faltam.begin(), faltam.end());
    QStringList textos;
    for (double n : faltam)
        textos << QString::number(qlonglong(n));
    return textos.join(QStringLiteral(", "));
}

} // namespace

int enviaPedidosRavexTerminal(db::Database& database, double empresa, const db::Result& pendentes,
                              const std::optional<QList<double>>& pedidos) {
    db::Result linhas = pendentes;
    QSet<double> pedidosPedidos;
    if (pedidos)
        pedidosPedidos = QSet<double>(pedidos->begin(), pedidos->end());
    for (int r = 0; r < linhas.rowCount(); ++r) {
        const double pedido = linhas.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        // remove() is true when the number was asked for, so it ticks the row and crosses the
        // number off at once. Asked for 10 and 99 with rows 10 and 20: 10 is ticked, 20 is not,
        // and 99 stays in the set and refuses the command before anything is selected or sent.
        const bool marca = !pedidos || pedidosPedidos.remove(pedido);
        linhas.setValue(r, QStringLiteral("SELECIONADO"), marca ? 1 : 0);
    }
    if (!pedidosPedidos.isEmpty()) {
        mostraErro(QStringLiteral("Pedido(s) fora da lista de pendentes da empresa no período: %1.")
                       .arg(ausentes(pedidosPedidos)));
        return 1;
    }
    NoProgress progresso;
    ExportacaoRemessa exportacao(database, progresso, db::Result());
    if (exportacao.selecionaPedidosExportacao(linhas) < 1) {
        mostraAviso(QStringLiteral("É necessário selecionar ao menos um pedido. Por favor verifique."));
        return 1;
    }
    LogTerminal log;
    MonitoramentoViagens monitoramento(database, log, servicoMonitoramento);
    monitoramento.vCodigoEmpresa = int(empresa);
    monitoramento.FormShow();
    monitoramento.btnEnviaPedidosClick();
    return monitoramento.houveFalha() ? 1 : 0;
}

int enviaVeiculosRavexTerminal(db::Database& database, double empresa, const QList<double>& veiculos) {
    LogTerminal log;
    MonitoramentoViagens monitoramento(database, log, servicoMonitoramento);
    monitoramento.vCodigoEmpresa = int(empresa);
    monitoramento.FormShow();
    for (double codigo : veiculos)
        monitoramento.btnEnviaCargaClick(codigo);
    return monitoramento.houveFalha() ? 1 : 0;
}
