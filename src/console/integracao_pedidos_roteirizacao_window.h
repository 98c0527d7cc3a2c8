#pragma once

#include "host/single_form5_window.h"
#include "platform/progress.h"
#include "platform/query_result.h"

#include <QDate>
#include <QElapsedTimer>
#include <QPointer>
#include <functional>
#include <memory>

class ArquivoRetorno;
class CargaInicialWidget;
class DataGrid;
class TF_RoteirizadosDetalhes;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QProgressBar;
class QTabWidget;
class QToolButton;
namespace db {
class Database;
}

// The console's progress panel as long work sees it.
class ConsoleProgress : public Progress {
public:
    ConsoleProgress(QFrame* panel, QProgressBar* bar, QLabel* label)
        : panel_(panel), bar_(bar), label_(label) {}
    void start(const QString& caption, int total) override;
    void step(int position) override;
    void finish() override;

private:
    QFrame* panel_;
    QProgressBar* bar_;
    QLabel* label_;
    QElapsedTimer sincePaint_;
};

// The routing integration console: company, period, the order lists and the actions on them.
class TF_IntegracaoPedidosRoteirizacao : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_IntegracaoPedidosRoteirizacao(db::Database& database, QWidget* parent = nullptr);
    ~TF_IntegracaoPedidosRoteirizacao() override;

    // Shows the console maximised and waits until the user closes it.
    void exibeModal();

    // What the windows of the actions read of the console.
    db::Database& database() { return database_; }
    const db::Result& Q_Parametros() const { return parametros_; }
    QVariant parametro(const QString& field) const;
    int layoutExportacaoDados() const;
    double codigoEmpresa() const;
    QDate dataInicial() const;
    QDate dataFinal() const;
    Progress& progresso() { return progress_; }

    void FormShow();
    void cmbEmpresaCloseUp();
    void Q_ParametrosAfterOpen();
    void pgPrincipalChange();
    void tabPedidosShow();
    void B_LocalizarClick();
    void B_GerarClick();
    void B_ProcessarRetornoClick();
    // The same import as a simulation: shows what it would do and leaves nothing behind.
    void B_SimularRetornoClick();
    // "Enviar" of layout 4: the orders staged under key 1 go to Ravex through the monitoring window.
    void enviaPedidosRavex();
    // The routes of the console's period from the Visilog route service, "[]" when there are none.
    QString consultaRotasVisilog();
    void marcaPendentes(int how);
    void marcaEnviados(int how);
    void btnExportaExcelClick();
    void SpeedButton1Click();
    void SpeedButton3Click();

    // "Roteirizados": the details of the current return, its undo and its stored answer file.
    void btnDetalhesRotaClick();
    void btnExcluirRotaClick();
    void btnVisualizarArqClick();
    void cxGridRotaDBTableView1CustomDrawCell();
    void reabreRetornos();
    // "Carga Inicial": opens the active load page's list the first time it is shown.
    void pgCargaInicialChange();

    enum Marca { Selecionar = 1, Desmarcar = 0, Inverter = -1 };

    QToolButton* B_Localizar = nullptr;
    QToolButton* B_Gerar = nullptr;
    QToolButton* B_ProcessarRetorno = nullptr;
    QToolButton* B_SimularRetorno = nullptr;
    QTabWidget* pgPrincipal = nullptr;
    QWidget* tabPedidos = nullptr;
    QWidget* tbCargaInicial = nullptr;
    QFrame* pnlTop = nullptr;
    QComboBox* cmbEmpresa = nullptr;
    QDateEdit* edtDataInicial = nullptr;
    QDateEdit* edtDataFinal = nullptr;
    QTabWidget* pgPedidos = nullptr;
    QWidget* tabPedidoPendente = nullptr;
    QWidget* tabPedidosInconsistente = nullptr;
    QWidget* tabPedidoEnviado = nullptr;
    QWidget* tabPedidoRoteirizado = nullptr;
    DataGrid* cxGridPendentes = nullptr;
    DataGrid* cxGridInconsistentes = nullptr;
    DataGrid* cxGridEnviados = nullptr;
    DataGrid* cxGridRota = nullptr;
    QTabWidget* pgCargaInicial = nullptr;
    QWidget* tbProdutos = nullptr;
    QWidget* tbVeiculos = nullptr;
    QWidget* tbCargaClientes = nullptr;
    QFrame* pnlProgressBar = nullptr;
    QProgressBar* cxProgressBar = nullptr;
    QLabel* cxLblProgressBar = nullptr;
    QToolButton* btnDetalhesRota = nullptr;
    QToolButton* btnExcluirRota = nullptr;
    QToolButton* btnVisualizarArq = nullptr;
    TF_RoteirizadosDetalhes* F_RoteirizadosDetalhes = nullptr;
    CargaInicialWidget* cargaInicial = nullptr;
    // Opens a file with the desktop's program for it; tests put their own here.
    std::function<bool(const QString& caminho)> abreArquivo;

signals:
    void pesquisou();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void montaTela();
    QWidget* montaAbaPedidos();
    void reabreParametros();
    // The lists belong to the company and period they were searched with: a change empties them.
    void limpaListas();
    void setTabVisible(QTabWidget* pages, QWidget* page, bool visible);
    void marca(DataGrid* grid, int how);
    void montaRoteirizados();
    void montaCargaInicial();

    db::Database& database_;
    db::Result empresas_;
    db::Result parametros_;
    double empresaParametros_ = 0; // the company of parametros_
    ConsoleProgress progress_;
    bool shown_ = false;
    std::unique_ptr<ArquivoRetorno> arquivoRetorno_;
};

// The console made by the latest call of the host's console entry point.
extern QPointer<TF_IntegracaoPedidosRoteirizacao> F_IntegracaoPedidosRoteirizacao;
