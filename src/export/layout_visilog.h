#pragma once

#include "export/layout_roteirizador.h"

// Visilog (code 2): the client and order workbooks built from the ticked rows of the console's list,
// as the grid shows them, and the record of which clients Visilog has received.
class LayoutVisilog : public LayoutRoteirizador {
public:
    LayoutVisilog();

    bool exportacaoDisponivel() const override { return true; }

    // Clients Visilog already has are left out of the client workbook.
    bool geraArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& pendentes) const override;
    // Every client of the orders goes again, as a known one.
    bool reenviaArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& enviados) const override;

private:
    bool exportaArquivos(ExportacaoRemessa& exportacao, const ListaPedidos& lista, bool reenvio) const;
};
