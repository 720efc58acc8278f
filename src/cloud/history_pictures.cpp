/*
 * Keeps history pictures in step between this computer and the backend's bucket. A change signal
 * restarts a timer; when it runs out, syncPending gathers the candidate pictures into a Pass and
 * _push uploads them one after another, noting each success in a text file that later passes read.
 * Apart from that, resolve finds or downloads a picture for display, and the delete methods remove
 * local files and remote objects. Uploads, downloads and remote deletions need a signed-in user.
 */
#include "cloud/history_pictures.h"

#include "cloud/auth_service.h"
#include "cloud/backend_client.h"
#include "cloud/future_chain.h"
#include "data/app_database.h"
#include "data/form_check_repository.h"
#include "data/repository.h"
#include "support/timer_scheduler.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTimer>

namespace {

// Not owned: whoever sets it must set null again before the object goes, which brings back the
// built-in instance.
HistoryPictures *replacement = nullptr;

// The position is part of the object name: "Anchor" is 2 and gives "draw_<uuid>_2.jpg". Reordering
// would detach pictures already uploaded, and a fifth label would also need a wider pattern in
// isPictureName.
const QStringList phaseLabels = {QStringLiteral("Draw start"), QStringLiteral("Mid-draw"), QStringLiteral("Anchor"),
                                 QStringLiteral("Release")};

} // namespace

// The state of one upload run, shared by the callbacks that carry it from one picture to the next.
struct HistoryPictures::Pass
{
    // The session the pass began in: it uploads nothing once that is over.
    SessionTicket session;
    QString userId;
    // Lines of the form "<user id>/<name>|<local path>", as read when the pass began.
    QSet<QString> uploaded;
    QList<QPair<QString, QString>> pictures; // (name, local path)
    // Finished when the pass ends, even if some uploads failed.
    std::shared_ptr<QPromise<void>> promise;
};

HistoryPictures::HistoryPictures() : HistoryPictures(Options{}) {}

// This class is no QObject, so `_context` is the receiver of its signal connections; they end when
// it is destroyed.
HistoryPictures::HistoryPictures(Options options) : _options(std::move(options)), _context(std::make_unique<QObject>()) {}

// The scheduled callback captures `this`, so it must not outlive the object. Own timers still
// exist here, as members go after this body.
HistoryPictures::~HistoryPictures()
{
    if (_timer && _options.timers)
        _options.timers->cancel(_timer);
}

QString HistoryPictures::cacheFolder() const
{
    if (!_options.folder.isEmpty())
        return _options.folder;
    return QDir(AppDatabase::supportDirectory()).filePath(QStringLiteral("history_pictures"));
}

QString HistoryPictures::supportRoot() const
{
    return _options.supportRoot.isEmpty() ? AppDatabase::supportDirectory() : _options.supportRoot;
}

BackendClient *HistoryPictures::client() const
{
    return _options.client ? _options.client : BackendClient::instance();
}

// A value also proves that client() is not null; the callers rely on this and use client() without
// a further check.
std::optional<QString> HistoryPictures::userId() const
{
    BackendClient *backend = client();
    if (!backend)
        return std::nullopt;
    const auto user = backend->currentUser();
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

bool HistoryPictures::isUuid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return pattern.match(text).hasMatch();
}

// A name with a slash or ".." never passes, which matters because resolve turns a name from
// outside into a cache file path.
bool HistoryPictures::isPictureName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(form_[0-9a-fA-F]{8}(-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12}|draw_[0-9a-fA-F]{8}(-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12}_[0-3])\\.jpg$"));
    return pattern.match(name).hasMatch();
}

QString HistoryPictures::formName(const QString &uuid)
{
    return QStringLiteral("form_") + uuid + QStringLiteral(".jpg");
}

QString HistoryPictures::drawName(const QString &uuid, int phaseIndex)
{
    return QStringLiteral("draw_") + uuid + QLatin1Char('_') + QString::number(phaseIndex) + QStringLiteral(".jpg");
}

int HistoryPictures::phaseIndex(const QString &label)
{
    return int(phaseLabels.indexOf(label));
}

// "form_X.jpg" in version 7 becomes "form_X_7.jpg", so a newer version misses the old copy and is
// downloaded afresh.
QString HistoryPictures::cacheFile(const QString &name, qint64 version) const
{
    const QString stem = name.endsWith(QStringLiteral(".jpg")) ? name.left(name.size() - 4) : name;
    return QDir(cacheFolder()).filePath(stem + QLatin1Char('_') + QString::number(version) + QStringLiteral(".jpg"));
}

