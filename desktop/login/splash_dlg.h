#pragma once
// The splash shown while the desktop program starts, and the about box.

#include <QDialog>
#include <QLabel>
#include <QWidget>
#include <functional>

namespace fiscal::login {

// A label that reports clicks (the about box closes on them).
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TSplashDlg : public QWidget {
public:
    TSplashDlg(const QString& moduleName, const QString& productLabel);
    QLabel* LabelApp() const { return app_; }
    QLabel* fiscalPicture() const { return fiscal_; }
    QLabel* otherPicture() const { return other_; }

private:
    QLabel* app_;
    QLabel* fiscal_;
    QLabel* other_;
};

class TDlgSobre : public QDialog {
public:
    explicit TDlgSobre(const QString& moduleName, QWidget* parent = nullptr);
    // "Versão: a.b.c.d" of the build; false when the version has not four numbers.
    bool setVersionOf(const QString& version);
    QLabel* LabelVersion() const { return version_; }
    QLabel* fiscalPicture() const { return fiscal_; }

private:
    ClickLabel* version_;
    ClickLabel* fiscal_;
};

// Centres the widget on the screen that holds it.
void centreOnScreen(QWidget& widget);

}  // namespace fiscal::login
