#pragma once

#include "export/layout_roteirizador.h"

// Roadnet (code 5): the fixed-width client file with decimal-comma coordinates and the semicolon
// Pedido and Produto files, from the staged orders.
class LayoutRoadnet : public LayoutRoteirizador {
public:
    LayoutRoadnet();

    bool exportacaoDisponivel() const override { return true; }

    bool geraArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& pendentes) const override;
    // Roadnet reads only its own files: a re-send writes them again, never PathFind's.
    bool reenviaArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& enviados) const override;

private:
    bool exportaArquivos(ExportacaoRemessa& exportacao, const ListaPedidos& lista) const;
};
