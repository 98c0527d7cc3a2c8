/*
 * Builds a window whose labels mirror a registration query. The constructor stacks the labels in
 * the client area and hands the query two callbacks that write into them, so the query itself
 * needs no knowledge of widgets.
 */
#include "export/sefaz_window.h"

#include <QLabel>
#include <QVBoxLayout>

// A QPointer turns null by itself when the window is destroyed, so test it before use.
QPointer<TF_SEFAZ> F_SEFAZ;

TF_SEFAZ::TF_SEFAZ(db::Database& database, QWidget* parent) : TF_Single_Form5(parent), consulta(database) {
    setObjectName(QStringLiteral("F_SEFAZ"));
    setWindowTitle(QStringLiteral("Consulta Cadastro Sefaz"));
    auto* layout = new QVBoxLayout(clientArea());
    auto rotulo = [this, layout](const char* nome) {
        auto* label = new QLabel(clientArea());
        label->setObjectName(QString::fromLatin1(nome));
        layout->addWidget(label);
        return label;
    };
    LProgresso = rotulo("LProgresso");
    lblNome = rotulo("lblNome");
    lblEndereco = rotulo("lblEndereco");
    lblCEP = rotulo("lblCEP");
    layout->addStretch();
    consulta.mostraProgresso = [this](const QString& texto) { LProgresso->setText(texto); };
    consulta.mostraCadastro = [this](const QString& nome, const QString& endereco, const QString& cep) {
        lblNome->setText(nome);
        lblEndereco->setText(endereco);
        lblCEP->setText(cep);
    };
}
