#pragma once

#include "host/global_form5_window.h"

class QAction;
class QMenu;

// A resizable working window with the close button and the keyboard rules: Esc closes, Enter moves
// to the next control as Tab would (except in a multi-line text box, where it starts a new line).
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

protected:
    // Derived windows call this first in their own creation: lets the screen repaint before a long
    // creation goes on.
    void FormCreate();
    bool eventFilter(QObject* watched, QEvent* event) override;
};
