/*
 * Creates, connects and tears down the module-wide objects behind the exports. carrega builds them
 * once; DBSync and abreConsole call it again in case no QApplication existed at load time, and
 * LibExit deletes them so that a later carrega starts afresh. A failure while the data module is
 * set up is stored as text and told by the next DBSync or abreConsole.
 */
#include "module/module_lifecycle.h"

#include "console/integracao_pedidos_roteirizacao_window.h"
#include "host/data_module_library.h"
#include "host/database_helpers.h"
#include "host/erro_dialog.h"
#include "host/event_guard.h"
#include "host/server_clock_check.h"
#include "platform/user_interaction.h"
#include "platform/workstation_clock.h"

#include <QApplication>
#include <QPointer>
#include <memory>
#include <stdexcept>
#include <utility>

QPointer<TF_IntegracaoPedidosRoteirizacao> F_IntegracaoPedidosRoteirizacao;

namespace {

// The library is loaded from a constructor: an error escaping there would end the host's process.
// It is kept and told at the first call of an export instead.
QString& erroDeCarga() {
    static QString texto;
    return texto;
}

void informaErroDeCarga() {
    if (erroDeCarga().isEmpty())
        return;
    // Emptied before it is shown, so one failure is told only once.
    const QString texto = std::exchange(erroDeCarga(), QString());
    mostraErro(texto);
}

} // namespace

namespace modulo {

void carrega() {
    if (QCoreApplication::instance())
        carrega(QCoreApplication::applicationDirPath());
}

void carrega(const QString& pastaExecutavel) {
    // The cast also turns away a plain QCoreApplication, under which no widget may be created.
    if (DataModule_Library || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    F_Erro = new TF_Erro();
    DataModule_Library = new TDataModule_Library();
    try {
        DataModule_Library->DataModuleCreate(pastaExecutavel);
    } catch (const std::exception& erro) {
        // The grid keeps its built-in captions.
        erroDeCarga() = QString::fromUtf8(erro.what());
    }
}

void DBSync(pg_conn* handle) {
    carrega();
    informaErroDeCarga();
    setExceptionHandler([](const QString& text) {
        if (F_Erro)
            F_Erro->Translate(text);
        else
            mostraErro(text);
    });
    db::Database& database = DataModule_Library->Database1;
    database.release();
    database.adopt(handle);
    const QString params = ParametrosSessaoBDE(database);
    database.release();
    // Splitting an empty text would give a list with one blank entry, hence the separate empty
    // list.
    DataModule_Library->setParams(params.isEmpty() ? QStringList() : params.split(u'\n'));
    database.adopt(handle);
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(
        languageFromParam(DataModule_Library->param(QStringLiteral("LANGUAGE"))));
}

void abreConsole(bool modal) {
    carrega();
    informaErroDeCarga();
    // Ownership depends on the mode: a modeless console deletes itself on closing, a modal one
    // belongs to the unique_ptr below, which also destroys it when the clock check returns early.
    // The global is a QPointer and turns null in both cases.
    auto* console = new TF_IntegracaoPedidosRoteirizacao(DataModule_Library->Database1);
    F_IntegracaoPedidosRoteirizacao = console;
    if (!modal) {
        console->setAttribute(Qt::WA_DeleteOnClose);
        console->showMaximized();
        return;
    }
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> owner(console);
    const QDateTime servidor = DataHoraServidor(DataModule_Library->Database1);
    if (!relogioServidorConfere(servidor, relogio::agora())) {
        mostraAviso(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    console->exibeModal();
}

void LibExit() {
    // Each global is cleared before its object goes, so a destructor sees it already cleared.
    TF_Erro* erro = F_Erro;
    F_Erro = nullptr;
    delete erro;
    TDataModule_Library* dataModule = DataModule_Library;
    DataModule_Library = nullptr;
    delete dataModule;
    erroDeCarga().clear();
    setExceptionHandler({});
}

} // namespace modulo
