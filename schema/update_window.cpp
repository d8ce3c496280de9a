/*
 * Runs the whole update from one window that is also the Reporter the engine calls back. The
 * constructor lays out the widgets and starts a single-shot timer; when it fires, tmpVersionTimer
 * runs UpdateRun to its end inside the slot, so the application's event loop waits meanwhile. That
 * is why status, item, setWorking and progress call repaint(), which draws at once, instead of
 * update(), which would need the loop. The run's result becomes the code given to
 * QCoreApplication::exit.
 */
#include "update_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QHBoxLayout>

namespace fiscal::schema {

UpdateWindow::UpdateWindow(QString module, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), module_(std::move(module))
{
    // The constructor's argument has been moved into module_ by now, so the title must be built
    // from the member.
    setWindowTitle(QStringLiteral("Atualizando Sistema ") + module_);
    setFixedSize(501, 183);

    auto* picture = new QLabel(this);
    picture->setFixedSize(32, 32);
    picture->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32));

    labAtualizar_ = new QLabel(QStringLiteral("Aguarde... "), this);
    labAtualizar_->setWordWrap(true);
    labItem_ = new QLabel(this);
    labItem_->setWordWrap(true);
    labItem_->hide();
    prgProgresso_ = new QProgressBar(this);
    prgProgresso_->setTextVisible(false);
    prgProgresso_->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(labAtualizar_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(labItem_);
    layout->addStretch(1);
    layout->addWidget(prgProgresso_);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Started later so that the window is painted before the first connection.
    tmpVersion_ = new QTimer(this);
    tmpVersion_->setInterval(2000);
    tmpVersion_->setSingleShot(true);
    connect(tmpVersion_, &QTimer::timeout, this, &UpdateWindow::tmpVersionTimer);
    tmpVersion_->start();
}

void UpdateWindow::tmpVersionTimer()
{
    tmpVersion_->stop();
    UpdateRun run(*this, embeddedScripts(),
                  QCoreApplication::applicationDirPath() + QStringLiteral("/ErroSQL_Ambrel.sql"), installationRoot(),
                  module_);
    const RunResult result = run.AtualizaBancos();
    // exitCode_ starts at 1 and turns 0 only here, so a window that goes away before the run ends
    // still reports failure.
    exitCode_ = result.ok ? 0 : 1;
    close();
    QCoreApplication::exit(exitCode_);
}

void UpdateWindow::status(const QString& text)
{
    labAtualizar_->setText(text);
    repaint();
}

void UpdateWindow::item(const QString& text)
{
    labItem_->setText(text);
    repaint();
}

void UpdateWindow::setWorking(bool visible)
{
    labAtualizar_->setVisible(visible);
    labItem_->setVisible(visible);
    prgProgresso_->setVisible(visible);
    repaint();
}

void UpdateWindow::progress(int position, int maximum)
{
    // The maximum goes first because QProgressBar ignores a value outside its range: a 5 of 10
    // sent while the maximum is still 3 would be lost. With nothing pending the call is (0, 0),
    // which Qt shows as a busy bar.
    prgProgresso_->setMaximum(maximum);
    prgProgresso_->setValue(position);
    repaint();
}

Answer UpdateWindow::ask(const QString& question)
{
    QMessageBox box(QMessageBox::Question, windowTitle(), question, QMessageBox::NoButton, this);
    QPushButton* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    QPushButton* all = box.addButton(QStringLiteral("&Todos"), QMessageBox::AcceptRole);
    box.setDefaultButton(yes);
    box.exec();
    // The buttons belong to box, so they are compared while it lives. Leaving without a choice
    // counts as No, which ends the run.
    if (box.clickedButton() == all) return Answer::All;
    if (box.clickedButton() == no || box.clickedButton() == nullptr) return Answer::No;
    return Answer::Yes;
}

void UpdateWindow::message(const QString& text)
{
    QMessageBox::information(this, windowTitle(), text);
}

}  // namespace fiscal::schema
