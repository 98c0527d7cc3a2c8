/*
 * Writes a list of orders or clients to a time-stamped file, either as ANSI text or as an .xls
 * workbook. geraArquivoLista checks the directory, names the file by the server's clock and takes
 * one of two paths: gravaTexto writes each record's ready-made line, while montaPlanilha sets its
 * cells under the column titles. Errors caught on the way are shown to the user here, and the
 * result gets its name and path only when the file was written.
 */
#include "export/arquivo_lista_writer.h"

#include "host/database_helpers.h"
#include "platform/ansi_text_file.h"
#include "platform/arquivo_provisorio.h"
#include "platform/format_settings.h"
#include "platform/user_interaction.h"
#include "platform/workbook.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {

bool planilha(ModoArquivoLista modo) {
    return modo == ModoArquivoLista::PedidosPlanilha || modo == ModoArquivoLista::ClientesPlanilha;
}

bool pedidos(ModoArquivoLista modo) {
    return modo == ModoArquivoLista::PedidosTexto || modo == ModoArquivoLista::PedidosPlanilha;
}

void gravaTexto(const QString& caminho, const QList<RegistroLista>& registros, Progress& progresso) {
    AnsiTextFile arquivo(caminho);
    for (qsizetype i = 0; i < registros.size(); ++i) {
        // Reports the records finished so far: with 3 records the loop sends 0, 1 and 2, and the
        // call after it sends 3 to complete the bar.
        progresso.step(int(i));
        arquivo.writeLine(registros[i].linha);
    }
    progresso.step(int(registros.size()));
    arquivo.close();
}

workbook::Workbook montaPlanilha(ModoArquivoLista modo, const QList<RegistroLista>& registros,
                                 const QList<ColunaPlanilha>& colunas, Progress& progresso) {
    workbook::Workbook livro;
    workbook::Sheet& folha =
        livro.addSheet(pedidos(modo) ? QStringLiteral("Pedidos_xls") : QStringLiteral("Clientes_xls"));
    for (qsizetype c = 0; c < colunas.size(); ++c) {
        folha.setColumnWidth(int(c), colunas[c].largura);
        folha.setText(0, int(c), colunas[c].titulo);
    }
    for (qsizetype r = 0; r < registros.size(); ++r) {
        progresso.step(int(r));
        // Row 0 holds the titles, so record 0 goes to row 1.
        const int linha = int(r) + 1;
        const QVariantList& celulas = registros[r].celulas;
        for (qsizetype c = 0; c < celulas.size(); ++c) {
            const QVariant& valor = celulas[c];
            // The cell type follows the type held by the variant. Only a double becomes a numeric
            // cell; an integer would reach the default branch and be written as text. Invalid
            // dates and null values of the default branch leave the cell blank.
            switch (valor.typeId()) {
            case QMetaType::Double:
                folha.setNumber(linha, int(c), valor.toDouble());
                break;
            case QMetaType::QDateTime:
                if (valor.toDateTime().isValid())
                    folha.setDateTime(linha, int(c), valor.toDateTime(), workbook::formatoData);
                break;
            default:
                if (!valor.isNull())
                    folha.setText(linha, int(c), valor.toString());
                break;
            }
        }
    }
    progresso.step(int(registros.size()));
    return livro;
}

} // namespace

// Turns a date and time into text usable in a file name, where Windows allows neither slashes nor
// colons: "05/03/2024 14:07:09" would become "05032024_140709".
QString carimboArquivoLista(const QDateTime& dataHora) {
    QString texto = formato::texto(QVariant(dataHora));
    texto.remove(u'/').remove(u':').replace(u' ', u'_');
    return texto;
}

ArquivoLista geraArquivoLista(db::Database& database, Progress& progresso, const QString& diretorio,
                              ModoArquivoLista modo, const QList<RegistroLista>& registros,
                              const QList<ColunaPlanilha>& colunas) {
    ArquivoLista arquivo;
    if (diretorio.trimmed().isEmpty()) {
        mostraErro(QStringLiteral(
            "OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" nos Parâmetros "
            "Venda aba \"Roteirização\". Por favor verifique."));
        progresso.finish();
        return arquivo;
    }
    const QString pasta = diretorio.trimmed();
    // The prefix tells orders from clients and the extension text from workbook, so an order list
    // in text form is named PED, the stamp and .txt.
    const QString nome = (pedidos(modo) ? QStringLiteral("PED") : QStringLiteral("CLI")) +
                         carimboArquivoLista(DataHoraServidor(database)) +
                         (planilha(modo) ? QStringLiteral(".xls") : QStringLiteral(".txt"));
    const QString caminho = QDir(pasta).filePath(nome);
    const QString gerando = QStringLiteral("Gerando Arquivo ") + nome + QStringLiteral("...");

    // The text path ends inside this block and asks no question about an existing file; only the
    // workbook path does.
    if (!planilha(modo)) {
        try {
            // Created like the other layouts' folders, so a new company's first export does not fail.
            if (!QDir().mkpath(pasta))
                throw std::runtime_error(
                    QStringLiteral("Não foi possível criar o diretório %1").arg(pasta).toStdString());
            progresso.start(gerando, int(registros.size()));
            gravaTexto(caminho, registros, progresso);
        } catch (const std::exception& erro) {
            mostraErro((pedidos(modo)
                            ? QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! ")
                            : QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! ")) +
                       QStringLiteral("\rOcorreu o seguinte erro: ") + QString::fromUtf8(erro.what()));
            return arquivo;
        }
        return {ResultadoArquivoLista::Gravado, nome, caminho};
    }

    if (QFileInfo::exists(caminho) &&
        !confirma(
            QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"))) {
        // Kept apart from an error, so the caller can tell that the user chose not to overwrite.
        arquivo.resultado = ResultadoArquivoLista::Recusado;
        return arquivo;
    }
    progresso.start(gerando, int(registros.size()));
    workbook::Workbook livro;
    // Building and saving have separate try blocks because each failure has its own message.
    try {
        livro = montaPlanilha(modo, registros, colunas, progresso);
    } catch (const std::exception&) {
        mostraAviso(QStringLiteral("Erro ao abrir o Excel"));
        return arquivo;
    }
    try {
        if (!QDir().mkpath(pasta))
            throw std::runtime_error("diretório");
        // Saved under a temporary name: a process killed while saving leaves no partial workbook.
        ArquivoProvisorio provisorio(caminho);
        livro.saveXls(provisorio.caminho());
        // Reached only when saveXls did not throw, so a failed save does not replace a workbook
        // already at the final path.
        provisorio.publica();
    } catch (const std::exception&) {
        mostraAviso(QStringLiteral("Erro ao Salvar o arquivo no caminho ") + caminho);
        return arquivo;
    }
    return {ResultadoArquivoLista::Gravado, nome, caminho};
}
