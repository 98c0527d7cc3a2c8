#pragma once

#include <QWidget>

class QFrame;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// The frame every working window shares: a white toolbar strip on top and the window's own
// contents below it.
class TF_Global_Form5 : public QWidget {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    // A toolbar button of the standard size, appended after the ones already there.
    QToolButton* addToolButton(const QString& objectName, const QString& caption, const QString& hint);
    // Shows or hides a button of the toolbar. The toolbar shows its widgets again while their
    // actions are visible, so hiding the button itself would not last.
    void setToolButtonVisible(QToolButton* button, bool visible);
    // Where a derived window puts its contents.
    QWidget* clientArea() const { return clientArea_; }

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QFrame* Panel_Separator_1 = nullptr;
    QFrame* Bevel_Panel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* clientArea_ = nullptr;
    bool centred_ = false;
};
