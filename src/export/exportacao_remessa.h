#pragma once

#include "export/pedido_integracao.h"
#include "export/reserva_pedidos.h"
#include "platform/database.h"
#include "platform/progress.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// What "&Gerar" does with the ticked orders of the console's lists, for the company's routing layout
// (LAYOUT_EXPORTACAO_DADOS of its parameters row). The window shows and hides the progress panel
// around the call and searches the lists again afterwards (see geraArquivosRemessa).
class ExportacaoRemessa {
public:
    // `parametros`: the company's row of NORAX_VEN.PARAMETROS (no row: no layout).
    ExportacaoRemessa(db::Database& database, Progress& progresso, const db::Result& parametros);
    ~ExportacaoRemessa();

    // The pending list. True when the bookkeeping ran, so the lists must be searched again.
    bool geraArquivosRemessa(const ListaPedidos& pendentes);
    // The sent list. True when the bookkeeping ran, so the lists must be searched again.
    bool reenviaArquivosRemessa(const ListaPedidos& enviados);
    // Also valid after an error escaped one of the two calls above.
    bool listasAlteradas() const { return listasAlteradas_; }

    // For the layouts.
    db::Database& database() const { return database_; }
    Progress& progresso() const { return progresso_; }
    QVariant parametro(const QString& coluna) const;
    int codigoLayout() const;
    double codigoEmpresa() const;
    // CAMINHO_GRAVACAO_ARQUIVO_EXP without surrounding blanks.
    QString diretorioExportacao() const;

    bool confirmaGeracao() const;
    bool confirmaReenvio() const;
    // False, after telling the user and hiding the progress, when no export directory is configured.
    bool verificaDiretorioExportacao() const;
    // Stages the ticked rows of the whole list (hidden by a grid filter or not) under key 1 of
    // NORAX.CLAUSULA_IN; returns how many.
    int selecionaPedidosExportacao(const db::Result& pedidos) const;
    // Stages the orders of `linhas` (rows of `pedidos`) under key 1.
    void selecionaPedidosExportacao(const db::Result& pedidos, const QList<int>& linhas) const;
    // False, after telling the user and hiding the progress, when no row is ticked.
    bool verificaPedidosMarcados(const QList<int>& linhas) const;

    // Books the orders of `linhas` (rows of `lista`) as sent before any file is written, leaving
    // out, after telling the user, those another export booked since the list was read. Returns
    // the rows booked, in the order given; the files are written from those alone.
    QList<int> reservaPedidos(const ListaPedidos& lista, const QList<int>& linhas);
    // The ticked rows the grid displays, booked by reservaPedidos once the export folder and the
    // ticks are checked. Empty when there is nothing to write: the user was told why, except when
    // nothing is ticked and `exigeMarcado` is false.
    QList<int> reservaMarcados(const ListaPedidos& lista, bool exigeMarcado);
    // The booked orders went out in `arquivo`.
    void confirmaReserva(const QString& arquivo);
    // The booked orders did not go out: they go back to the list they came from.
    void desfazReserva();

    // The files the export created (full paths), in the order they were written. An empty path
    // or one that was never created is not kept.
    void registraArquivo(const QString& caminho);
    const QStringList& arquivosGerados() const { return arquivosGerados_; }

private:
    db::Database& database_;
    Progress& progresso_;
    const db::Result parametros_;
    bool reenvio_ = false;
    std::unique_ptr<ReservaPedidos> reserva_;
    bool listasAlteradas_ = false;
    QStringList arquivosGerados_;
};
