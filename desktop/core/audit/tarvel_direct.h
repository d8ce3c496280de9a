#pragma once
// The maker's site page: an address box with a history, Back, Forward,
// Refresh, Stop and Exit. Only https addresses of the maker's domain (or a
// subdomain of it) are opened; they open in the system's browser.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace fiscal::core {

inline constexpr const char* kMakerDomain = "tarvel.com.br";
inline constexpr const char* kMakerStartAddress = "https://www.tarvel.com.br/";

// https, and a host that is the domain or ends with "." + domain.
bool IsMakerAddress(const QString& address, const QString& domain = QString::fromLatin1(kMakerDomain));

// The addresses visited and the position in them (-1 at the start).
class BrowseHistory {
public:
    // An address already in the history only moves the position to it; a
    // new one drops the entries after the position and is appended.
    void Visit(const QString& address);
    bool canGoBack() const { return !entries_.isEmpty() && position_ > 0; }
    bool canGoForward() const { return position_ < entries_.size() - 1; }
    // The address before or after the position (empty when none).
    QString Back() const { return canGoBack() ? entries_.at(position_ - 1) : QString(); }
    QString Forward() const { return canGoForward() ? entries_.at(position_ + 1) : QString(); }
    int position() const { return position_; }
    const QStringList& entries() const { return entries_; }

private:
    QStringList entries_;
    int position_ = -1;
};

class TTarvelDirect : public QWidget {
public:
    // opener: shows an address (the system's browser by default).
    explicit TTarvelDirect(QWidget* parent = nullptr, QString startAddress = QString::fromLatin1(kMakerStartAddress),
                           std::function<bool(const QString&)> opener = {});

    QComboBox* URLs() const { return urls_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* forwardButton() const { return forward_; }
    const BrowseHistory& history() const { return history_; }
    QString statusText() const;

    // The address box's text; false (and nothing happens) for another site.
    bool Navigate();
    void GoBack();
    void GoForward();
    void Refresh() { Navigate(); }

private:
    bool open(const QString& address, bool fromBox);
    void updateActions();

    BrowseHistory history_;
    std::function<bool(const QString&)> opener_;
    QComboBox* urls_;
    QPushButton* back_;
    QPushButton* forward_;
    QLabel* status_;
};

// Creates the page (owned by the parent), loads the start address and shows it.
TTarvelDirect* OpenTarvelDirect(QWidget* mainWindow, const QString& startAddress = QString::fromLatin1(kMakerStartAddress));

}  // namespace fiscal::core
