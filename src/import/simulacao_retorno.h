#pragma once

#include "import/simulacao_importacao.h"
#include "monitoring/monitoramento_viagens.h"
#include "platform/database.h"
#include "platform/progress.h"

#include <QString>

// "Simular" of "&Processar Retorno": the company's own import of the return, run as a simulation.
struct SimulacaoRetorno {
    enum Estado {
        Simulado,     // `resultado` says what the import would do
        SemRotas,     // Visilog had no routes in the period: nothing to simulate
        Indisponivel, // the layout has no return import
        FaltaArquivo, // a file layout without a file, or a file for a service's layout
    };
    Estado estado = Indisponivel;
    ResultadoSimulacao resultado;
};

// `parametros`: the company's sales parameters row; `arquivo` for PathFind and Roadnet; the dates as
// the console shows them (dd/mm/yyyy), for the Visilog route service. Ravex 2.0 retrieves the routes
// computed since its pointer, which stays where it was; `servicos` is how the caller picks the
// monitoring service for it.
SimulacaoRetorno simulaRetorno(db::Database& database, Progress& progresso, const db::Result& parametros,
                               double empresa, const QString& arquivo, const QString& dataInicial,
                               const QString& dataFinal, const EscolhaServico& servicos);
