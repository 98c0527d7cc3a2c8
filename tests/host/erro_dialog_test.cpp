/*
 * Drives the error dialog from a raw server text to what the user sees. Translate either fills and
 * shows the F_Erro window or, when the text contains CTB_ONLINE, lists the stored accounting
 * inconsistencies and then clears them. The scripted interaction replaces the user and records
 * which modal windows and messages came up, so it is created before anything is shown. The last
 * test opens the inconsistency window directly and reads its printed report back from a PDF.
 */
#include "host/database_helpers.h"
#include "host/erro_dialog.h"
#include "platform/format_settings.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPlainTextEdit>

namespace {

using ErrorDialog = DatabaseTest;

// The dialog keeps two versions of one error: the readable wording in Memo1 and the untouched raw
// text in sMensagemTecnica. The copy action puts both on the clipboard under their own headings.
TEST_F(ErrorDialog, ShowsTheServersWordingAndCopiesBothTexts) {
    ScriptedInteraction script;
    TF_Erro dialog(&db);
    QString raw;
    try {
        // A real failing query supplies the raw text, so the test covers the form that
        // DatabaseError actually delivers.
        db.query(QStringLiteral("select 1/0"));
    } catch (const db::DatabaseError& error) {
        raw = error.text();
    }
    dialog.Translate(raw);
    EXPECT_EQ(script.modalWindows, QStringList{QStringLiteral("F_Erro")});
    // The server's message without severity and code, as the wording function gives it.
    const QString wording = QStringLiteral("division by zero");
    // The raw text must hold the code 22012, otherwise finding only the short wording in the memo
    // would not prove that anything had been removed.
    ASSERT_TRUE(raw.contains(QStringLiteral("22012"))) << raw.toStdString();
    EXPECT_EQ(dialog.Memo1->toPlainText(), wording);
    EXPECT_EQ(dialog.sMensagemTecnica, raw);
    dialog.copiaInformacoesTecnicas();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\n") + wording +
                  QStringLiteral("\n\n****** Mensagem Técnica ******\n") + raw);
    EXPECT_EQ(dialog.size(), QSize(479, 208));
}

// The wording is fetched through the database, so with a connection that was never opened the
// dialog falls back to the raw text. It must still appear once and must not raise a second error
// while reporting the first.
TEST_F(ErrorDialog, ShowsTheRawTextWhenTheWordingCannotBeHad) {
    ScriptedInteraction script;
    db::Database closed;
    TF_Erro dialog(&closed);
    dialog.Translate(QStringLiteral("ERROR:  XX000: algo"));
    EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("ERROR:  XX000: algo"));
    EXPECT_EQ(script.modalWindows.size(), 1);
}

// The same marker in lower case is treated as an ordinary error and opens F_Erro instead of the
// accounting list.
TEST_F(ErrorDialog, AccountingMarkerIsCaseSensitive) {
    ScriptedInteraction script;
    TF_Erro dialog(&db);
    dialog.Translate(QStringLiteral("falha em ctb_online"));
    EXPECT_EQ(script.modalWindows, QStringList{QStringLiteral("F_Erro")});
}

TEST_F(ErrorDialog, AccountingErrorWithNoRowsShowsNothingAndStillClearsTheTable) {
    // The host's reset leaves a row behind and notes that it ran: the clean-up must still run
    // after a list with nothing to show, and empty the table afterwards.
    db.executeScript(QStringLiteral(
        "CREATE TABLE public.zerou (n int);"
        "CREATE OR REPLACE PROCEDURE norax_fis.pkg_inconsistencia_contabil_zera_inconsistencia()"
        " LANGUAGE sql AS $$"
        "   INSERT INTO public.zerou VALUES (1);"
        "   INSERT INTO norax_fis.inconsistencia_contabilizacao (codigo_empresa, descricao_erro)"
        "   VALUES (1, 'deixada pelo zera');"
        " $$;"));
    ScriptedInteraction script;
    TF_Erro dialog(&db);
    // The marker is recognised in the middle of the text, here after an error code; a later test
    // has it at the very start.
    dialog.Translate(QStringLiteral("ORA-20001: CTB_ONLINE lote sem conta"));
    EXPECT_TRUE(script.modalWindows.isEmpty());
    EXPECT_TRUE(script.messages.isEmpty());
    // One row in zerou means the reset ran exactly once. The inconsistency table being empty as
    // well means it was cleared after the reset, because the reset itself had just inserted a row.
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from public.zerou")).toInt(), 1);
    EXPECT_EQ(
        escalar(db, QStringLiteral("select count(*) from norax_fis.inconsistencia_contabilizacao")).toInt(),
        0);
}

} // namespace

