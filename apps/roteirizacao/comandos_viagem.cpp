/*
 * Runs the monitoring actions of one trip, the cancelling of a return's routes and the retrieval
 * of the Ravex return from the terminal. Each run builds its own MonitoramentoViagens, sets the
 * company and any load or return number, calls FormShow and then the click handler of the chosen
 * action. The exit code is read from the object afterwards.
 */
#include "comandos_viagem.h"
#include "log_terminal.h"

#include "monitoring/escolha_servico.h"
#include "monitoring/monitoramento_viagens.h"
#include "platform/format_settings.h"

#include <cstdio>

const char* const usoMonitoramento =
    "  monitoramento enviar|resolver|cancelar --romaneio N\n"
    "                                              \"Envia\", \"Resolve\" ou \"Cancela\" da viagem do "
    "romaneio\n"
    "  monitoramento cancelar-rotas --retorno ID   \"Cancelar Rotas\" do retorno na Ravex\n";

namespace {

void imprime(const QString& linha) {
    std::fputs(linha.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

bool numeroValido(const QString& texto) {
    bool ok = false;
    // `ok` is set by the left operand and read by the right one, so the order must stay. A null or
    // empty text converts to 0 and fails, which is how a missing option is caught below.
    return texto.toLongLong(&ok) > 0 && ok;
}

} // namespace

QString validaComandoViagem(const QStringList& posicionais, const QString& romaneio, const QString& retorno) {
    static const QStringList acoesRomaneio{QStringLiteral("enviar"), QStringLiteral("resolver"),
                                           QStringLiteral("cancelar")};
    if (posicionais.size() != 2)
        return QStringLiteral("monitoramento: diga enviar, resolver, cancelar ou cancelar-rotas");
    const QString& acao = posicionais[1];
    if (acoesRomaneio.contains(acao)) {
        // The option of the other command is refused when it is given at all, even if empty, since
        // isNull() tells a missing option from an empty one.
        if (!retorno.isNull() || !numeroValido(romaneio))
            return QStringLiteral("monitoramento %1: use --romaneio N").arg(acao);
        return {};
    }
    if (acao == QStringLiteral("cancelar-rotas")) {
        if (!romaneio.isNull() || !numeroValido(retorno))
            return QStringLiteral("monitoramento cancelar-rotas: use --retorno ID");
        return {};
    }
    return QStringLiteral("monitoramento: ação desconhecida \"%1\"").arg(acao);
}

int executaComandoViagem(db::Database& database, double empresa, const QString& acao, double numero) {
    LogTerminal log;
    MonitoramentoViagens monitoramento(database, log, servicoMonitoramento);
    monitoramento.vCodigoEmpresa = int(empresa);
    // `numero` is a return for "cancelar-rotas" and a load otherwise. It has to be in place before
    // FormShow.
    if (acao == QStringLiteral("cancelar-rotas"))
        monitoramento.vidRetornoRoteirizador = numero;
    else
        monitoramento.vSequencialRomaneio = numero;
    monitoramento.FormShow();
    // The last branch takes whatever is not one of the three names, so `acao` must have passed
    // validaComandoViagem; an unknown word would cancel routes.
    if (acao == QStringLiteral("enviar"))
        monitoramento.btn_EnviaClick();
    else if (acao == QStringLiteral("resolver"))
        monitoramento.btnCorrigeClick();
    else if (acao == QStringLiteral("cancelar"))
        monitoramento.btnCancelaClick();
    else
        monitoramento.btnCancelaRotaClick();
    return monitoramento.houveFalha() || monitoramento.vErro ? 1 : 0;
}

int processaRetornoRavexTerminal(db::Database& database, double empresa) {
    LogTerminal log;
    // Has three exit codes: 0 when done, 1 when the retrieval failed or broke off, and 3 when it
    // reached its end but some orders were refused.
    MonitoramentoViagens monitoramento(database, log, servicoMonitoramento);
    monitoramento.vCodigoEmpresa = int(empresa);
    monitoramento.FormShow();
    monitoramento.btnProcessaRetornoClick();
    // The loads created stay, whatever came after them: they are printed first.
    for (double romaneio : monitoramento.vRomaneiosCriados)
        imprime(formato::texto(QVariant(romaneio)));
    if (!monitoramento.vPedidosRecusados.isEmpty()) {
        imprime(QStringLiteral("Pedido\tPlaca\tMensagem"));
        for (const PedidoRecusado& recusado : monitoramento.vPedidosRecusados)
            imprime(QStringLiteral("%1\t%2\t%3")
                        .arg(formato::texto(QVariant(recusado.pedido)), recusado.placa, recusado.motivo));
    }
    std::fflush(stdout);
    // A failure after the refusals outweighs them: the retrieval did not end.
    if (monitoramento.acaoInterrompida() || monitoramento.vErro)
        return 1;
    // Tested before houveFalha(), so a finished run with refusals gives 3 even if a failure was
    // also noted.
    if (!monitoramento.vPedidosRecusados.isEmpty())
        return 3;
    return monitoramento.houveFalha() ? 1 : 0;
}
