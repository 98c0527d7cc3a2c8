#pragma once

#include "export/layout_roteirizador.h"

#include <QStringList>

// A routing program fed with files written from the staged orders (PathFind, Roadnet): "&Gerar" and
// the re-send confirm, book the ticked orders, stage them and write the layout's files; the booking is
// undone, and no order file left behind, when the orders could not all be written.
class LayoutRemessaArquivos : public LayoutRoteirizador {
public:
    using LayoutRoteirizador::LayoutRoteirizador;

    bool exportacaoDisponivel() const override { return true; }

    bool geraArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& pendentes) const override;
    bool reenviaArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& enviados) const override;

protected:
    // The files that carry the orders, the first the one the booking names.
    struct ArquivosPedidos {
        QStringList arquivos;
        bool gravados = false;
    };
    // Writes the layout's files for the staged orders; the ones that do not carry orders (clients,
    // products) report their own failure and are registered here.
    virtual ArquivosPedidos gravaArquivos(ExportacaoRemessa& exportacao) const = 0;

private:
    bool exportaArquivos(ExportacaoRemessa& exportacao, const ListaPedidos& lista) const;
};
