/*
 * Runs a registration check over a list of orders and prints the rows it produced as tab-separated
 * text. The check reports back through two callbacks: one drives the progress display, the other
 * clears SELECIONADO in the caller's own rows, so the caller sees the outcome in the list it
 * passed in. When no order needs the check, the rows stay as they were and not even a header is
 * printed.
 */
#include "consulta_sefaz_comando.h"

#include "export/consulta_cliente_sefaz.h"
#include "export/consulta_sefaz.h"
#include "platform/grid/grid_model.h"

#include <QStringList>
#include <cstdio>

namespace {

void imprime(const QString& linha) {
    std::fputs(linha.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

void executaConsultaClienteSefaz(db::Database& database, db::Result& linhas, Progress& progresso) {
    if (!ConsultaClienteSefaz::existePedidoComConsulta(linhas))
        return;
    ConsultaSefaz sefaz(database);
    ConsultaClienteSefaz consulta(database, sefaz);
    // The display starts at the first callback with a positive maximum, and finish runs only if
    // start did.
    bool iniciada = false;
    consulta.mostraBarra = [&](int maximo, int posicao) {
        if (!iniciada && maximo > 0) {
            progresso.start(QStringLiteral("Consulta Cliente Sefaz"), maximo);
            iniciada = true;
        }
        if (iniciada)
            progresso.step(posicao);
    };
    consulta.consultarDadosSefaz(
        linhas, [&linhas](int linha) { linhas.setValue(linha, QStringLiteral("SELECIONADO"), 0); });
    if (iniciada)
        progresso.finish();

    // The rows as the window's grid shows them: its visible captions, then one line per order.
    GridModel modelo;
    modelo.setColumns(colunasConsultaSefaz());
    modelo.setRows(consulta.memPedidos());
    // Captions and values both follow this index list, which keeps them aligned.
    QList<int> visiveis;
    QStringList cabecalho;
    for (int c = 0; c < modelo.columns().size(); ++c) {
        if (modelo.columns()[c].visible) {
            visiveis << c;
            cabecalho << modelo.columns()[c].caption;
        }
    }
    imprime(cabecalho.join(u'\t'));
    for (int r = 0; r < modelo.rowCount(); ++r) {
        QStringList valores;
        for (int c : visiveis)
            valores << modelo.displayText(r, c);
        imprime(valores.join(u'\t'));
    }
    std::fflush(stdout);
}
