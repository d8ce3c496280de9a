/*
 * Checks a settings-named server for newer versions of the product line and shows the outcome in a
 * dialog, one clickable label per product. ShowUpdateWindow reads the settings, has the form
 * collect the local versions and then runs it; showing the form starts the check. TCheckForUpdate
 * works in strict order: Connect fetches the answer into memory, Download writes it to a file,
 * Disconnect drops it, and Compare reads the file back and turns each product into a caption, an
 * enabled flag and a link. The order of productLines() ties products, labels, local versions and
 * results together by index. Failures travel as UpdateError to the form, which shows their text.
 */
#include "update/check_update.h"

#include "dialogs/message_boxes.h"
#include "ini/ini_file.h"
#include "settings/sys_control.h"
#include "fiscal_version.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace fiscal::core {

namespace {

// Stands for "no version given": Compare passes it as the default for a missing key, and
// CompareLinkState rejects it together with an empty value.
const QString kNull = QStringLiteral("null");

// One function shared by all TShellLink labels, kept as a local static so it is built on first
// use. setOpener replaces it for every label at once.
std::function<void(const QUrl&)>& opener()
{
    static std::function<void(const QUrl&)> f = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return f;
}

}  // namespace

// Compares part by part as numbers, so 1.10 is newer than 1.9, and counts missing parts as zero,
// so 1.2 equals 1.2.0. An empty or non-numeric part makes the whole comparison invalid and returns
// 0, the same result as equality; callers that must tell the two apart have to pass valid.
int CompareVersions(const QString& a, const QString& b, bool* valid)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    if (valid) *valid = true;
    const qsizetype n = std::max(pa.size(), pb.size());
    int result = 0;
    for (qsizetype i = 0; i < n; ++i) {
        bool okA = true, okB = true;
        const qulonglong va = i < pa.size() ? pa[i].trimmed().toULongLong(&okA) : 0;
        const qulonglong vb = i < pb.size() ? pb[i].trimmed().toULongLong(&okB) : 0;
        if (!okA || !okB) {
            if (valid) *valid = false;
            return 0;
        }
        // The first difference decides, but the loop goes on so that a bad later part is still
        // found: 2.x against 1.0 ends as invalid, not as newer.
        if (result == 0 && va != vb) result = va < vb ? -1 : 1;
    }
    return result;
}

// Missing entries come back as empty values and are not reported here: an empty UpdateURL makes
// Connect throw, and an empty UpdateHost makes every download link unacceptable. The timeout is
// not read from the file and keeps its default.
UpdateSettings UpdateSettings::fromSettingsFile(const QString& fileName, const QString& section)
{
    IniFile ini(fileName);
    UpdateSettings s;
    s.updateUrl = QUrl(ini.readString(section, QStringLiteral("UpdateURL")).trimmed());
    s.siteAddress = ini.readString(section, QStringLiteral("UpdateSite")).trimmed();
    s.makerHost = ini.readString(section, QStringLiteral("UpdateHost")).trimmed();
    // A private update server (an office mirror, a test) names its own root;
    // it is added to the system's roots, never in their place.
    const QString caFile = ini.readString(section, QStringLiteral("UpdateCAFile")).trimmed();
    if (!caFile.isEmpty()) s.extraCaCertificates = QSslCertificate::fromPath(caFile, QSsl::Pem);
    return s;
}

// Accepts a link only if it parses strictly, uses https, carries no user name or password and
// names exactly the maker's host, ignoring case. A subdomain of that host is refused. The test for
// an empty makerHost makes a missing setting refuse everything.
bool IsAcceptableDownloadLink(const QString& link, const QString& makerHost)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    return url.isValid() && !makerHost.isEmpty() && url.scheme() == QLatin1String("https") && url.userInfo().isEmpty()
           && url.host().compare(makerHost, Qt::CaseInsensitive) == 0;
}

// The order is a contract: the form's labels, its local versions and the result of Compare are
// matched to these entries by index. The key serves as the entry name in both sections of the
// update file and is compared with the lower-cased ownKey_, so it must stay lower case. Program
// paths are relative to the running program's folder.
const std::vector<ProductLine>& productLines()
{
    static const std::vector<ProductLine> lines{
        {QStringLiteral("Contabilidade :"), QStringLiteral("linkContabil"), QStringLiteral("contabil"),
         QStringLiteral("../Contabil/vrkContabil")},
        {QStringLiteral("Escrituração Fiscal :"), QStringLiteral("linkFiscal"), QStringLiteral("fiscal"),
         QStringLiteral("../Fiscal/kelvane")},
        {QStringLiteral("Folha de Pagamento :"), QStringLiteral("linkFolha"), QStringLiteral("folha"),
         QStringLiteral("../Folha/vrkFolha")},
        {QStringLiteral("Automação Comercial :"), QStringLiteral("linkAutomacao"), QStringLiteral("brovik"),
         QStringLiteral("../Brovik/vrkBrovik")},
    };
    return lines;
}

