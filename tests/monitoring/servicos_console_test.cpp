// The console's Ravex actions on a company whose monitoring service is another one: the service
// answers that it offers none of them, before any request and for each action alike.
#include "ravex_fixture.h"

namespace {

using ServicosConsoleTest = RavexTest;

TEST_F(ServicosConsoleTest, AnotherServiceRefusesEveryConsoleActionBeforeAnyCall) {
    const QString mensagem =
        QStringLiteral("Atenção, a empresa não utiliza a Ravex como sistema de monitoramento. "
                       "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento");
    const char* const parametros[] = {
        "layout_integracao = 'T', id_api_carga_trafegus = 10, codigo_pgr_padrao = 'PGR1'",
        "layout_integracao = 'P', id_api_carga_pathfind = 10",
    };
    for (const char* servico : parametros) {
        db.execute(QStringLiteral("update norax_ven.parametros set ") + QString::fromLatin1(servico));
        monitoramento = novoMonitoramento();
        monitoramento->vPedidosRecusados.append({10001, QStringLiteral("RTA-1234"), QStringLiteral("antes")});
        log.linhas.clear();
        enviaPedidos({10001});
        enviaVeiculos({1});
        monitoramento->btnProcessaRetornoClick();
        EXPECT_EQ(log.textos(), (QStringList{mensagem, mensagem, mensagem})) << servico;
        EXPECT_EQ(log.textos(CorLog::Vermelho).size(), 3) << servico;
        EXPECT_TRUE(monitoramento->vErro) << servico;
        EXPECT_FALSE(monitoramento->acaoInterrompida()) << servico;
        // A retrieval that did not run leaves no loads and no refusals of an earlier one.
        EXPECT_TRUE(monitoramento->vRomaneiosCriados.isEmpty()) << servico;
        EXPECT_TRUE(monitoramento->vPedidosRecusados.isEmpty()) << servico;
    }
    EXPECT_TRUE(ravex.recebidas().empty());
    EXPECT_EQ(logIntegracao().rowCount(), 0);
}

} // namespace
