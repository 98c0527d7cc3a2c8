/*
 * Runs an export or a resend of the ticked orders through the layout set in the company's
 * parameters. The two entry points note which of the two it is and hand this object to the layout,
 * which uses it for parameters, questions to the user, staging and booking. A booking is opened by
 * reservaPedidos before files are written and closed by confirmaReserva or desfazReserva; reserva_
 * is set only while one is open. listasAlteradas_ records whether the lists on screen may differ
 * from the database.
 */
#include "export/exportacao_remessa.h"

#include "export/layout_roteirizador.h"
#include "host/clausula_in.h"
#include "platform/user_interaction.h"

#include <QFileInfo>
#include <cmath>

namespace {

// A null result means the user has already been told and the progress is finished, so the callers
// just return false.
const LayoutRoteirizador* layoutAtendido(const ExportacaoRemessa& exportacao) {
    const LayoutRoteirizador* layout = layoutRoteirizador(exportacao.codigoLayout());
    if (!layout) {
        // No routing program reads such files and no record books them: nothing is written.
        mostraErro(
            QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O layout de exportação de dados %1 não corresponde a "
                           "nenhum roteirizador. Por favor verifique os Parâmetros Venda aba "
                           "\"Roteirização\".")
                .arg(exportacao.codigoLayout()));
        exportacao.progresso().finish();
    }
    return layout;
}

} // namespace

ExportacaoRemessa::ExportacaoRemessa(db::Database& database, Progress& progresso,
                                     const db::Result& parametros)
    : database_(database), progresso_(progresso), parametros_(parametros) {}

ExportacaoRemessa::~ExportacaoRemessa() {
    // A booking whose files were never finished (an error escaped the export) is given back.
    if (reserva_) {
        // An exception leaving a destructor ends the program, and this one may run while another
        // error is already unwinding the stack, so a failing undo is swallowed.
        try {
            reserva_->desfaz();
        } catch (...) {
        }
    }
}

bool ExportacaoRemessa::geraArquivosRemessa(const ListaPedidos& pendentes) {
    // Has to be set before the layout runs, because reservaPedidos reads it to decide whether to
    // pass on the file name shown in the list.
    reenvio_ = false;
    const LayoutRoteirizador* layout = layoutAtendido(*this);
    return layout && layout->geraArquivosRemessa(*this, pendentes);
}

bool ExportacaoRemessa::reenviaArquivosRemessa(const ListaPedidos& enviados) {
    reenvio_ = true;
    const LayoutRoteirizador* layout = layoutAtendido(*this);
    return layout && layout->reenviaArquivosRemessa(*this, enviados);
}

QVariant ExportacaoRemessa::parametro(const QString& coluna) const {
    // With no row or no such column the result is an invalid QVariant, which reads as 0 or as
    // empty text. The layout code is then 0, and verificaDiretorioExportacao refuses the empty
    // path.
    if (parametros_.isEmpty() || !parametros_.hasColumn(coluna))
        return {};
    return parametros_.value(0, coluna);
}

int ExportacaoRemessa::codigoLayout() const {
    // The value is read as a double, so it is rounded to the nearest whole number; a plain cast
    // would turn 2.9999 into 2.
    return int(std::lround(parametro(QStringLiteral("LAYOUT_EXPORTACAO_DADOS")).toDouble()));
}

double ExportacaoRemessa::codigoEmpresa() const {
    return parametro(QStringLiteral("CODIGO_EMPRESA")).toDouble();
}

QString ExportacaoRemessa::diretorioExportacao() const {
    return parametro(QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP")).toString().trimmed();
}

bool ExportacaoRemessa::confirmaGeracao() const {
    return confirma(QStringLiteral(
        "Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?"));
}

bool ExportacaoRemessa::confirmaReenvio() const {
    return confirma(
        QStringLiteral("Confima a geração dos Arquivos de Remessa para os pedidos selecionados?"));
}

bool ExportacaoRemessa::verificaDiretorioExportacao() const {
    if (!diretorioExportacao().isEmpty())
        return true;
    mostraErro(
        QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" "
                       "nos Parâmetros Venda aba \"Roteirização\". Por favor verifique."));
    progresso_.finish();
    return false;
}

