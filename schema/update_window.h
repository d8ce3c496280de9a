#pragma once
// The updater's window: shows the engine's progress and asks its question;
// the work itself is the engine's.

#include "update_run.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace fiscal::schema {

class UpdateWindow : public QWidget, public Reporter {
public:
    explicit UpdateWindow(QString module = QStringLiteral("Fiscal"), QWidget* parent = nullptr);

    int exitCode() const { return exitCode_; }

    void status(const QString& text) override;
    void item(const QString& text) override;
    void setWorking(bool visible) override;
    void progress(int position, int maximum) override;
    Answer ask(const QString& question) override;
    void message(const QString& text) override;

private:
    void tmpVersionTimer();

    QString module_;
    QLabel* labAtualizar_;
    QLabel* labItem_;
    QProgressBar* prgProgresso_;
    QTimer* tmpVersion_;
    int exitCode_ = 1;
};

}  // namespace fiscal::schema