bool HistoryPictures::ownsFile(const QString &path) const
{
    if (path.isEmpty())
        return false;
    // Canonical paths resolve links and "..", and are empty for a missing file. The slash added to
    // the root below keeps "/data/app2/a.jpg" from counting as inside "/data/app".
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(supportRoot()).canonicalFilePath();
    return !real.isEmpty() && !root.isEmpty() && real.startsWith(root + QLatin1Char('/')) && QFileInfo(real).isFile();
}

void HistoryPictures::resolve(const std::optional<QString> &localPath, const std::optional<QString> &remoteName,
                              qint64 version, const QObject *caller, FileHandler done)
{
    QPointer<const QObject> guard(caller);
    const bool hasCaller = caller != nullptr;
    // The zero timer means `done` never runs before resolve has returned. The guard is tested at
    // delivery; `hasCaller` tells a caller that has since been deleted from one that was never
    // given.
    auto answer = [guard, hasCaller, done](std::optional<QString> file) {
        QTimer::singleShot(0, [=] {
            if (!hasCaller || guard)
                done(file);
        });
    };
    if (localPath && !localPath->isEmpty() && QFileInfo(*localPath).isFile())
        return answer(localPath);
    if (!remoteName || !isPictureName(*remoteName))
        return answer(std::nullopt);
    const QString cached = cacheFile(*remoteName, version);
    if (QFileInfo(cached).isFile())
        return answer(cached);
    const auto user = userId();
    if (!user)
        return answer(std::nullopt);
    whenFinished<QByteArray>(client()->download(QString::fromLatin1(bucket), *user + QLatin1Char('/') + *remoteName),
                             [cached, answer](QFuture<QByteArray> bytes) {
                                 if (failureOf(bytes))
                                     return answer(std::nullopt);
                                 QDir().mkpath(QFileInfo(cached).path());
                                 // QSaveFile puts the file in place only on commit, so a broken
                                 // write leaves no partial picture that the cache test above would
                                 // accept next time.
                                 QSaveFile file(cached);
                                 if (!file.open(QIODevice::WriteOnly) || file.write(bytes.result()) < 0 || !file.commit())
                                     return answer(std::nullopt);
                                 answer(cached);
                             });
}

// `forms` is kept as a plain pointer and read in each pass, so it must live until detach. The
// closing _schedule catches up on pictures left from earlier runs.
void HistoryPictures::attach(AuthService &auth, FormCheckRepository &forms)
{
    _forms = &forms;
    _attached << QObject::connect(&auth, &AuthService::changed, _context.get(), [this] { _schedule(); });
    _attached << QObject::connect(&forms, &FormCheckRepository::changed, _context.get(), [this] { _schedule(); });
    _schedule();
}

// Without a notifier, changed draw cycles start no pass themselves, but passes started otherwise
// still read them through `all`.
void HistoryPictures::attachDrawCycles(Repository *notifier, std::function<QList<DrawCycleEntry>()> all)
{
    _draws = std::move(all);
    if (notifier)
        _attached << QObject::connect(notifier, &Repository::changed, _context.get(), [this] { _schedule(); });
    _schedule();
}

// A pass already running goes on: its pictures were collected at the start, so it needs neither
// store.
void HistoryPictures::detach()
{
    for (const QMetaObject::Connection &connection : std::as_const(_attached))
        QObject::disconnect(connection);
    _attached.clear();
    if (_timer && _options.timers)
        _options.timers->cancel(_timer);
    _timer = 0;
    _forms = nullptr;
    _draws = nullptr;
}

// Each call cancels the waiting timer and starts a full delay again: changes at 0, 1 and 3 s lead
// to one pass at 7 s.
void HistoryPictures::_schedule()
{
    if (!_options.timers) {
        _ownTimers = std::make_unique<QtTimerScheduler>();
        _options.timers = _ownTimers.get();
    }
    if (_timer)
        _options.timers->cancel(_timer);
    _timer = _options.timers->schedule(delayMs, [this] {
        // Zero stands for no waiting timer, so a later _schedule won't try to cancel this one.
        _timer = 0;
        (void)syncPending();
    });
}

