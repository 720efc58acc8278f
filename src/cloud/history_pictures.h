#pragma once

#include "data/models/draw_cycle_entry.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AuthService;
class BackendClient;
class FormCheckEntry;
class FormCheckRepository;
class Repository;
class TimerScheduler;

// The pictures of form checks and draw-cycle analyses in the backend's bucket
// "history-pictures", so another device's history shows them: uploads what is not
// yet listed in "_uploaded.txt" four seconds after the last change, downloads a
// missing picture into a cache on demand, removes a deleted entry's pictures.
// Only files inside the application-support folder are ever uploaded or deleted,
// and only well-formed entry uuids make object names.
class HistoryPictures
{
public:
    using FileHandler = std::function<void(std::optional<QString>)>;
    static constexpr int delayMs = 4000;
    static constexpr const char *bucket = "history-pictures";

    struct Options
    {
        // The process-wide client when none.
        BackendClient *client = nullptr;
        // Real timers when none.
        TimerScheduler *timers = nullptr;
        // "history_pictures" in the application-support folder when empty.
        QString folder;
        // The application-support folder when empty.
        QString supportRoot;
    };

    HistoryPictures();
    explicit HistoryPictures(Options options);
    virtual ~HistoryPictures();

    // The local file when it exists, else the cached copy of (name, version), else a
    // fresh download while signed in; none otherwise. Answers on the event loop, and
    // not at all once `caller` is gone.
    virtual void resolve(const std::optional<QString> &localPath, const std::optional<QString> &remoteName, int version,
                         const QObject *caller, FileHandler done);

    QString cacheFolder() const;
    void setCacheFolder(const QString &folder) { _options.folder = folder; }

    // Follows the sign-in state and the form checks; the draw cycles join through
    // `attachDrawCycles` once their store exists.
    void attach(AuthService &auth, FormCheckRepository &forms);
    void attachDrawCycles(Repository *notifier, std::function<QList<DrawCycleEntry>()> all);
    // Lets go of what attach and attachDrawCycles gave, before those stores go.
    void detach();
    QFuture<void> syncPending();
    void deleteForForm(const FormCheckEntry &entry);
    void deleteForDraw(const DrawCycleEntry &entry);

    static QString formName(const QString &uuid);
    static QString drawName(const QString &uuid, int phaseIndex);
    // 0..3 for "Draw start", "Mid-draw", "Anchor", "Release"; −1 otherwise.
    static int phaseIndex(const QString &label);
    static bool isUuid(const QString &text);
    // A name this class makes: "form_<uuid>.jpg" or "draw_<uuid>_<0-3>.jpg".
    static bool isPictureName(const QString &name);
    // The cache file of (name, version).
    QString cacheFile(const QString &name, int version) const;
    // The file exists and its real path lies inside the application-support folder.
    bool ownsFile(const QString &path) const;

    // The process-wide resolver; tests may replace it.
    static HistoryPictures &instance();
    static void setInstance(HistoryPictures *pictures);

private:
    struct Pass;
    void _schedule();
    void _push(std::shared_ptr<Pass> pass);
    BackendClient *client() const;
    std::optional<QString> userId() const;
    QString supportRoot() const;

    Options _options;
    std::unique_ptr<TimerScheduler> _ownTimers;
    std::unique_ptr<QObject> _context;
    QList<QMetaObject::Connection> _attached;
    FormCheckRepository *_forms = nullptr;
    std::function<QList<DrawCycleEntry>()> _draws;
    quint64 _timer = 0;
    bool _busy = false;
};
