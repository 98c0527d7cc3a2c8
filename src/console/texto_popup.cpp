/*
 * Opens a read-only text box in a pop-up window below a grid cell and returns the editor inside
 * it.
 */
#include "console/texto_popup.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

QPlainTextEdit* mostraTextoPopup(QWidget* celula, const QRect& area, const QString& texto) {
    auto* popup = new QWidget(celula, Qt::Popup);
    popup->setObjectName(QStringLiteral("popupTexto"));
    // Closing the pop-up deletes it together with the editor, so the returned pointer must not be
    // used after that.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* editor = new QPlainTextEdit(popup);
    editor->setObjectName(QStringLiteral("edtTexto"));
    editor->setReadOnly(true);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->setPlainText(texto);
    layout->addWidget(editor);
    popup->resize(800, 200);
    // The area is in the cell widget's coordinates, while a pop-up is a top-level window placed in
    // screen coordinates.
    popup->move(celula->mapToGlobal(area.bottomLeft()));
    popup->show();
    return editor;
}
