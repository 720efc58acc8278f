/*
 * Plays clips through Qt Multimedia. Loading reads the whole file once for its length and keeps
 * just the URL and that length; each play builds a fresh player on that URL. An instance leaves
 * the map by finish() when it ended or failed by itself, which may report the clip as done, or by
 * stop(), which reports nothing. A clip must be loaded before it is played and stays known until
 * dispose().
 */
#include "platform/audio/audio_engine.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <map>

namespace {

// Each playing instance is a media player of its own; lengths come from the MP3
// frame headers, so loading needs no sound device.
class QtAudioEngine final : public AudioEngine
{
public:
    QtAudioEngine(QString assetRoot, QObject *parent) : AudioEngine(parent), _root(std::move(assetRoot)) {}
    // The players have no parent, so the map owns them and those still in it are deleted here.
    ~QtAudioEngine() override
    {
        for (auto &[handle, instance] : _instances)
            delete instance.player;
    }

    bool isInitialized() const override { return _initialized; }

    void initialize() override
    {
        // A throw leaves _initialized as it was, so the call can be repeated once a device is
        // there.
        if (QMediaDevices::defaultAudioOutput().isNull())
            throw AudioEngineError("No audio output device.");
        _initialized = true;
    }

    Clip load(const QString &assetPath) override
    {
        const QString path = QDir(_root.isEmpty() ? QCoreApplication::applicationDirPath() : _root).filePath(assetPath);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AudioEngineError("The clip is missing.");
        const std::optional<qint64> length = mp3LengthMs(file.readAll());
        if (!length)
            throw AudioEngineError("The clip cannot be read.");
        // Clips and handles draw on the same counter, which starts at 1, so no number serves as
        // both and 0 is neither.
        const Clip clip = _next++;
        _clips[clip] = {QUrl::fromLocalFile(path), *length};
        return clip;
    }

    qint64 lengthMs(Clip clip) const override
    {
        const auto it = _clips.find(clip);
        if (it == _clips.end())
            throw AudioEngineError("Unknown clip.");
        return it->second.lengthMs;
    }

    Handle play(Clip clip) override
    {
        const auto it = _clips.find(clip);
        if (it == _clips.end())
            throw AudioEngineError("Unknown clip.");
        const Handle handle = _next++;
        auto *player = new QMediaPlayer;
        // The player is the output's parent, so deleting the player frees both.
        auto *output = new QAudioOutput(player);
        player->setAudioOutput(output);
        player->setSource(it->second.url);
        _instances[handle] = {clip, player};
        // The lambdas capture the handle and look it up anew: should an end and an error both
        // arrive, the second finds no entry and does nothing.
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, handle](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                finish(handle);
        });
        QObject::connect(player, &QMediaPlayer::errorOccurred, this, [this, handle] { finish(handle); });
        player->play();
        return handle;
    }

    void pause(Handle handle) override
    {
        // An instance may have ended by itself before the caller knows, so an unknown handle is
        // ignored.
        if (const auto it = _instances.find(handle); it != _instances.end())
            it->second.player->pause();
    }

    void unpause(Handle handle) override
    {
        if (const auto it = _instances.find(handle); it != _instances.end())
            it->second.player->play();
    }

    void stop(Handle handle) override
    {
        const auto it = _instances.find(handle);
        if (it == _instances.end())
            return;
        QMediaPlayer *player = it->second.player;
        _instances.erase(it);
        // Disconnected before stopping, so that a status change caused by stop() cannot reach
        // finish() and be reported as an end.
        player->disconnect(this);
        player->stop();
        player->deleteLater();
    }

    void dispose(Clip clip) override
    {
        // stop() erases from _instances, so the handles are gathered first; erasing inside the
        // range loop would invalidate its iterator.
        std::vector<Handle> handles;
        for (const auto &[handle, instance] : _instances) {
            if (instance.clip == clip)
                handles.push_back(handle);
        }
        for (const Handle handle : handles)
            stop(handle);
        _clips.erase(clip);
    }

private:
    struct LoadedClip
    {
        QUrl url;
        qint64 lengthMs = 0;
    };
    struct Instance
    {
        Clip clip = 0;
        QMediaPlayer *player = nullptr;
    };

    // The instance ended or failed while playing: either way it is over.
    void finish(Handle handle)
    {
        const auto it = _instances.find(handle);
        if (it == _instances.end())
            return;
        const Clip clip = it->second.clip;
        it->second.player->disconnect(this);
        // Deletion is deferred because finish() runs inside a signal of this very player.
        it->second.player->deleteLater();
        _instances.erase(it);
        // With two instances of one clip playing, the first to end returns here and the second
        // emits the signal.
        for (const auto &[other, instance] : _instances) {
            if (instance.clip == clip)
                return;
        }
        emit allInstancesFinished(clip);
    }

    QString _root;
    bool _initialized = false;
    std::map<Clip, LoadedClip> _clips;
    std::map<Handle, Instance> _instances;
    quint64 _next = 1;
};

} // namespace

std::unique_ptr<AudioEngine> makeSystemAudioEngine(const QString &assetRoot, QObject *parent)
{
    return std::make_unique<QtAudioEngine>(assetRoot, parent);
}
