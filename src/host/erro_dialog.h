#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
namespace db {
class Database;
}

// The module's exception handler: asks the server for the user-facing wording of an error and
// shows it, keeping the raw text for support.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    // `database` null: the data module's Database1.
    explicit TF_Erro(db::Database* database = nullptr, QWidget* parent = nullptr);

    void Translate(const QString& text);

    // The five lines "Copiar informações técnicas" puts on the clipboard.
    QString informacoesTecnicas() const;
    void copiaInformacoesTecnicas();

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QString sMensagemTecnica;

private:
    db::Database& database();
    QString mensagemServidor(const QString& text);

    db::Database* database_;
};

extern TF_Erro* F_Erro;
