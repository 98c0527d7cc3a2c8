/*
 * Rehearses the return import that the parameter row selects. The layout number picks the
 * importer: 2 Visilog, 3 PathFind, 4 the trip monitoring retrieval, 5 Roadnet. After checking that
 * the file argument fits the layout, simulaRetorno runs the importer inside simulaImportacao. Each
 * callback translates the importer's own outcome into a DesfechoImportacao and gathers the created
 * loads there, because their rows are gone once simulaImportacao returns.
 */
#include "import/simulacao_retorno.h"

#include "import/consulta_rotas_visilog.h"
#include "import/importacao_pathfind.h"
#include "import/importacao_roadnet.h"
#include "import/importacao_visilog.h"
#include "monitoring/monitoramento_viagens.h"

namespace {

// Reads the importer's returned id as an outcome: 37 means it passed, 0 that orders were refused,
// -1 that it failed.
ResultadoSimulacao::Situacao situacao(double idRetorno) {
    if (idRetorno > 0)
        return ResultadoSimulacao::Passaria;
    return idRetorno == 0 ? ResultadoSimulacao::Recusaria : ResultadoSimulacao::Falharia;
}

// A file import: its loads are in its key list of new loads, and gone again when it refused orders.
template <typename Importacao>
DesfechoImportacao desfechoArquivo(db::Database& database, Importacao& importacao, double idRetorno) {
    DesfechoImportacao desfecho;
    desfecho.situacao = situacao(idRetorno);
    // Taken whatever the outcome, so refusals are listed even when no loads are read.
    desfecho.recusados = importacao.inconsistencias();
    if (idRetorno > 0)
        desfecho.romaneios = romaneiosDaImportacaoArquivo(database);
    return desfecho;
}

// The retrieval's failures and refusals are what the user must read; its progress is not.
class LogSimulacao : public LogMonitoramento {
public:
    // Lines of other colours are dropped.
    void exibirLog(const QString& texto, CorLog cor) override {
        if (cor == CorLog::Vermelho)
            mostraErro(texto);
    }
};

// Drives the monitoring form's handlers from code: the company is set first, then FormShow runs,
// then the button that processes the return. Results are read from the form's fields afterwards.
DesfechoImportacao simulaRavex(db::Database& database, double empresa, const EscolhaServico& servicos) {
    LogSimulacao log;
    MonitoramentoViagens monitoramento(database, log, servicos);
    monitoramento.vCodigoEmpresa = int(empresa);
    monitoramento.FormShow();
    monitoramento.btnProcessaRetornoClick();
    DesfechoImportacao desfecho;
    // The loads of the routes before a failure stay in a real retrieval, so they are shown.
    desfecho.romaneios = monitoramento.vRomaneiosCriados;
    // Rewrites each refusal as the Inconsistencia the file importers use, so one list can show
    // them all.
    for (const PedidoRecusado& recusado : monitoramento.vPedidosRecusados) {
        Inconsistencia linha;
        linha.sequencialPedido = recusado.pedido;
        linha.placa = recusado.placa;
        linha.descricaoInconsistencia = recusado.motivo;
        linha.codigoEmpresa = empresa;
        desfecho.recusados.append(linha);
    }
    // The order of the tests decides: an interruption or vErro outranks refusals, and refusals
    // outrank houveFalha(). A run with one refused order and houveFalha() true is reported as
    // Recusaria.
    if (monitoramento.acaoInterrompida() || monitoramento.vErro)
        desfecho.situacao = ResultadoSimulacao::Falharia;
    else if (!desfecho.recusados.isEmpty())
        desfecho.situacao = ResultadoSimulacao::Recusaria;
    else
        desfecho.situacao =
            monitoramento.houveFalha() ? ResultadoSimulacao::Falharia : ResultadoSimulacao::Passaria;
    return desfecho;
}

} // namespace

SimulacaoRetorno simulaRetorno(db::Database& database, Progress& progresso, const db::Result& parametros,
                               double empresa, const QString& arquivo, const QString& dataInicial,
                               const QString& dataFinal, const EscolhaServico& servicos) {
    // Gives a null variant when there is no row or no such column. A missing layout then reads as
    // 0, which the range check below turns away.
    auto parametro = [&](const char* campo) {
        const QString nome = QString::fromLatin1(campo);
        return parametros.isEmpty() || !parametros.hasColumn(nome) ? QVariant() : parametros.value(0, nome);
    };
    const int layout = parametro("LAYOUT_EXPORTACAO_DADOS").toInt();
    const QVariant frete = parametro("FRETE_PADRAO");
    SimulacaoRetorno s;
    if (layout < 2 || layout > 5)
        return s;
    const bool porArquivo = layout == 3 || layout == 5;
    // Stops on either mismatch: a file layout (3 or 5) without a file, or a service layout (2 or
    // 4) with one.
    if (porArquivo == arquivo.isEmpty()) {
        s.estado = SimulacaoRetorno::FaltaArquivo;
        return s;
    }
    s.estado = SimulacaoRetorno::Simulado;
    if (layout == 4) {
        s.resultado = simulaImportacao(database, [&] { return simulaRavex(database, empresa, servicos); });
        return s;
    }
    if (layout == 2) {
        // The routes are fetched before simulaImportacao starts, so messages shown during the
        // fetch are not held back.
        const QString rotas = consultaRotasVisilog(database, parametro("USUARIO_WS_VISILOG"),
                                                   parametro("SENHA_WS_VISILOG"), dataInicial, dataFinal);
        // An empty JSON array means no routes, so no importer is run.
        if (rotas == QStringLiteral("[]")) {
            s.estado = SimulacaoRetorno::SemRotas;
            return s;
        }
        s.resultado = simulaImportacao(database, [&] {
            ImportacaoVisilog importacao(database, progresso, frete);
            const double id = importacao.processaRetorno(rotas, int(empresa));
            DesfechoImportacao desfecho;
            desfecho.situacao = situacao(id);
            desfecho.recusados = importacao.inconsistencias();
            // What passed is kept even when orders were refused.
            if (id >= 0)
                desfecho.romaneios = romaneiosDoUltimoRetorno(database);
            return desfecho;
        });
        return s;
    }
    if (layout == 3) {
        const QVariant pedagio = parametro("ID_TIPO_DESPESA_PEDAGIO");
        // Decides which of the two PathFind readers processes the file below.
        const bool monitoramento = ImportacaoPathFind::usaLayoutMonitoramento(
            parametro("UTILIZA_MONITORAMENTO_VIAGEM"), parametro("LAYOUT_INTEGRACAO"));
        s.resultado = simulaImportacao(database, [&] {
            ImportacaoPathFind importacao(database, progresso, frete);
            // A missing expense type is handed over as 0 instead of null.
            importacao.idTipoDespesaPedagio = pedagio.isNull() ? QVariant(0) : pedagio;
            const double id = monitoramento ? importacao.processaRetorno14_6(arquivo, int(empresa))
                                            : importacao.processaRetorno(arquivo, int(empresa));
            return desfechoArquivo(database, importacao, id);
        });
        return s;
    }
    // Only layout 5 gets this far: the range check and the returns above have dealt with the rest.
    s.resultado = simulaImportacao(database, [&] {
        ImportacaoRoadnet importacao(database, progresso, frete);
        const double id = importacao.processaRetorno(arquivo, int(empresa));
        return desfechoArquivo(database, importacao, id);
    });
    return s;
}