LinkState LocalLinkState(const QString& localVersion)
{
    if (localVersion == QLatin1String("0.0.0.0")) return {QStringLiteral("versão atual não detectada !"), false, {}};
    return {QStringLiteral("Versão atual => ") + localVersion, true, {}};
}

// Tests run from the version to the link, so a bad link matters only when an update is really due.
// Local 2.1.0 against remote 2.1 compares as 0 and needs no update, whatever the link says; local
// 2.0 against 2.1 gives -1 and goes on to the link check.
LinkState CompareLinkState(const QString& localVersion, const QString& remoteVersion, const QString& link,
                           const QString& makerHost)
{
    const LinkState invalid{QStringLiteral("arquivo de comparação inválido !"), false, {}};
    const QString remote = remoteVersion.trimmed();
    if (remote == kNull || remote.isEmpty()) return invalid;
    bool valid = false;
    const int order = CompareVersions(localVersion, remote, &valid);
    // Must come before the look at order, because an unreadable version also yields 0 and would
    // otherwise be reported as up to date.
    if (!valid) return invalid;
    if (order >= 0) return {QStringLiteral("versão não precisa de atualização !"), false, {}};
    // Only the maker's own https addresses are offered for a click.
    if (!IsAcceptableDownloadLink(link, makerHost)) return invalid;
    return {QStringLiteral("Clique aqui para baixar a versão ") + remote, true, link.trimmed()};
}

// ---- The steps ------------------------------------------------------------------

void TCheckForUpdate::Connect()
{
    const QString site = settings_.siteAddress;
    // State from an earlier call is dropped first, so a Connect that throws leaves nothing for
    // Download to save.
    connected_ = false;
    body_.clear();
    if (!settings_.updateUrl.isValid() || settings_.updateUrl.scheme() != QLatin1String("https")
        || settings_.updateUrl.host().isEmpty())
        throw UpdateError(QStringLiteral("Não foi possivel verificar o site de atualização. Por favor, veja no site ")
                          + site);

    QNetworkAccessManager manager;
    QNetworkRequest request(settings_.updateUrl);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Verificar atualização"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect is followed only within the same scheme, host and port; one leading elsewhere
    // ends the request with an error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!settings_.extraCaCertificates.isEmpty()) ssl.addCaCertificates(settings_.extraCaCertificates);
    request.setSslConfiguration(ssl);

    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timeout does not quit the loop itself. It aborts the reply, which then emits finished
    // and so quits the loop with an error set, giving success, failure and timeout one common way
    // out.
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer.start(settings_.timeoutMs);
    // If the reply were already finished, its signal would have passed and the loop would wait for
    // nothing, hence the test. User input is held back so that the form cannot be clicked or
    // closed in the middle of the request.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status and error are both read before the reply is deleted. Anything but a plain 200 counts
    // as failure, even when the network layer reports no error.
    const bool ok = reply->error() == QNetworkReply::NoError && status == 200;
    if (ok) body_ = reply->readAll();
    delete reply;
    if (!ok)
        throw UpdateError(QStringLiteral("Não foi possivel verificar a URL de atualização. Por favor, veja no site ")
                          + site);
    connected_ = true;
}

// Only saves what Connect has already fetched; there is no network access here. QSaveFile replaces
// the target on commit alone, so a failed write leaves an earlier file as it was.
void TCheckForUpdate::Download(const QString& targetFile)
{
    if (!connected_)
        throw UpdateError(QStringLiteral("Não foi possível abrir a URL %1, por favor veja no site ")
                              .arg(settings_.updateUrl.toString())
                          + settings_.siteAddress);
    QSaveFile file(targetFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(body_) != body_.size() || !file.commit())
        throw UpdateError(QStringLiteral("Não foi possível abrir a URL %1, por favor veja no site ")
                              .arg(settings_.updateUrl.toString())
                          + settings_.siteAddress);
}

void TCheckForUpdate::Disconnect()
{
    connected_ = false;
    body_.clear();
}

