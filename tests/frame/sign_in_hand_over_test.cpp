// A keyring that comes back takes over what the sign-in file kept while it was away,
// whole or not at all, and nothing written to the keyring comes back older later.
// Each case is a row of program starts over one in-memory keyring and one file.

#include "common/test_support.h"
#include "platform/keyring_with_file_fallback.h"
#include "platform/memory_secure_storage.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The keyring as one start finds it.
enum class Keyring {
    works,
    absent,              // no keyring on the system this time
    refusesWrites,       // reads, but denies every write
    refusesSecondWrite,  // takes one write, then denies the next
};

// The in-memory keyring, holding its entries across starts, as one start finds it.
class KeyringThisStart final : public SecureStorage
{
public:
    KeyringThisStart(MemorySecureStorage &kept, Keyring behaviour) : _kept(kept), _behaviour(behaviour)
    {
        _kept.makeUnavailable(behaviour == Keyring::absent);
    }
    std::optional<QString> read(const QString &key) override { return _kept.read(key); }
    void write(const QString &key, const QString &value) override
    {
        ++_writes;
        if (_behaviour == Keyring::refusesWrites || (_behaviour == Keyring::refusesSecondWrite && _writes == 2))
            throw SecureStorageError("the keyring denied the write");
        _kept.write(key, value);
    }
    void remove(const QString &key) override { _kept.remove(key); }
    void takeWrites() { _behaviour = Keyring::works; }

private:
    MemorySecureStorage &_kept;
    Keyring _behaviour;
    int _writes = 0;
};

struct Step
{
    enum Kind { read, write, remove, keyringTakesWrites } kind;
    const char *key = nullptr;
    const char *value = nullptr; // written, or what a read must give (none when null)
};

struct Start
{
    Keyring keyring;
    std::vector<Step> steps;
    bool keptInFile = false; // where the run keeps what it writes, after its steps
};

struct HandOverCase
{
    const char *name;
    std::vector<Start> starts;
    QHash<QString, QString> keyringAtEnd;
};

// Printed by name in a failure.
void PrintTo(const HandOverCase &c, std::ostream *out)
{
    *out << c.name;
}

// An entry as a failure shows it.
std::string shown(const std::optional<QString> &value)
{
    return value ? value->toStdString() : std::string("(none)");
}

std::string shown(const QHash<QString, QString> &entries)
{
    QStringList pairs;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    pairs.sort();
    return pairs.join(QLatin1Char(' ')).toStdString();
}

Step reads(const char *key, const char *value) { return {Step::read, key, value}; }
Step writes(const char *key, const char *value) { return {Step::write, key, value}; }
Step removes(const char *key) { return {Step::remove, key}; }

class FinishSignInHandOver : public ::testing::TestWithParam<HandOverCase>
{
};

TEST_P(FinishSignInHandOver, TheNewestSessionIsReadAtEveryStart)
{
    const HandOverCase &c = GetParam();
    TempDataDir dir;
    const QString file = dir.file(QStringLiteral("config/sign-in.json"));
    MemorySecureStorage kept;
    for (std::size_t n = 0; n < c.starts.size(); ++n) {
        const Start &start = c.starts[n];
        SCOPED_TRACE(QStringLiteral("start %1").arg(n + 1).toStdString());
        KeyringThisStart keyring(kept, start.keyring);
        KeyringWithFileFallback storage(keyring, file);
        for (const Step &step : start.steps) {
            const QString key = QString::fromLatin1(step.key);
            const std::optional<QString> value =
                step.value ? std::optional<QString>(QString::fromLatin1(step.value)) : std::nullopt;
            switch (step.kind) {
            case Step::read:
                EXPECT_EQ(shown(storage.read(key)), shown(value)) << step.key;
                break;
            case Step::write:
                EXPECT_NO_THROW(storage.write(key, *value)) << step.key;
                break;
            case Step::remove:
                EXPECT_NO_THROW(storage.remove(key)) << step.key;
                break;
            case Step::keyringTakesWrites:
                keyring.takeWrites();
                break;
            }
        }
        EXPECT_EQ(storage.keptInFile(), start.keptInFile);
    }
    EXPECT_EQ(shown(kept.entries()), shown(c.keyringAtEnd));
    EXPECT_FALSE(QFileInfo::exists(file)) << "the last start's keyring took the file over";
}

INSTANTIATE_TEST_SUITE_P(
    Finish, FinishSignInHandOver,
    ::testing::Values(
        // The keyring reads but refuses the hand-over's write: the file keeps serving the
        // run, the refresh lands there, and the next start hands the newest over.
        HandOverCase{"RefusedHandOverKeepsTheRefresh",
                     {{Keyring::works, {writes("session", "token-1")}},
                      {Keyring::absent, {writes("session", "token-2")}, true},
                      {Keyring::refusesWrites, {reads("session", "token-2"), writes("session", "token-3")}, true},
                      {Keyring::works, {reads("session", "token-3")}}},
                     {{"session", "token-3"}}},
        // The same, with a keyring that takes writes again after refusing the hand-over.
        HandOverCase{"RefusedHandOverThenAWorkingKeyring",
                     {{Keyring::works, {writes("session", "token-1")}},
                      {Keyring::absent, {writes("session", "token-2")}, true},
                      {Keyring::refusesWrites,
                       {reads("session", "token-2"), {Step::keyringTakesWrites}, writes("session", "token-3")},
                       true},
                      {Keyring::works, {reads("session", "token-3")}}},
                     {{"session", "token-3"}}},
        // Half of the hand-over went before a refusal; a sign-out in that run is not
        // undone by the half in the keyring or by the file.
        HandOverCase{"HalfAHandOverNeverComesBack",
                     {{Keyring::works, {writes("device", "id-1"), writes("session", "token-1")}},
                      {Keyring::absent, {writes("device", "id-2"), writes("session", "token-2")}, true},
                      {Keyring::refusesSecondWrite,
                       {reads("session", "token-2"), reads("device", "id-2"), removes("session"), removes("device")},
                       true},
                      {Keyring::works, {reads("session", nullptr), reads("device", nullptr)}}},
                     {}},
        // A keyring that takes everything: the file goes at once.
        HandOverCase{"AWholeHandOver",
                     {{Keyring::works, {writes("session", "token-1")}},
                      {Keyring::absent, {writes("session", "token-2")}, true},
                      {Keyring::works, {reads("session", "token-2")}},
                      {Keyring::works, {reads("session", "token-2")}}},
                     {{"session", "token-2"}}},
        // The run's first request is a write: the file's older copy does not overwrite it.
        HandOverCase{"AWriteBeforeAnyReadStays",
                     {{Keyring::absent, {writes("session", "token-2")}, true},
                      {Keyring::works, {writes("session", "token-3"), reads("session", "token-3")}},
                      {Keyring::works, {reads("session", "token-3")}}},
                     {{"session", "token-3"}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