// Without a user, before attach or while another pass runs, it starts nothing and returns a
// finished future, not that of the running pass.
QFuture<void> HistoryPictures::syncPending()
{
    const auto user = userId();
    if (!user || _busy || !_forms)
        return readyFuture();
    _busy = true;
    auto pass = std::make_shared<Pass>();
    pass->session = client()->sessionTicket();
    pass->userId = *user;
    pass->promise = startedPromise<void>();
    QFile list(QDir(cacheFolder()).filePath(QStringLiteral("_uploaded.txt")));
    if (list.open(QIODevice::ReadOnly))
        for (const QByteArray &line : list.readAll().split('\n'))
            if (!line.isEmpty())
                pass->uploaded.insert(QString::fromUtf8(line));
    // Entries without a picture get an empty path here, which _push skips.
    for (const FormCheckEntry &entry : _forms->all())
        if (entry.uuid && isUuid(*entry.uuid))
            pass->pictures.append({formName(*entry.uuid), entry.thumbnailPath.value_or(QString())});
    if (_draws)
        for (const DrawCycleEntry &entry : _draws())
            if (entry.uuid && isUuid(*entry.uuid))
                for (const DrawPhaseResult &phase : entry.phases)
                    if (phaseIndex(phase.phase) >= 0)
                        pass->pictures.append({drawName(*entry.uuid, phaseIndex(phase.phase)), phase.imagePath.value_or(QString())});
    QFuture<void> result = pass->promise->future();
    _push(pass);
    return result;
}

// Skips what needs no upload, starts at most one upload and returns; its completion calls _push
// again, after a failure too. `_busy` therefore stays set until the queue is empty or the session
// is over, and pictures still queued then are dropped.
void HistoryPictures::_push(std::shared_ptr<Pass> pass)
{
    while (!pass->pictures.isEmpty() && pass->session.holds()) {
        const auto [name, path] = pass->pictures.takeFirst();
        // The line includes the user and the path, so the same name is sent again when its local
        // file has moved or another account signs in.
        const QString line = pass->userId + QLatin1Char('/') + name + QLatin1Char('|') + path;
        if (path.isEmpty() || pass->uploaded.contains(line) || !ownsFile(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "History picture upload failed (" + name + "): " + file.errorString();
            continue;
        }
        const QString folder = cacheFolder();
        whenFinished(_context.get(), client()->upload(QString::fromLatin1(bucket), pass->userId + QLatin1Char('/') + name, file.readAll()),
                           [this, pass, name, line, folder](QFuture<void> done) {
                               if (std::exception_ptr failure = failureOf(done)) {
                                   qWarning().noquote() << "History picture upload failed (" + name + "): " + errorTextOf(failure);
                               } else {
                                   // Written only after success, so a failed picture is missing
                                   // from the list and a later pass tries it again.
                                   QDir().mkpath(folder);
                                   QFile list(QDir(folder).filePath(QStringLiteral("_uploaded.txt")));
                                   if (list.open(QIODevice::Append))
                                       list.write((line + QLatin1Char('\n')).toUtf8());
                               }
                               _push(pass);
                           });
        return;
    }
    _busy = false;
    pass->promise->finish();
}

// The local file goes even when signed out; the remote object only with a user and a valid uuid.
// Nobody waits for the remote removal.
void HistoryPictures::deleteForForm(const FormCheckEntry &entry)
{
    if (entry.thumbnailPath && ownsFile(*entry.thumbnailPath))
        QFile::remove(*entry.thumbnailPath);
    const auto user = userId();
    if (user && entry.uuid && isUuid(*entry.uuid))
        (void)client()->removeObjects(QString::fromLatin1(bucket), {*user + QLatin1Char('/') + formName(*entry.uuid)});
}

void HistoryPictures::deleteForDraw(const DrawCycleEntry &entry)
{
    QStringList names;
    for (const DrawPhaseResult &phase : entry.phases) {
        if (phase.imagePath && ownsFile(*phase.imagePath))
            QFile::remove(*phase.imagePath);
        // The name is added even if this computer has no file for the phase, and one request then
        // removes them all.
        if (entry.uuid && isUuid(*entry.uuid) && phaseIndex(phase.phase) >= 0)
            names << drawName(*entry.uuid, phaseIndex(phase.phase));
    }
    const auto user = userId();
    if (!user || names.isEmpty())
        return;
    for (QString &name : names)
        name = *user + QLatin1Char('/') + name;
    (void)client()->removeObjects(QString::fromLatin1(bucket), names);
}

HistoryPictures &HistoryPictures::instance()
{
    static HistoryPictures pictures;
    return replacement ? *replacement : pictures;
}

void HistoryPictures::setInstance(HistoryPictures *pictures)
{
    replacement = pictures;
}
