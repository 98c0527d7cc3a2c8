#pragma once

#include "export/layout_remessa_arquivos.h"

// Roadnet (code 5): the fixed-width client file with decimal-comma coordinates and the semicolon
// Pedido and Produto files, from the staged orders. Roadnet reads only its own files: a re-send
// writes them again, never PathFind's.
class LayoutRoadnet : public LayoutRemessaArquivos {
public:
    LayoutRoadnet();

private:
    ArquivosPedidos gravaArquivos(ExportacaoRemessa& exportacao) const override;
};
