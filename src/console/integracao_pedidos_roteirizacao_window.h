#pragma once

#include <QPointer>
#include <QWidget>

namespace db {
class Database;
}

// The routing integration console.
class TF_IntegracaoPedidosRoteirizacao : public QWidget {
    Q_OBJECT
public:
    explicit TF_IntegracaoPedidosRoteirizacao(db::Database& database, QWidget* parent = nullptr);

    // Shows the console maximised and waits until the user closes it.
    void exibeModal();

    db::Database& database() { return database_; }

private:
    db::Database& database_;
};

// The console made by the latest call of the host's console entry point.
extern QPointer<TF_IntegracaoPedidosRoteirizacao> F_IntegracaoPedidosRoteirizacao;
