/*
 * Answers the UserInteraction calls with Qt's own dialogs. The message, question and file methods
 * look up the active window at the moment of the call and block until the user closes the dialog.
 * showModal runs a QDialog through its exec and gives any other widget an event loop of its own,
 * so callers can wait for both alike.
 */
#include "platform/qt_user_interaction.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

void QtUserInteraction::message(Kind kind, const QString& title, const QString& text) {
    QWidget* parent = QApplication::activeWindow();
    switch (kind) {
    case Kind::Warning:
        QMessageBox::warning(parent, title, text);
        break;
    case Kind::Error:
        QMessageBox::critical(parent, title, text);
        break;
    default:
        QMessageBox::information(parent, title, text);
        break;
    }
}

bool QtUserInteraction::confirm(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    box.exec();
    // Closing the box without choosing Sim counts as No, because only the yes button's own pointer
    // gives true.
    return box.clickedButton() == yes;
}

QString QtUserInteraction::openFileName(const QString& title, const QString& filter,
                                        const QString& directory) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, directory, filter);
}

QString QtUserInteraction::saveFileName(const QString& title, const QString& filter,
                                        const QString& directory) {
    // The caller asks its own overwrite question.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, directory, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

int QtUserInteraction::showModal(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window))
        return dialog->exec();
    // A plain window: modal until it closes.
    QPointer<QWidget> guard(window);
    const bool deleteOnClose = window->testAttribute(Qt::WA_DeleteOnClose);
    // Closing must only hide the window here, so that its settings can be put back after the loop.
    // guard still turns null if something else deletes the window meanwhile.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Modality takes effect when a window is shown, so it is set before show.
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    QEventLoop loop;
    while (guard && guard->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (guard) {
        guard->setWindowModality(Qt::NonModal);
        guard->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    }
    return 0;
}
