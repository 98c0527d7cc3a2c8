#pragma once

#include "export/pedido_integracao.h"

#include <QString>

class ExportacaoRemessa;

// One routing program (LAYOUT_EXPORTACAO_DADOS): what the console asks of it instead of switching on
// the code. A layout whose export is not written yet says so when asked to export.
class LayoutRoteirizador {
public:
    // What the console shows for the layout.
    struct Console {
        bool processaRetorno = false; // "&Processar Retorno" and the "Roteirizados" tab
        bool cargaInicial = false;    // the "Carga Inicial" tab
        bool enviaPorServico = false; // no files: "Enviar" sends the orders to a service
    };

    LayoutRoteirizador(int codigo, QString legenda, Console console)
        : codigo_(codigo), legenda_(std::move(legenda)), console_(console) {}
    virtual ~LayoutRoteirizador() = default;

    int codigo() const { return codigo_; }
    // The console's caption for this layout.
    const QString& legenda() const { return legenda_; }
    const Console& console() const { return console_; }

    // False while "&Gerar" only tells the user that this layout's export is not written yet.
    virtual bool exportacaoDisponivel() const { return false; }

    // "&Gerar" on the pending and on the sent list. True when orders were booked as sent, so the
    // lists must be searched again.
    virtual bool geraArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& pendentes) const;
    virtual bool reenviaArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& enviados) const;

protected:
    bool exportacaoIndisponivel(ExportacaoRemessa& exportacao) const;

private:
    int codigo_;
    QString legenda_;
    Console console_;
};

// The layout of a code, or nullptr for a code no routing program has.
const LayoutRoteirizador* layoutRoteirizador(int codigo);
