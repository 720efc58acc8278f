#include "data/app_database.h"

#include "support/error_log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <array>

AppDatabase::AppDatabase(std::unique_ptr<SqlConnection> connection) : _db(std::move(connection))
{
    _db->discardChanges();
    _db->setCommitListener([this](const QStringList &tables) { emit tablesChanged(tables); });
}

QString AppDatabase::supportDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppDatabase::defaultPath()
{
    return QDir(supportDirectory()).filePath(QString::fromLatin1(fileName));
}

std::unique_ptr<AppDatabase> AppDatabase::open()
{
    const QString dir = supportDirectory();
    if (dir.isEmpty() || !QDir().mkpath(dir))
        throw SqlException(14 /* SQLITE_CANTOPEN */, QStringLiteral("No application-support folder"));
    return openFile(defaultPath());
}

namespace {

// Runs `step` again while another connection holds a lock SQLite does not wait for
// by itself (changing the journal mode, recovering a WAL), up to the busy timeout.
template<class Step>
auto retryWhileBusy(Step step)
{
    QElapsedTimer waited;
    waited.start();
    for (int pause = 1;; pause = std::min(pause * 2, 50)) {
        try {
            return step();
        } catch (const SqlException &error) {
            if (error.kind() != StoreError::Kind::Busy || waited.elapsed() > SqlConnection::busyTimeoutMs)
                throw;
        }
        QThread::msleep(pause);
    }
}

} // namespace

std::unique_ptr<AppDatabase> AppDatabase::openFile(const QString &path)
{
    auto connection = std::make_unique<SqlConnection>(path);
    SqlConnection &db = *connection;
    // Configure on every open, before anything else.
    db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    const QString journal = retryWhileBusy([&] {
        return db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString().toLower();
    });
    if (journal != QLatin1String("wal") && journal != QLatin1String("memory")) {
        // Some file systems cannot share WAL memory; the file still works with its
        // rollback journal, only readers elsewhere can then hold up a save.
        ErrorLog::record(QStringLiteral("Open database"),
                         QStringLiteral("Journal mode stays \"%1\" instead of WAL").arg(journal));
    }
    db.execute(QStringLiteral("PRAGMA synchronous = FULL"));

    // The version is read inside the exclusive transaction: a second program opening
    // the same new file at once waits here and then finds the schema built.
    const auto build = [&] {
        const int version = db.userVersion();
        // A file from a later program version (version above ours) is used as it is:
        // stamping it down would make that version re-run its own upgrades.
        if (version > schemaVersion)
            return;
        if (version == 0)
            _createSchema(db);
        else if (version < schemaVersion)
            _upgradeSchema(db, version, schemaVersion);
        ensureIndexes(db);
        if (version < schemaVersion)
            db.setUserVersion(schemaVersion);
    };
    retryWhileBusy([&] { db.transaction(build, /*exclusive=*/true); });
    return std::unique_ptr<AppDatabase>(new AppDatabase(std::move(connection)));
}

void AppDatabase::ensureIndexes(SqlConnection &db)
{
    static constexpr const char *parentColumns[][2] = {
        {"round_archers", "round_id"},   {"course_targets", "course_id"}, {"sight_tapes", "bow_id"},
        {"gear", "bow_id"},              {"tuning_sessions", "bow_id"},   {"reminders", "bow_id"},
        {"sight_marks", "bow_id"},       {"chrono_readings", "bow_id"},
    };
    for (const auto &[table, column] : parentColumns) {
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1 (%2)")
                       .arg(QLatin1String(table), QLatin1String(column)));
    }
}

QString AppDatabase::newUuid()
{
    // QRandomGenerator::system() draws from the operating system's secure source.
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    std::array<quint8, 16> bytes{};
    for (int i = 0; i < 16; ++i)
        bytes[i] = quint8(words[i / 4] >> ((i % 4) * 8));
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x40);
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80);

    static constexpr char hex[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += QLatin1Char('-');
        text += QLatin1Char(hex[bytes[i] >> 4]);
        text += QLatin1Char(hex[bytes[i] & 0x0F]);
    }
    return text;
}

std::optional<QString> AppDatabase::getSetting(const QString &key)
{
    const QVariant value = _db->scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void AppDatabase::setSetting(const QString &key, const QString &value)
{
    _db->rawUpdate(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"), {key, value});
}

void AppDatabase::setSettingUtf8(const QString &key, const QByteArray &value)
{
    // Bound as bytes, stored as text: the cast takes them as the database's UTF-8.
    _db->rawUpdate(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, CAST(? AS TEXT))"),
                   {key, value});
}