namespace {

TEST_F(ErrorDialog, AccountingErrorWithRowsListsThemThenClearsTheTable) {
    insere(db, QStringLiteral("norax_fis.inconsistencia_contabilizacao"),
           {{QStringLiteral("codigo_empresa"), 1},
            {QStringLiteral("data"), QDateTime(QDate(2024, 5, 2), QTime(0, 0))},
            {QStringLiteral("chave"), QStringLiteral("NF 123")},
            {QStringLiteral("especie"), QStringLiteral("NFS")},
            {QStringLiteral("documento"), QStringLiteral("123")},
            {QStringLiteral("descricao_erro"), QString(300, u'x')}});
    ScriptedInteraction script;
    // The value -1 cannot be a row count, so it would reveal that the modal callback never ran.
    int rowsShown = -1;
    QString caption;
    // The callback runs while the window is up, which is the only moment to see that the rows are
    // still there; by the time Translate returns, they have been deleted.
    script.onModal = [&](QWidget* window) {
        caption = window->windowTitle();
        rowsShown =
            escalar(db, QStringLiteral("select count(*) from norax_fis.inconsistencia_contabilizacao"))
                .toInt();
        return 0;
    };
    TF_Erro dialog(&db);
    dialog.Translate(QStringLiteral("CTB_ONLINE: conta não encontrada"));
    EXPECT_EQ(script.modalWindows, QStringList{QStringLiteral("F_ProcessarContabilizacaoInconsistencia")});
    EXPECT_EQ(caption, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(rowsShown, 1);
    EXPECT_EQ(
        escalar(db, QStringLiteral("select count(*) from norax_fis.inconsistencia_contabilizacao")).toInt(),
        0);
}

} // namespace

#include "host/processar_contabilizacao_inconsistencia_window.h"
#include "platform/grid/data_grid_widget.h"

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Returns the text of a PDF by running pdftotext, which must be on the path. The -layout option
// keeps the printed arrangement and the final dash sends the text to standard output. If the
// program cannot start, the result is empty and the callers' text checks fail.
QString textoDoPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(ErrorDialog, AccountingReportCarriesTheWholeDescriptionAndThePageFooter) {
    // The text is 325 characters long: 50 of introduction, 260 fillers and 15 for the blank and
    // end mark. The mark therefore lies beyond character 250, where the grid's column is cut, and
    // can only be printed if the report uses the whole description.
    const QString longa = QStringLiteral("Conta contábil 3.1.1 sem correspondência no plano ") +
                          QString(260, u'x') + QStringLiteral(" FIMDADESCRICAO");
    // The two rows differ in date, key and document: NF 100 on 2 May and NF 101 on 3 May.
    for (int i = 0; i < 2; ++i)
        insere(db, QStringLiteral("norax_fis.inconsistencia_contabilizacao"),
               {{QStringLiteral("codigo_empresa"), 1},
                {QStringLiteral("data"), QDateTime(QDate(2024, 5, 2 + i), QTime(0, 0))},
                {QStringLiteral("chave"), QStringLiteral("NF %1").arg(100 + i)},
                {QStringLiteral("especie"), QStringLiteral("NFS")},
                {QStringLiteral("documento"), QStringLiteral("%1").arg(100 + i)},
                {QStringLiteral("descricao_erro"), longa}});
    insere(db, QStringLiteral("norax_fis.empresa"),
           {{QStringLiteral("codigo_empresa"), 1},
            {QStringLiteral("razao_social"), QStringLiteral("Água Branca")}});
    TF_ProcessarContabilizacaoInconsistencia janela(db);
    janela.abreInconsistencias();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(janela.cxGridInconsistencia->footerText(QStringLiteral("CODIGO_EMPRESA")),
              QStringLiteral("Total:2"));
    // The grid's query shortens the description to 250 characters, unlike the report checked
    // below.
    EXPECT_EQ(janela.Q_Inconsistencia.value(0, QStringLiteral("descricao")).toString().size(), 250);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("r.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    EXPECT_EQ(janela.imprimeRelatorio(printer), 1);
    const QString texto = textoDoPdf(dir.filePath(QStringLiteral("r.pdf")));
    // The expected period and issue date follow the server's clock, not the local one. The period
    // runs from today to today even though the rows are dated May 2024.
    const QString hoje = formato::data(DataHoraServidor(db).date());
    for (const QString& esperado :
         {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa: ÁGUA BRANCA"),
          QStringLiteral("Período: ") + hoje + QStringLiteral(" a ") + hoje, QStringLiteral("Espécie"),
          QStringLiteral("Documento"), QStringLiteral("Descrição"), QStringLiteral("Chave"),
          QStringLiteral("NF 101"), QStringLiteral("02/05/2024"), QStringLiteral("Emissão: ") + hoje,
          QStringLiteral("Pag.: 1")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    // The detail line wraps the description instead of cutting it.
    EXPECT_EQ(texto.count(QStringLiteral("FIMDADESCRICAO")), 2);
}

} // namespace