int ExportacaoRemessa::selecionaPedidosExportacao(const db::Result& pedidos) const {
    // One commit for the whole list instead of one per order.
    QVariantList marcados;
    for (int linha = 0; linha < pedidos.rowCount(); ++linha) {
        if (pedidos.value(linha, QStringLiteral("SELECIONADO")).toDouble() != 1)
            continue;
        // The order number is read as a double and bound as a 64-bit integer, so large numbers are
        // not squeezed into an int.
        marcados.append(
            qlonglong(std::llround(pedidos.value(linha, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble())));
    }
    db::Transaction transacao(database_);
    // Key 1 is emptied first, so orders staged by an earlier call do not mix with these, and both
    // steps are committed together.
    LimpaClausulaIn(database_, 1);
    InsereClausulaInNumeros(database_, 1, marcados);
    transacao.commit();
    return int(marcados.size());
}

// Takes the rows it is given without looking at SELECIONADO, so the caller decides which orders
// are staged.
void ExportacaoRemessa::selecionaPedidosExportacao(const db::Result& pedidos,
                                                   const QList<int>& linhas) const {
    QVariantList numeros;
    for (const int linha : linhas)
        numeros.append(
            qlonglong(std::llround(pedidos.value(linha, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble())));
    db::Transaction transacao(database_);
    LimpaClausulaIn(database_, 1);
    InsereClausulaInNumeros(database_, 1, numeros);
    transacao.commit();
}

bool ExportacaoRemessa::verificaPedidosMarcados(const QList<int>& linhas) const {
    if (!linhas.isEmpty())
        return true;
    mostraErro(QStringLiteral(
        "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique."));
    progresso_.finish();
    return false;
}

QList<int> ExportacaoRemessa::reservaPedidos(const ListaPedidos& lista, const QList<int>& linhas) {
    const QList<PedidoIntegracao> registros = pedidosDasLinhas(lista, linhas);
    QList<ReservaPedidos::Pedido> pedidos;
    // `registros` and `linhas` are read by the same index: entry i must describe row linhas[i].
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        // Stays without a value on a first export. On a resend it holds the file name the list
        // showed, or an invalid QVariant when the list has no such column, which is still
        // different from no value.
        std::optional<QVariant> arquivoLido;
        if (reenvio_)
            arquivoLido = lista.linhas.hasColumn(QStringLiteral("NOME_ARQUIVO"))
                              ? lista.linhas.value(linhas[i], QStringLiteral("NOME_ARQUIVO"))
                              : QVariant();
        pedidos.append({registros[i], arquivoLido});
    }
    // Should the booking fail, the lists may no longer be what the database holds.
    const bool alteradas = listasAlteradas_;
    listasAlteradas_ = true;
    reserva_ = std::make_unique<ReservaPedidos>(database_, codigoEmpresa());
    const QList<int> reservadas = reserva_->reserva(pedidos);
    // Orders left out are no longer what the lists show.
    listasAlteradas_ = alteradas || !reserva_->tomados().isEmpty() || !reserva_->foraDaEmpresa().isEmpty();
    const auto numeros = [](const QList<qlonglong>& pedidos) {
        QStringList texto;
        for (const qlonglong pedido : pedidos)
            texto << QString::number(pedido);
        return texto.join(QStringLiteral(", "));
    };
    if (!reserva_->tomados().isEmpty())
        mostraAviso(QStringLiteral("Pedidos exportados por outra estação depois da consulta, deixados fora "
                                   "desta exportação: %1.")
                        .arg(numeros(reserva_->tomados())));
    if (!reserva_->foraDaEmpresa().isEmpty())
        mostraAviso(QStringLiteral("Pedidos que não são da empresa %1 ou não têm itens, deixados fora desta "
                                   "exportação: %2.")
                        .arg(qlonglong(codigoEmpresa()))
                        .arg(numeros(reserva_->foraDaEmpresa())));
    // reserva answers with positions in `pedidos`, not with rows of the list. With rows 4, 7 and 9
    // requested and positions 0 and 2 booked, the result is rows 4 and 9.
    QList<int> resultado;
    for (const int posicao : reservadas)
        resultado << linhas[posicao];
    // Nothing was booked, so the booking object is dropped; a later confirmaReserva, desfazReserva
    // or the destructor then has nothing to act on.
    if (resultado.isEmpty()) {
        reserva_.reset();
        progresso_.finish();
    }
    return resultado;
}

QList<int> ExportacaoRemessa::reservaMarcados(const ListaPedidos& lista, bool exigeMarcado) {
    const QList<int> linhas = linhasMarcadas(lista);
    // Comes before the directory check, so a list with no ticks is passed over without a message
    // when the caller does not require one.
    if (linhas.isEmpty() && !exigeMarcado)
        return {};
    // The directory is checked first and the second test is skipped when it fails, so the user
    // sees one message, not two.
    if (!verificaDiretorioExportacao() || !verificaPedidosMarcados(linhas))
        return {};
    return reservaPedidos(lista, linhas);
}

void ExportacaoRemessa::confirmaReserva(const QString& arquivo) {
    if (!reserva_)
        return;
    // reserva_ is emptied before confirma runs. Should confirma throw, the destructor finds no
    // booking and does not give back orders whose files were already written.
    const std::unique_ptr<ReservaPedidos> reserva = std::move(reserva_);
    // Set before the call, so the window still learns that the lists need a new search when
    // confirma fails.
    listasAlteradas_ = true;
    reserva->confirma(arquivo);
}

void ExportacaoRemessa::desfazReserva() {
    if (!reserva_)
        return;
    // Moved out first, so neither a second call nor the destructor repeats the undo, even when
    // desfaz throws.
    const std::unique_ptr<ReservaPedidos> reserva = std::move(reserva_);
    reserva->desfaz();
}

// Has to be called after the file is written, since a path not yet on disk is dropped. A file
// registered twice keeps its first position.
void ExportacaoRemessa::registraArquivo(const QString& caminho) {
    if (!caminho.isEmpty() && QFileInfo::exists(caminho) && !arquivosGerados_.contains(caminho))
        arquivosGerados_.append(caminho);
}
