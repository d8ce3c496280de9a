#pragma once
// The update information window: the installed versions of the maker's
// four desktop programs against the newest ones listed in the update
// description file, read over HTTPS with the certificate checked. A line
// becomes a download link only for an https address on the maker's host.

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;

namespace fiscal::core {

// -1, 0 or 1: the dotted parts compared as numbers, missing parts as 0
// (2.5.10.0 is newer than 2.5.9.0). A part that is not a number makes the
// text invalid: valid is set false and 0 comes back.
int CompareVersions(const QString& a, const QString& b, bool* valid = nullptr);

struct UpdateSettings {
    QUrl updateUrl;          // "UpdateURL": .../update/update.txt, https only
    QString siteAddress;     // "UpdateSite": shown in the messages
    QString makerHost;       // "UpdateHost": the only host links may point to
    // Extra trusted roots (a test's own certificate); the system's stay in force.
    QList<QSslCertificate> extraCaCertificates;
    int timeoutMs = 30000;

    // From the system's section of the settings file.
    static UpdateSettings fromSettingsFile(const QString& fileName, const QString& section);
};

// The link may be offered: https, the maker's host (any case), no user info.
bool IsAcceptableDownloadLink(const QString& link, const QString& makerHost);

struct ProductLine {
    QString label;    // "Contabilidade :"
    QString name;     // the link's object name, "linkContabil"
    QString key;      // the key in the update file, "contabil"
    QString program;  // relative to the running program's folder
};
const std::vector<ProductLine>& productLines();

// What a product's line shows.
struct LinkState {
    QString caption;
    bool enabled = false;
    QString link;
};
// Before the check: the installed version.
LinkState LocalLinkState(const QString& localVersion);
// After the check; remote "null" when the file has no such key.
LinkState CompareLinkState(const QString& localVersion, const QString& remoteVersion, const QString& link,
                           const QString& makerHost);

// Downloads the update file into the target; throws UpdateError with the
// user's text.
class UpdateError : public std::runtime_error {
public:
    explicit UpdateError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class TCheckForUpdate {
public:
    explicit TCheckForUpdate(UpdateSettings settings) : settings_(std::move(settings)) {}
    const UpdateSettings& settings() const { return settings_; }

    // The steps; each throws UpdateError.
    void Connect();
    void Download(const QString& targetFile);
    void Disconnect();
    // One state per product line, in the table's order. A missing file is an
    // UpdateError.
    std::vector<LinkState> Compare(const QString& updateFile, const QStringList& localVersions) const;

private:
    UpdateSettings settings_;
    bool connected_ = false;
    QByteArray body_;
};

// A label that opens its address when clicked.
class TShellLink : public QLabel {
    Q_OBJECT
public:
    explicit TShellLink(QWidget* parent = nullptr);
    QString Link() const { return link_; }
    void setLink(const QString& link) { link_ = link.left(255); }
    // Replaceable in tests; opens the address with the desktop's handler by default.
    static void setOpener(std::function<void(const QUrl&)> opener);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString link_;
    QFont normalFont_;
};

class TCheckForm : public QDialog {
    Q_OBJECT
public:
    // alertSetting: the "AlertaAtualizacao" setting; the box shows its opposite
    // and closing stores the opposite back. localVersion: the version of a
    // program file ("0.0.0.0" when missing); replaceable in tests.
    using VersionReader = std::function<QString(const QString& programFile)>;
    TCheckForm(UpdateSettings settings, bool& alertSetting, QString programFolder, QString ownKey,
               QString ownVersion, QWidget* parent = nullptr);
    ~TCheckForm() override;

    void setVersionReader(VersionReader reader) { reader_ = std::move(reader); }
    void CreateLink();
    void StartCheck();

    TShellLink* link(const QString& key) const;
    QCheckBox* chkExibir() const { return chkExibir_; }
    QPushButton* retryButton() const { return retry_; }
    QString tempUpdateFile() const { return updateFile_; }
    // The user's temporary folder + "update.txt" unless set.
    void setUpdateFile(const QString& path) { updateFile_ = path; }
    // Which steps showed their check mark in the last check.
    std::vector<bool> stepsDone() const;

    // Closing stores the opposite of the box into the setting.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString localVersion(const ProductLine& line) const;

    UpdateSettings settings_;
    bool& alert_;
    QString programFolder_;
    QString ownKey_;
    QString ownVersion_;
    VersionReader reader_;
    QString updateFile_;
    QStringList localVersions_;
    std::vector<TShellLink*> links_;
    std::vector<QLabel*> marks_;
    QCheckBox* chkExibir_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* close_ = nullptr;
    bool firstShown_ = false;
};

class TsysControl;
// "Verificar atualização": the window over the settings file's update
// settings, modal; closing stores "AlertaAtualizacao" in the settings object.
void ShowUpdateWindow(TsysControl& control, QWidget* parent);

// The version text of a program file: "0.0.0.0" when it does not exist, the
// first line of "<file>.version" beside it otherwise. Throws UpdateError
// "Can't get file version information for " + file when there is none.
QString ReadProgramVersion(const QString& programFile);

}  // namespace fiscal::core
