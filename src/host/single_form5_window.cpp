/*
 * Gives a window its close button and Esc shortcut, and turns Enter into a focus move. Button and
 * shortcut share one path, since the action clicks the button. Enter is caught by an
 * application-wide filter, installed in the constructor and removed in the destructor, which must
 * therefore check whose key it sees.
 */
#include "host/single_form5_window.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    B_Sair =
        addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    connect(B_Sair, &QToolButton::clicked, this, &QWidget::close);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    connect(Sair1, &QAction::triggered, B_Sair, &QToolButton::click);
    // The popup menu hangs on no menu bar, so the window itself must own the action for Esc to
    // work.
    addAction(Sair1);

    // Key preview: the window sees Enter before the focused control does.
    qApp->installEventFilter(this);
}

TF_Single_Form5::~TF_Single_Form5() {
    qApp->removeEventFilter(this);
}

void TF_Single_Form5::FormCreate() {
    QCoreApplication::processEvents();
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // An ignored key press is offered to the parents as well; only the pass for the focused
    // control counts.
    if (!widget || widget != QApplication::focusWidget() || widget->window() != this)
        return false;
    // A multi-line text box keeps Enter for a new line.
    for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
            return false;
    }
    focusNextChild();
    return true;
}
