#include "product_database.h"

#include <QFile>
#include <QFileInfo>

namespace fiscal::schema {

namespace {

// Passes everything on and keeps the last question, which names the failed
// statement, for the error's text.
class NamingReporter : public Reporter {
public:
    explicit NamingReporter(Reporter& inner) : inner_(inner) {}
    void status(const QString& text) override { inner_.status(text); }
    void item(const QString& text) override { inner_.item(text); }
    void setWorking(bool visible) override { inner_.setWorking(visible); }
    void progress(int position, int maximum) override { inner_.progress(position, maximum); }
    Answer ask(const QString& question) override
    {
        question_ = question;
        return inner_.ask(question);
    }
    void message(const QString& text) override { inner_.message(text); }

    // The question without its closing "go on?" line.
    QString failure() const
    {
        QString text = question_;
        const int end = text.lastIndexOf(QStringLiteral("\n\n\n"));
        if (end >= 0) text.truncate(end);
        return text;
    }

private:
    Reporter& inner_;
    QString question_;
};

}  // namespace

QString createProductDatabase(const db::Coordinates& where, Reporter& reporter, const std::vector<ScriptItem>& items,
                              const QString& errorFile, bool* created)
{
    if (created) *created = false;
    bool made = false;
    NamingReporter naming(reporter);
    QString running;
    const auto failedWith = [&](const QString& error) {
        if (made) QFile::remove(where.database);
        const QString statement = naming.failure();
        QString text = QStringLiteral("Erro no item ") + running;
        text += statement.isEmpty() ? QStringLiteral(": ") + error : QStringLiteral(". ") + statement;
        return text;
    };
    try {
        if (!QFileInfo::exists(where.database)) {
            db::Connection::createDatabase(where);
            made = true;
        }
        db::Connection connection;
        connection.open(where);
        Updater updater(naming, items, errorFile);
        for (const ScriptItem& item : updater.items()) {
            running = item.source.isEmpty() ? item.name : item.source;
            updater.ExecutaVersao(connection, item, false);
        }
        connection.commitIfActive();
        connection.close();
    } catch (const FatalError& e) {
        return failedWith(e.message());
    } catch (const db::Error& e) {
        if (running.isEmpty()) {
            if (made) QFile::remove(where.database);
            return e.message();
        }
        return failedWith(e.message());
    } catch (const std::exception& e) {
        if (made) QFile::remove(where.database);
        return QString::fromLocal8Bit(e.what());
    }
    if (created) *created = made;
    return {};
}

}  // namespace fiscal::schema
