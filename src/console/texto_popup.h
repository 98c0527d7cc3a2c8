#pragma once

#include <QRect>
#include <QString>

class QPlainTextEdit;
class QWidget;

// A long text of a grid cell, read in a pop-up under the cell: read-only, 800 pixels wide, with
// both scroll bars. Closes when the user clicks elsewhere or presses Esc.
QPlainTextEdit* mostraTextoPopup(QWidget* celula, const QRect& area, const QString& texto);
