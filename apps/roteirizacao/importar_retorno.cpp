/*
 * Picks an importer from the company's LAYOUT_EXPORTACAO_DADOS and turns its outcome into a
 * RetornoImportado. Layout 2 fetches its routes from a service for the period, while 3 and 5 read
 * a file, so the presence of a file is checked in opposite directions. Each importer returns a
 * number whose sign tells success, refusal or failure, and its refused orders are read from the
 * same object afterwards.
 */
#include "importar_retorno.h"

#include "import/consulta_rotas_visilog.h"
#include "import/importacao_pathfind.h"
#include "import/importacao_roadnet.h"
#include "import/importacao_visilog.h"

namespace {

// A positive id is the new return and zero means refused orders. A negative one matches neither
// branch and keeps the default Falhou, without the list.
RetornoImportado resultado(double id, const QList<Inconsistencia>& recusados) {
    RetornoImportado r;
    if (id > 0) {
        r.situacao = RetornoImportado::Importado;
        r.idRetorno = id;
    } else if (id == 0) {
        r.situacao = RetornoImportado::Recusado;
        r.recusados = recusados;
    }
    return r;
}

} // namespace

RetornoImportado importaRetorno(db::Database& database, Progress& progresso, const db::Result& parametros,
                                double empresa, const QString& arquivo, const QString& dataInicial,
                                const QString& dataFinal) {
    // Gives a null value when there is no parameters row or no such column. The layout then reads
    // as 0 and ends as Indisponivel.
    auto parametro = [&](const char* campo) {
        const QString nome = QString::fromLatin1(campo);
        return parametros.isEmpty() || !parametros.hasColumn(nome) ? QVariant() : parametros.value(0, nome);
    };
    const int layout = parametro("LAYOUT_EXPORTACAO_DADOS").toInt();
    const QVariant frete = parametro("FRETE_PADRAO");
    RetornoImportado r;
    if (layout == 2) {
        if (!arquivo.isEmpty()) {
            r.situacao = RetornoImportado::FaltaArquivo;
            return r;
        }
        const QString rotas = consultaRotasVisilog(database, parametro("USUARIO_WS_VISILOG"),
                                                   parametro("SENHA_WS_VISILOG"), dataInicial, dataFinal);
        // An empty JSON array means no routes, so the importer is not even created.
        if (rotas == QStringLiteral("[]")) {
            r.situacao = RetornoImportado::SemRotas;
            return r;
        }
        ImportacaoVisilog importacao(database, progresso, frete);
        const double id = importacao.processaRetorno(rotas, int(empresa));
        return resultado(id, importacao.inconsistencias());
    }
    if (layout != 3 && layout != 5) {
        r.situacao = RetornoImportado::Indisponivel;
        return r;
    }
    if (arquivo.isEmpty()) {
        r.situacao = RetornoImportado::FaltaArquivo;
        return r;
    }
    const QVariant pedagio = parametro("ID_TIPO_DESPESA_PEDAGIO");
    if (layout == 3) {
        ImportacaoPathFind importacao(database, progresso, frete);
        // A null expense type becomes 0 before the importer runs.
        importacao.idTipoDespesaPedagio = pedagio.isNull() ? QVariant(0) : pedagio;
        const bool monitoramento = ImportacaoPathFind::usaLayoutMonitoramento(
            parametro("UTILIZA_MONITORAMENTO_VIAGEM"), parametro("LAYOUT_INTEGRACAO"));
        const double id = monitoramento ? importacao.processaRetorno14_6(arquivo, int(empresa))
                                        : importacao.processaRetorno(arquivo, int(empresa));
        return resultado(id, importacao.inconsistencias());
    }
    ImportacaoRoadnet importacao(database, progresso, frete);
    const double id = importacao.processaRetorno(arquivo, int(empresa));
    return resultado(id, importacao.inconsistencias());
}
