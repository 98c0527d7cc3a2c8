/*
 * Shows an error in a frameless dialog with the server's wording, and keeps the raw text so that
 * both can be copied for support. Translate is the entry point: it diverts accounting
 * inconsistencies to their own processing, and for other errors stores the raw text, asks the
 * server for a message, fills the memo and shows the dialog modally. The copy action later reads
 * the memo and the stored text, so it reports the last error shown.
 */
#include "host/erro_dialog.h"

#include "host/contabilizacao_inconsistencia.h"
#include "host/data_module_library.h"
#include "platform/database.h"
#include "platform/user_interaction.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

// Starts null and is not set by the constructor; whoever creates the dialog assigns it.
TF_Erro* F_Erro = nullptr;

namespace {

QPixmap background(QSize size) {
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(0xE8, 0xEE, 0xF8));
    gradient.setColorAt(0.35, Qt::white);
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(QColor(0x1F, 0x3A, 0x93));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so the
    // rectangle shrinks by one to keep the right and bottom edges inside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

QPixmap icon(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xC6, 0x28, 0x28));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(pixmap.rect().adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::white, size.width() / 8.0, Qt::SolidLine, Qt::RoundCap));
    // The cross keeps a third of the size as margin: at 48 pixels it runs from 16 to 32 with a pen
    // 6 pixels wide.
    const int m = size.width() / 3;
    painter.drawLine(m, m, size.width() - m, size.height() - m);
    painter.drawLine(size.width() - m, m, m, size.height() - m);
    return pixmap;
}

} // namespace

TF_Erro::TF_Erro(db::Database* database, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), database_(database) {
    setObjectName(QStringLiteral("F_Erro"));
    setFixedSize(479, 208);
    setStyleSheet(QStringLiteral("TF_Erro { background: white; }"));

    // Created first so that it lies beneath its siblings, which Qt stacks in order of creation. It
    // relies on the fixed size set above, as rect() supplies its geometry.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setPixmap(background(size()));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(16, 16, 48, 48);
    Image2->setPixmap(icon(QSize(48, 48)));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setGeometry(80, 16, 383, 140);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: navy; background: transparent; }"));
    // Without this policy the text box would open its own standard menu instead of PopupMenu1.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"));
    SpeedButton1->setGeometry(384, 168, 79, 26);
    connect(SpeedButton1, &QToolButton::clicked, this, &QDialog::accept);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* copy = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    copy->setObjectName(QStringLiteral("CopiarInformacoesTecnicas1"));
    connect(copy, &QAction::triggered, this, &TF_Erro::copiaInformacoesTecnicas);
    QAction* close = PopupMenu1->addAction(QStringLiteral("Fechar"));
    close->setObjectName(QStringLiteral("Fechar1"));
    close->setShortcut(QKeySequence(Qt::Key_Return));
    connect(close, &QAction::triggered, this, &QDialog::accept);
    // Adding the action to the dialog as well ties the Return shortcut to the dialog itself, not
    // just to the popup menu.
    addAction(close);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
}

// Resolved at each call, so with a null `database` the data module must exist by the time an error
// is translated, not when the dialog is built.
db::Database& TF_Erro::database() {
    return database_ ? *database_ : DataModule_Library->Database1;
}

QString TF_Erro::mensagemServidor(const QString& text) {
    try {
        return database()
            .query(QStringLiteral("select norax.pkg_erro_mensagem_erro(:1) mensagem"),
                   {{QStringLiteral("1"), text}})
            .value(0, QStringLiteral("mensagem"))
            .toString();
    } catch (const std::exception&) {
        // No wording to be had (the connection may be gone): the raw text still tells something.
        return text;
    }
}

void TF_Erro::Translate(const QString& text) {
    // The marker may stand anywhere in the text but must match in case. This path leaves the memo
    // and sMensagemTecnica as they were and opens no dialog here.
    if (text.contains(QStringLiteral("CTB_ONLINE"), Qt::CaseSensitive)) {
        processaInconsistenciaContabil(database());
        return;
    }
    sMensagemTecnica = text;
    Memo1->setPlainText(mensagemServidor(text));
    // Centres by subtracting half the dialog from the middle of the screen: on 1920x1080 that is
    // (959, 539) minus (239, 103), so the corner lands at (720, 436).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    userInteraction().showModal(this);
}

QString TF_Erro::informacoesTecnicas() const {
    return QStringList{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                       QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica}
        .join(u'\n');
}

void TF_Erro::copiaInformacoesTecnicas() {
    QGuiApplication::clipboard()->setText(informacoesTecnicas());
}
