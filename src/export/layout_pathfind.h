#pragma once

#include "export/layout_roteirizador.h"

// PathFind (code 3): fixed-width client, product and order files from the staged orders.
class LayoutPathfind : public LayoutRoteirizador {
public:
    LayoutPathfind();

    bool exportacaoDisponivel() const override { return true; }

    bool geraArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& pendentes) const override;
    bool reenviaArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& enviados) const override;

private:
    bool exportaArquivos(ExportacaoRemessa& exportacao, const ListaPedidos& lista) const;
};
