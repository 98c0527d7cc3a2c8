#pragma once

#include <QString>

// How the console looks for the company's routing program (LAYOUT_EXPORTACAO_DADOS).
struct ConsoleLayout {
    QString caption;       // set once, when the console is shown
    bool processarRetorno; // B_ProcessarRetorno and the "Roteirizados" tab
    bool cargaInicial;     // the "Carga Inicial" tab
    bool ravex;            // "Enviar" captions, the "ID Ravex" column, no product/client loads
};

ConsoleLayout consoleLayout(int layoutExportacaoDados);
