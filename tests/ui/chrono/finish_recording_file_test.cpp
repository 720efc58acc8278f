// Without a live stream the chronograph records into a file. That file is the
// program's own, in its work folder, never the "chrono_<ms>.wav" another user of the
// machine can plant as a link in the shared temporary folder, and it goes once it has
// been read, or with the screen.

#include "ui/chrono/chrono_test_support.h"

#include "platform/work_folder.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file (or link) under the work folder's recordings.
QStringList recordings()
{
    QStringList found;
    QDirIterator it(WorkFolder::areaPath(WorkArea::recordings), QDir::Files | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QFileInfo(it.next()).fileName();
    return found;
}

class FinishChronoRecordingFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(victimText);
        file.close();
        rig.shot();
        rig.micOptions.refuseStreams = 2; // no live stream: the recorder writes a file
        rig.neighbours.tempDir.clear();   // where the program puts it by itself
        rig.open();
        // The name the recording would get at this moment, planted by someone else.
        plantedLink = QDir(shared.path()).filePath(QStringLiteral("chrono_%1.wav").arg(rig.time.clock.nowMs()));
        ASSERT_TRUE(QFile::link(victim, plantedLink));
    }
    void TearDown() override { rig.close(); }

    void expectVictimUntouched()
    {
        EXPECT_EQ(contentOf(victim), victimText);
        EXPECT_TRUE(QFileInfo(plantedLink).isSymLink());
    }

    TempDataDir shared; // the system's temporary folder, where anyone may write
    ScopedVariable tmp{"TMPDIR", shared.path().toUtf8()};
    TempDataDir home;
    const QString victim = home.file(QStringLiteral(".profile"));
    const QByteArray victimText = QByteArrayLiteral("export PATH=$HOME/bin:$PATH\n");
    QString plantedLink;
    ChronoRig rig;
};

TEST_F(FinishChronoRecordingFile, TheRecordingIsWrittenInTheProgramsOwnFolderAndGoesOnceRead)
{
    rig.state().start();
    ASSERT_EQ(rig.state().phase(), ChronoPhase::recording);
    EXPECT_FALSE(rig.state().liveMode());
    EXPECT_EQ(recordings(), QStringList{QFileInfo(plantedLink).fileName()}) << "the recorder writes into the work folder";
    for (qint64 t = 0; t < 5000 && rig.state().phase() == ChronoPhase::recording; t += 10)
        rig.time.advance(10);
    ASSERT_TRUE(waitFor([this] { return rig.state().phase() != ChronoPhase::analyzing; }));
    EXPECT_TRUE(rig.state().reading()) << rig.state().error().value_or(QString()).toStdString();
    expectVictimUntouched();
    EXPECT_TRUE(recordings().isEmpty());
}

TEST_F(FinishChronoRecordingFile, ARecordingLeftByClosingTheScreenGoesWithIt)
{
    rig.state().start();
    rig.time.advance(500);
    ASSERT_EQ(rig.state().phase(), ChronoPhase::recording);
    EXPECT_EQ(recordings().size(), 1);
    rig.close();
    EXPECT_TRUE(recordings().isEmpty());
    expectVictimUntouched();
}

} // namespace
