/*
 * Runs a remittance query and writes its rows to a newly named file, one line each, with the
 * caller's function building the line. Failures are shown to the user rather than thrown, so the
 * caller learns the outcome from the returned path and `gravado`. Two helpers serve the writers:
 * ItensPorPedido groups item rows by order, and textoCampo() turns a field into text.
 */
#include "export/remessa_arquivo.h"

#include "export/nome_arquivo_remessa.h"
#include "platform/ansi_text_file.h"
#include "platform/format_settings.h"
#include "platform/user_interaction.h"

#include <QElapsedTimer>
#include <cmath>
#include <optional>

namespace {

// Repainting the panel for every row would cost more than writing the row.
constexpr qint64 intervaloProgressoMs = 50;

} // namespace

QString gravaArquivoRemessa(db::Database& database, Progress& progresso, const QString& diretorio,
                            const ConsultaRemessa& consulta, const ArquivoRemessa& arquivo,
                            const std::function<QString(const db::Result& linhas, int linha)>& registro,
                            bool* gravado) {
    QString caminho;
    if (gravado)
        *gravado = false;
    try {
        // Inside a transaction a failed statement would also fail the files and the bookkeeping
        // that follow this one.
        std::optional<db::Savepoint> pontoSalvo;
        if (database.inTransaction())
            pontoSalvo.emplace(database);
        const db::Result linhas =
            database.query(consulta.sql, consulta.parametros, db::Database::Fetch::Whole);
        // Named only after the query has succeeded, so a failed query creates no file and returns
        // an empty path.
        caminho = NomeArquivoRemessa(database, diretorio, arquivo.nomeBase);
        // Closed when it goes out of scope, also on failure, keeping the lines already written.
        AnsiTextFile texto(caminho);

        progresso.start(QStringLiteral("Gerando arquivo ") + caminho + QStringLiteral("..."),
                        linhas.rowCount());
        QElapsedTimer desdeUltimo;
        desdeUltimo.start();
        for (int linha = 0; linha < linhas.rowCount(); ++linha) {
            if (linha == 0 || desdeUltimo.elapsed() >= intervaloProgressoMs) {
                progresso.step(linha);
                desdeUltimo.restart();
            }
            texto.writeLine(registro(linhas, linha));
        }
        // The loop may have skipped the last repaints; this brings the panel to the full count.
        progresso.step(linhas.rowCount());
        texto.close();
        if (pontoSalvo)
            pontoSalvo->release();
        // Set only after the close, so true means that all rows were written.
        if (gravado)
            *gravado = true;

        if (arquivo.escondeProgresso)
            progresso.finish();
        if (!arquivo.mensagemSucesso.isEmpty())
            mostraInformacao(arquivo.mensagemSucesso);
    } catch (const std::exception& erro) {
        mostraErro(arquivo.mensagemErro + QString::fromUtf8(erro.what()));
    }
    return caminho;
}

ItensPorPedido::ItensPorPedido(db::Database& database, const ConsultaRemessa& itens, double codigoEmpresa) {
    db::Params parametros = itens.parametros;
    parametros.set(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    linhas_ = database.query(itens.sql, parametros, db::Database::Fetch::Whole);
    const int coluna = linhas_.isEmpty() ? -1 : linhas_.columnIndex(QStringLiteral("SEQUENCIAL_PEDIDO"));
    for (int linha = 0; linha < linhas_.rowCount(); ++linha) {
        // A new key starts with quantidade 0, which marks its first row. Orders 10, 10, 12 give
        // {0, 2} and {2, 1}. Only a start and a count are kept, so the query must return each
        // order's items together.
        Faixa& faixa = faixas_[std::llround(linhas_.value(linha, coluna).toDouble())];
        if (faixa.quantidade == 0)
            faixa.primeira = linha;
        ++faixa.quantidade;
    }
}

ItensPorPedido::Faixa ItensPorPedido::itensDo(const QVariant& sequencialPedido) const {
    // Rounds as the constructor does, so both keys meet; an unknown order gives the empty range
    // {0, 0}.
    return faixas_.value(std::llround(sequencialPedido.toDouble()));
}

QString textoCampo(const QVariant& valor) {
    if (valor.isNull())
        return {};
    if (valor.typeId() == QMetaType::Double) {
        // Codes of up to 15 digits and more arrive as doubles; they are written with all their digits.
        const double numero = valor.toDouble();
        // Up to 2^53 a double holds each whole number exactly. The limit also keeps infinity out
        // of the integer cast; 12.5 and the like go on to formato::texto().
        if (std::floor(numero) == numero && std::abs(numero) <= 9007199254740992.0)
            return QString::number(qlonglong(numero));
    }
    return formato::texto(valor);
}
