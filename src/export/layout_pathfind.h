#pragma once

#include "export/layout_remessa_arquivos.h"

// PathFind (code 3): fixed-width client, product and order files from the staged orders.
class LayoutPathfind : public LayoutRemessaArquivos {
public:
    LayoutPathfind();

private:
    ArquivosPedidos gravaArquivos(ExportacaoRemessa& exportacao) const override;
};
