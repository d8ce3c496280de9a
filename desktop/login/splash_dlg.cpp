/*
 * Builds the splash window and the modal about box, both frameless and centred on their screen.
 * They share one helper that styles the large title labels, and the module name decides which
 * title shows. The about box closes through its button or a click on a label, and its version line
 * stays empty until setVersionOf accepts a version.
 */
#include "splash_dlg.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace fiscal::login {

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    // An empty std::function throws when called, so a label without a handler must be skipped.
    if (onClick) onClick();
}

void centreOnScreen(QWidget& widget)
{
    QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The area's own left and top are added because a second screen does not start at 0. On an
    // area 1920 wide starting at 0, a widget 554 wide goes to (1920 - 554) / 2 = 683.
    widget.move(area.left() + (area.width() - widget.width()) / 2, area.top() + (area.height() - widget.height()) / 2);
}

namespace {

// The parent takes ownership of the label. The same pointer is returned, which is what makes the
// cast to ClickLabel in the about box valid.
QLabel* picture(QWidget* parent, const char* name, const QString& text, QLabel* label)
{
    label->setParent(parent);
    label->setObjectName(QLatin1String(name));
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(24);
    f.setBold(true);
    label->setFont(f);
    return label;
}

}  // namespace

TSplashDlg::TSplashDlg(const QString& moduleName, const QString& productLabel)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashDlg"));
    // The size must be fixed before centreOnScreen, which works from the current width and height.
    setFixedSize(554, 296);
    auto* layout = new QVBoxLayout(this);
    fiscal_ = picture(this, "ImageFiscal", QStringLiteral("Zoltu Fiscal"), new QLabel);
    other_ = picture(this, "ImageOutros", QStringLiteral("Zoltu"), new QLabel);
    app_ = new QLabel(productLabel, this);
    app_->setObjectName(QStringLiteral("LabelApp"));
    app_->setAlignment(Qt::AlignCenter);
    layout->addWidget(fiscal_);
    layout->addWidget(other_);
    layout->addWidget(app_);
    // Either text is enough to choose the first title; exactly one of the two labels is shown.
    const bool fiscal = moduleName == u"Fiscal" || productLabel == u"Zoltu Fiscal";
    fiscal_->setVisible(fiscal);
    other_->setVisible(!fiscal);
    centreOnScreen(*this);
}

TDlgSobre::TDlgSobre(const QString& moduleName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("DlgSobre"));
    setWindowTitle(QStringLiteral("Sobre o Sistema"));
    auto* layout = new QVBoxLayout(this);
    fiscal_ = static_cast<ClickLabel*>(picture(this, "ImageFiscal", QStringLiteral("Zoltu Fiscal"), new ClickLabel));
    fiscal_->setVisible(moduleName == u"Fiscal");
    version_ = new ClickLabel(this);
    version_->setObjectName(QStringLiteral("LabelVersion"));
    version_->setAlignment(Qt::AlignCenter);
    auto* close = new QPushButton(QStringLiteral("&Fechar"), this);
    close->setObjectName(QStringLiteral("btnFechar"));
    layout->addWidget(fiscal_);
    layout->addWidget(version_);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    fiscal_->onClick = [this] { accept(); };
    version_->onClick = [this] { accept(); };
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    adjustSize();
    centreOnScreen(*this);
}

bool TDlgSobre::setVersionOf(const QString& version)
{
    const QStringList parts = version.split(u'.');
    if (parts.size() != 4) return false;
    int n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = parts[i].toInt(&ok);
        if (!ok) return false;
    }
    version_->setText(QStringLiteral("Versão: %1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]));
    return true;
}

}  // namespace fiscal::login
