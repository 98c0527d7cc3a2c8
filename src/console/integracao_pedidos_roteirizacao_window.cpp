#include "console/integracao_pedidos_roteirizacao_window.h"

#include "platform/user_interaction.h"

TF_IntegracaoPedidosRoteirizacao::TF_IntegracaoPedidosRoteirizacao(db::Database& database, QWidget* parent)
    : QWidget(parent, Qt::Window), database_(database) {
    setObjectName(QStringLiteral("F_IntegracaoPedidosRoteirizacao"));
    setWindowTitle(QStringLiteral("Integração Roteirização"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
}

void TF_IntegracaoPedidosRoteirizacao::exibeModal() {
    setWindowState(windowState() | Qt::WindowMaximized);
    userInteraction().showModal(this);
}
