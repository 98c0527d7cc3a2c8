/*
 * Builds the common window skeleton: a fixed-height toolbar strip, a sunken line and a client area
 * that takes the remaining height. Derived windows add their buttons through addToolButton and lay
 * out their contents in clientArea(). The first time the window is shown unmaximised it is centred
 * on the primary screen, and later shows leave its position alone.
 */
#include "host/global_form5_window.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("<Inserir um Título>"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    // The 5-pixel strip on top leaves 32 pixels for the row of buttons, which are 26 high.
    Panel_ToolBar->setFixedHeight(37);
    // Needed for the white below to be painted: a child widget does not fill its background with
    // the palette colour by default.
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    auto* toolbarLayout = new QVBoxLayout(Panel_ToolBar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    toolbarLayout->setSpacing(0);

    Panel_TopToolBar = new QFrame(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    toolbarLayout->addWidget(Panel_TopToolBar);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    row->addWidget(ToolBar1);
    Panel_Separator_1 = new QFrame(Panel_ToolBar);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFrameShape(QFrame::VLine);
    Panel_Separator_1->setFrameShadow(QFrame::Sunken);
    row->addWidget(Panel_Separator_1);
    // Takes up the spare width, keeping the toolbar and separator at the left.
    row->addStretch();
    toolbarLayout->addLayout(row);
    layout->addWidget(Panel_ToolBar);

    Bevel_Panel = new QFrame(this);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel_Panel);

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(clientArea_, 1);
}

QToolButton* TF_Global_Form5::addToolButton(const QString& objectName, const QString& caption,
                                            const QString& hint) {
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    button->setFixedSize(70, 26);
    button->setAutoRaise(true);
    ToolBar1->addWidget(button);
    return button;
}

void TF_Global_Form5::setToolButtonVisible(QToolButton* button, bool visible) {
    for (QAction* action : ToolBar1->actions()) {
        // QToolBar::addWidget wraps the button in an action, so the button is found again through
        // that action. A button that is not on this toolbar matches nothing and the call has no
        // effect.
        if (ToolBar1->widgetForAction(action) == button)
            action->setVisible(visible);
    }
}

void TF_Global_Form5::showEvent(QShowEvent* event) {
    // A window first shown maximised leaves the flag unset, so centring waits for the first show
    // in normal state.
    if (!centred_ && !isMaximized()) {
        centred_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}