std::vector<LinkState> TCheckForUpdate::Compare(const QString& updateFile, const QStringList& localVersions) const
{
    if (!QFileInfo::exists(updateFile))
        throw UpdateError(QStringLiteral("Não foi possivel verificar a atualização. Por favor, veja no site ")
                          + settings_.siteAddress);
    IniFile ini(updateFile);
    std::vector<LinkState> out;
    const auto& lines = productLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString remote = ini.readString(QStringLiteral("update"), lines[i].key, kNull);
        const QString link = ini.readString(QStringLiteral("link"), lines[i].key);
        out.push_back(CompareLinkState(localVersions.value(qsizetype(i), QStringLiteral("0.0.0.0")), remote, link,
                                       settings_.makerHost));
    }
    return out;
}

QString ReadProgramVersion(const QString& programFile)
{
    if (!QFileInfo::exists(programFile)) return QStringLiteral("0.0.0.0");
    QFile f(programFile + QStringLiteral(".version"));
    const QString name = QFileInfo(programFile).fileName();
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw UpdateError(QStringLiteral("Can't get file version information for ") + name);
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    bool valid = false;
    // Comparing the line with itself serves purely as a format check; the result is ignored.
    CompareVersions(line, line, &valid);
    if (line.isEmpty() || !valid) throw UpdateError(QStringLiteral("Can't get file version information for ") + name);
    return line;
}

// ---- TShellLink -----------------------------------------------------------------

TShellLink::TShellLink(QWidget* parent) : QLabel(parent)
{
    setText(QStringLiteral("detectando versão do sistema"));
    normalFont_ = font();
}

// The function given must not be empty, since a click on a label with a link calls it without a
// test.
void TShellLink::setOpener(std::function<void(const QUrl&)> f)
{
    opener() = std::move(f);
}

void TShellLink::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (!isEnabled() || event->button() != Qt::LeftButton) return;
    // A label without a link opens nothing but still emits clicked, as after CreateLink, when only
    // local versions are shown.
    if (!link_.isEmpty()) opener()(QUrl(link_));
    emit clicked();
}

void TShellLink::enterEvent(QEnterEvent* event)
{
    normalFont_ = font();
    QFont focus = normalFont_;
    focus.setUnderline(true);
    setFont(focus);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
    QLabel::enterEvent(event);
}

void TShellLink::leaveEvent(QEvent* event)
{
    // Goes back to the font saved on entry; the empty palette drops the label's own blue so that
    // it inherits its colours again.
    setFont(normalFont_);
    setPalette(QPalette());
    QLabel::leaveEvent(event);
}

// ---- TCheckForm -----------------------------------------------------------------

