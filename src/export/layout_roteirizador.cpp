/*
 * Holds the table of routing programs and the answer given by those without an export. A caller
 * turns a code into a layout object and then works through its virtual methods. A layout that does
 * not override the two export methods lands here in a warning and a false result, which tells the
 * caller that no orders were booked.
 */
#include "export/layout_roteirizador.h"

#include "export/exportacao_remessa.h"
#include "export/layout_pathfind.h"
#include "export/layout_roadnet.h"
#include "export/layout_roteirizador_generico.h"
#include "export/layout_visilog.h"
#include "platform/user_interaction.h"

bool LayoutRoteirizador::geraArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos&) const {
    return exportacaoIndisponivel(exportacao);
}

bool LayoutRoteirizador::reenviaArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos&) const {
    return exportacaoIndisponivel(exportacao);
}

bool LayoutRoteirizador::exportacaoIndisponivel(ExportacaoRemessa& exportacao) const {
    mostraAviso(
        QStringLiteral("A exportação do layout \"%1\" ainda não está disponível. Nenhum arquivo foi gerado.")
            .arg(legenda_));
    exportacao.progresso().finish();
    return false;
}

const LayoutRoteirizador* layoutRoteirizador(int codigo) {
    // Replace an entry by the routing program's own class when its export is written.
    static const LayoutRoteirizadorGenerico roteirizador;
    static const LayoutVisilog visilog;
    static const LayoutPathfind pathfind;
    // Ravex is a plain base object, so both its export methods end in the warning. Its third flag
    // marks it as sending through a service.
    static const LayoutRoteirizador ravex(4, QStringLiteral("Integração Pedidos Ravex 2.0"),
                                          {true, true, true});
    static const LayoutRoadnet roadnet;
    // The objects are static, built on the first call and shared by later ones, so callers must
    // not delete the pointer. Code 4 matches ravex at the fourth entry; code 9 matches nothing and
    // gives nullptr.
    static const LayoutRoteirizador* const layouts[] = {&roteirizador, &visilog, &pathfind, &ravex, &roadnet};
    for (const LayoutRoteirizador* layout : layouts) {
        if (layout->codigo() == codigo)
            return layout;
    }
    return nullptr;
}
