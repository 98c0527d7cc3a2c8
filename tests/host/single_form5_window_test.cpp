/*
 * Sends simulated keys to a shown TF_Single_Form5 and checks where the focus goes, what the
 * widgets contain and whether the window closes. Janela builds the window with its widgets and
 * makes it active, which the focus checks need.
 */
#include "host/single_form5_window.h"
#include "platform/grid/data_grid_widget.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A working window with two edits, a grid and a memo, in that tab order.
struct Janela {
    // The member initializers have already run here, in declaration order, so the window exists
    // before the widgets that take it as parent. The window deletes them as its children.
    Janela() {
        auto* layout = new QVBoxLayout(window.clientArea());
        for (QWidget* w : std::initializer_list<QWidget*>{primeiro, grade, memo, segundo})
            layout->addWidget(w);
        grade->setRows(db::Result({QStringLiteral("A")}, {{1}, {2}}));
        window.show();
        window.activateWindow();
        // QApplication::focusWidget() is null without an active window, so activation is not left
        // to the window manager.
        QApplication::setActiveWindow(&window);
    }
    TF_Single_Form5 window;
    QLineEdit* primeiro = new QLineEdit(&window);
    DataGrid* grade = new DataGrid(&window);
    QPlainTextEdit* memo = new QPlainTextEdit(&window);
    QLineEdit* segundo = new QLineEdit(&window);
};

TEST(BaseWindow, FrameAndCloseButton) {
    TF_Single_Form5 window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(window.Panel_ToolBar->height(), 37);
    EXPECT_EQ(window.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(window.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(window.B_Sair->size(), QSize(70, 26));
    EXPECT_EQ(window.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
}

TEST(BaseWindow, EnterMovesOnLikeTabExceptInAMultiLineBox) {
    Janela j;
    j.primeiro->setFocus();
    QTest::keyClick(j.primeiro, Qt::Key_Return);
    // Our grid is an ordinary control: Enter moves on from it too.
    QWidget* noGrid = QApplication::focusWidget();
    // The focus may sit on a widget inside the grid, so the test accepts a descendant and sends
    // the next key to whichever widget really has it.
    ASSERT_NE(noGrid, nullptr);
    EXPECT_TRUE(j.grade->isAncestorOf(noGrid));
    QTest::keyClick(noGrid, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), j.memo);
    QTest::keyClick(j.memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), j.memo);
    // The memo keeps Enter as a line break, hence one newline and unmoved focus.
    EXPECT_EQ(j.memo->toPlainText(), QStringLiteral("\n"));
    EXPECT_TRUE(j.primeiro->text().isEmpty());
}

TEST(BaseWindow, EscClosesTheWindow) {
    Janela j;
    j.primeiro->setFocus();
    ASSERT_TRUE(j.window.isVisible());
    QTest::keyClick(j.primeiro, Qt::Key_Escape);
    EXPECT_FALSE(j.window.isVisible());
}

} // namespace