TCheckForm::TCheckForm(UpdateSettings settings, bool& alertSetting, QString programFolder, QString ownKey,
                       QString ownVersion, QWidget* parent)
    : QDialog(parent),
      settings_(std::move(settings)),
      alert_(alertSetting),
      programFolder_(std::move(programFolder)),
      ownKey_(std::move(ownKey).toLower()),
      ownVersion_(std::move(ownVersion)),
      reader_(ReadProgramVersion)
{
    setWindowTitle(QStringLiteral("Guia para atualização"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Guia de Atualização dos sistemas TARVEL."), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(QStringLiteral("O Guia irá verificar se é necessário uma atualização do sistema TARVEL."), this));
    layout->addWidget(new QLabel(QStringLiteral("Informativo :"), this));

    auto* steps = new QGridLayout;
    const QStringList stepTexts{
        QStringLiteral("Conectando com o servidor (%1)").arg(settings_.updateUrl.host()),
        QStringLiteral("Baixando informações de atualização"), QStringLiteral("Lendo arquivo e comparando versões"),
        QStringLiteral("Desconectando")};
    for (int i = 0; i < stepTexts.size(); ++i) {
        auto* mark = new QLabel(QStringLiteral("✔"), this);
        mark->setVisible(false);
        marks_.push_back(mark);
        steps->addWidget(mark, i, 0);
        steps->addWidget(new QLabel(stepTexts[i], this), i, 1);
    }
    layout->addLayout(steps);

    auto* products = new QGridLayout;
    int row = 0;
    for (const ProductLine& line : productLines()) {
        auto* link = new TShellLink(this);
        link->setObjectName(line.name);
        links_.push_back(link);
        products->addWidget(new QLabel(line.label, this), row, 0);
        products->addWidget(link, row, 1);
        ++row;
    }
    layout->addLayout(products);

    chkExibir_ = new QCheckBox(QStringLiteral("Não exibir esta mensagem novamente"), this);
    // The box is the negation of the setting: ticked means no reminder. done() turns it back the
    // same way.
    chkExibir_->setChecked(!alert_);
    layout->addWidget(chkExibir_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    retry_ = new QPushButton(QStringLiteral("Tentar novamente"), this);
    close_ = new QPushButton(QStringLiteral("Fechar"), this);
    buttons->addWidget(retry_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    // Local versions are read again before each retry, so a product updated in the meantime is
    // seen. If that fails, no check is started.
    connect(retry_, &QPushButton::clicked, this, [this] {
        try {
            CreateLink();
        } catch (const UpdateError& e) {
            ShowErrorMessage(e.message());
            return;
        }
        StartCheck();
    });

    updateFile_ = QDir(QDir::tempPath()).filePath(QStringLiteral("update.txt"));
}

TCheckForm::~TCheckForm() = default;

TShellLink* TCheckForm::link(const QString& key) const
{
    const auto& lines = productLines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].key == key) return links_[i];
    return nullptr;
}

std::vector<bool> TCheckForm::stepsDone() const
{
    std::vector<bool> out;
    // Asks isHidden rather than isVisible, because a mark inside a form not on screen is never
    // visible, even when its step is done.
    for (QLabel* mark : marks_) out.push_back(!mark->isHidden());
    return out;
}

QString TCheckForm::localVersion(const ProductLine& line) const
{
    // The running program knows its own version, so no file is read for it; the other products go
    // through reader_.
    if (line.key == ownKey_) return ownVersion_;
    return reader_(QDir(programFolder_).filePath(line.program));
}

// Has to run before StartCheck, which compares against the localVersions_ filled here. It also
// clears old links, so a retry that fails leaves no download offer from an earlier check.
void TCheckForm::CreateLink()
{
    localVersions_.clear();
    const auto& lines = productLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString version = localVersion(lines[i]);
        localVersions_ << version;
        const LinkState state = LocalLinkState(version);
        links_[i]->setText(state.caption);
        links_[i]->setEnabled(state.enabled);
        links_[i]->setLink({});
    }
}

// Ticks a mark after each finished step, so after an error the marks show how far the check came.
// The labels change only once Compare has succeeded; until then they keep the local captions.
void TCheckForm::StartCheck()
{
    for (QLabel* mark : marks_) mark->setVisible(false);
    retry_->setEnabled(false);
    TCheckForUpdate check(settings_);
    try {
        check.Connect();
        marks_[0]->setVisible(true);
        // Lets the new mark be painted before the next step blocks, without taking clicks.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        check.Download(updateFile_);
        marks_[1]->setVisible(true);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        check.Disconnect();
        // The fourth mark comes before the third because the connection is given up as soon as the
        // file is saved, and the comparison needs only the file.
        marks_[3]->setVisible(true);
        const std::vector<LinkState> states = check.Compare(updateFile_, localVersions_);
        for (size_t i = 0; i < states.size() && i < links_.size(); ++i) {
            links_[i]->setText(states[i].caption);
            links_[i]->setEnabled(states[i].enabled);
            links_[i]->setLink(states[i].link);
        }
        marks_[2]->setVisible(true);
        QApplication::beep();
    } catch (const UpdateError& e) {
        ShowErrorMessage(e.message());
    }
    retry_->setEnabled(true);
}

void TCheckForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The check starts by itself on the first showing only; later ones rely on the retry button.
    // The zero timer puts it off until the event loop runs again, so that showing the window is
    // not held up by the request.
    if (firstShown_) return;
    firstShown_ = true;
    QTimer::singleShot(0, this, [this] { StartCheck(); });
}

// Both accept() and reject() end here, so the reminder choice is stored however the dialog is
// closed.
void TCheckForm::done(int result)
{
    alert_ = !chkExibir_->isChecked();
    QDialog::done(result);
}

// The system name has two uses: it is the section of the settings file and the key by which the
// form recognises its own product.
void ShowUpdateWindow(TsysControl& control, QWidget* parent)
{
    UpdateSettings settings = UpdateSettings::fromSettingsFile(control.settingsFilePath(), control.systemName);
    const QString version = control.version.isEmpty() ? QString::fromLatin1(fiscal::kVersion) : control.version;
    TCheckForm form(std::move(settings), control.updateReminder, QCoreApplication::applicationDirPath(),
                    control.systemName, version, parent);
    try {
        // Comes before exec(), since showing the form schedules the check that needs the local
        // versions. If one cannot be read, the message is shown and the window does not open.
        form.CreateLink();
    } catch (const UpdateError& e) {
        ShowErrorMessage(e.message());
        return;
    }
    form.exec();
}

}  // namespace fiscal::core
