#pragma once

#include "export/layout_roteirizador.h"

// The generic router (code 1): fixed-width CLI and PED text files built from the ticked rows of the
// console's list, as the grid shows them.
class LayoutRoteirizadorGenerico : public LayoutRoteirizador {
public:
    LayoutRoteirizadorGenerico();

    bool exportacaoDisponivel() const override { return true; }

    bool geraArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& pendentes) const override;
    bool reenviaArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& enviados) const override;

private:
    bool exportaArquivos(ExportacaoRemessa& exportacao, const ListaPedidos& lista) const;
};
