/*
 * Keeps the address box, the visit history and the buttons of the maker's page in step, and hands
 * each accepted address to an opener function, as the page draws no site itself. Navigate,
 * Refresh, GoBack and GoForward all end in open(), which checks the address with IsMakerAddress
 * before it changes anything. BrowseHistory holds the position, and updateActions derives the
 * state of both buttons from it, so it must run after each visit.
 */
#include "audit/tarvel_direct.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace fiscal::core {

// Compares whole host labels: for the domain "a.b" the host "x.a.b" passes through the "." in
// front of the suffix, while "xa.b" does not. An address with user info is refused, since the text
// before "@" can look like a host. An empty domain matches nothing.
bool IsMakerAddress(const QString& address, const QString& domain)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) return false;
    if (!url.userInfo().isEmpty()) return false;
    const QString host = url.host().toLower();
    const QString d = domain.toLower();
    return !d.isEmpty() && (host == d || host.endsWith(u'.' + d));
}

// With A, B, C and the position on B, visiting D drops C and gives A, B, D at position 2; visiting
// A instead only moves to 0 and keeps C reachable. Entries stay unique, which lets GoBack and
// GoForward move by visiting the neighbour's address.
void BrowseHistory::Visit(const QString& address)
{
    const int known = entries_.indexOf(address);
    if (known >= 0) {
        position_ = known;
        return;
    }
    while (entries_.size() > position_ + 1) entries_.removeLast();
    entries_ << address;
    position_ = entries_.size() - 1;
}

TTarvelDirect::TTarvelDirect(QWidget* parent, QString startAddress, std::function<bool(const QString&)> opener)
    : QWidget(parent), opener_(std::move(opener)), urls_(new QComboBox), back_(new QPushButton(QStringLiteral("Voltar"))),
      forward_(new QPushButton(QStringLiteral("Avançar"))), status_(new QLabel)
{
    setObjectName(QStringLiteral("TTarvelDirect"));
    setWindowTitle(QStringLiteral("Site Tarvel"));
    if (!opener_) opener_ = [](const QString& a) { return QDesktopServices::openUrl(QUrl(a)); };
    urls_->setEditable(true);
    urls_->setToolTip(QStringLiteral("URL"));
    urls_->setObjectName(QStringLiteral("URLs"));
    auto* refresh = new QPushButton(QStringLiteral("Atualizar"));
    auto* stop = new QPushButton(QStringLiteral("Parar"));
    auto* exit = new QPushButton(QStringLiteral("Sair"));
    auto* bar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(back_), static_cast<QWidget*>(forward_), static_cast<QWidget*>(refresh),
                       static_cast<QWidget*>(stop), static_cast<QWidget*>(exit)})
        bar->addWidget(w);
    bar->addWidget(new QLabel(QStringLiteral("Endereço:")));
    bar->addWidget(urls_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addStretch(1);
    layout->addWidget(status_);

    connect(back_, &QPushButton::clicked, this, [this] { GoBack(); });
    connect(forward_, &QPushButton::clicked, this, [this] { GoForward(); });
    connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(urls_->lineEdit(), &QLineEdit::returnPressed, this, [this] { Navigate(); });
    // activated comes from a choice by the user, not from setEditText, so open() can rewrite the
    // box without starting another navigation.
    connect(urls_, &QComboBox::activated, this, [this] { Navigate(); });
    urls_->setEditText(startAddress);
    updateActions();
}

QString TTarvelDirect::statusText() const { return status_->text(); }

bool TTarvelDirect::open(const QString& address, bool fromBox)
{
    if (!IsMakerAddress(address)) return false;
    history_.Visit(address);
    // An address from the box moves to the top of the drop-down without a duplicate; Back and
    // Forward leave the list as it is.
    if (fromBox) {
        const int known = urls_->findText(address);
        if (known >= 0) urls_->removeItem(known);
        urls_->insertItem(0, address);
    }
    urls_->setEditText(address);
    status_->setText(address);
    updateActions();
    // The result is the opener's. The visit is already recorded by now, so a false from the opener
    // does not undo it.
    return opener_(address);
}

bool TTarvelDirect::Navigate() { return open(urls_->currentText().trimmed(), true); }

void TTarvelDirect::GoBack()
{
    if (history_.canGoBack()) open(history_.Back(), false);
}

void TTarvelDirect::GoForward()
{
    if (history_.canGoForward()) open(history_.Forward(), false);
}

void TTarvelDirect::updateActions()
{
    back_->setEnabled(history_.canGoBack());
    forward_->setEnabled(history_.canGoForward());
}

TTarvelDirect* OpenTarvelDirect(QWidget* mainWindow, const QString& startAddress)
{
    auto* page = new TTarvelDirect(mainWindow, startAddress);
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
    // Runs once the event loop is reached, after the page is shown. Passing the page as context
    // drops the call if the page is deleted first.
    QTimer::singleShot(0, page, [page] { page->Navigate(); });
    return page;
}

}  // namespace fiscal::core
