/*
 * Checks the form with which a user disputes a stored analysis result, from its controls down to
 * the rows and files it leaves. The fixture captures one chronograph record into an in-memory
 * database, and the sheets are built over that record and its log. One test drives the controls
 * without sending, another sends and reads the stored JSON back through SQL, and the last renders
 * the sheet to image files in both themes. Sending is asynchronous, so stored results are read
 * only after the done callback has run.
 */
#include "data/app_database.h"
#include "feedback/analysis_log.h"
#include "feedback/ui/disagree_button.h"
#include "feedback/ui/flag_sheet.h"

#include "common/test_support.h"
#include "ui/ui_test_support.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class HostedFlagSheet : public ::testing::Test
{
protected:
    HostedFlagSheet() : db(AppDatabase::openFile(QStringLiteral(":memory:")))
    {
        AnalysisLog::Options options;
        options.database = db.get();
        options.mediaFolder = dir.file(QStringLiteral("flag_media"));
        log = std::make_unique<AnalysisLog>(options);
        MetricMap metrics;
        metrics.insert(QStringLiteral("avg_fps"), 298.4);
        // The result is dereferenced unchecked, so every test here relies on this capture yielding
        // a record.
        record = *log->capture(AnalysisKind::chrono, [&] { return metrics; });
        for (const char *name : {"a.jpg", "b.jpg"}) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::darkYellow);
            image.save(dir.file(QString::fromLatin1(name)));
            photos << dir.file(QString::fromLatin1(name));
        }
    }

    // Returns the stored text unparsed, so comparisons also depend on key order and number format.
    QString flagJson()
    {
        return db->db().scalar(QStringLiteral("SELECT flag_json FROM analysis_log WHERE client_id = ?"), {record.clientId}).toString();
    }

    // Declaration order matters: the log holds a raw pointer to the database and a path inside
    // this folder. Members are destroyed in reverse, so the log goes first.
    TempDataDir dir;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<AnalysisLog> log;
    AnalysisRecord record;
    QStringList photos;
};

TEST_F(HostedFlagSheet, ButtonSwitchAndSendRule)
{
    DisagreeButton none(std::nullopt);
    EXPECT_TRUE(none.isHidden());
    EXPECT_EQ(none.sizeHint().isValid() ? none.maximumSize() : QSize(0, 0), QSize(0, 0));
    DisagreeButton button(record);
    EXPECT_EQ(button.icon()->toolTip(), QStringLiteral("Disagree with this result"));

    // Without photos or a reference field the accessors return null, so callers must check before
    // using them.
    FlagSheet noPhotos(*log, record, {}, {}, std::nullopt);
    EXPECT_EQ(noPhotos.photoSwitch(), nullptr);
    EXPECT_EQ(noPhotos.referenceInput(), nullptr);
    FlagSheet one(*log, record, photos.mid(0, 1), {}, std::nullopt);
    EXPECT_EQ(one.photoSwitch()->text(), QStringLiteral("Include my photo"));
    EXPECT_FALSE(one.photoSwitch()->isChecked());
    FlagSheet two(*log, record, photos, {}, FlagReferenceField{QStringLiteral("reference_fps"), QStringLiteral("Your chronograph's reading (fps)")});
    EXPECT_EQ(two.photoSwitch()->text(), QStringLiteral("Include my photos"));

    QStringList reasons;
    for (QPushButton *chip : two.chips())
        reasons << chip->text();
    EXPECT_EQ(reasons, AnalysisKind(AnalysisKind::chrono).reasons());
    EXPECT_FALSE(two.sendButton()->isEnabled());
    // Blanks alone do not count as a comment.
    two.commentInput()->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(two.sendButton()->isEnabled());
    two.chips().last()->click();
    EXPECT_TRUE(two.sendButton()->isEnabled());
    // The second click takes the reason back, so the reference typed next is the only input that
    // can enable sending.
    two.chips().last()->click();
    EXPECT_FALSE(two.sendButton()->isEnabled());
    two.referenceInput()->setText(QStringLiteral("312.5"));
    EXPECT_TRUE(two.sendButton()->isEnabled());
    // Text set from code is cut to the limit too, not just typed text.
    two.commentInput()->setPlainText(QString(600, QLatin1Char('x')));
    EXPECT_EQ(two.commentInput()->toPlainText().size(), FlagSheet::maxComment);
}

TEST_F(HostedFlagSheet, SendingStoresTheFlagAndReferenceWithoutPhotosWhenSwitchedOff)
{
    FlagSheet sheet(*log, record, photos, {}, FlagReferenceField{QStringLiteral("reference_fps"), QStringLiteral("Chronograph fps")});
    sheet.chips()[1]->click();
    sheet.referenceInput()->setText(QStringLiteral("312.5"));
    // Empty until the callback runs, which tells "not finished" apart from "finished with false".
    std::optional<bool> sent;
    sheet.setOnDone([&](bool s) { sent = s; });
    sheet.send();
    ASSERT_TRUE(waitUntil([&] { return sent.has_value(); }));
    EXPECT_FALSE(*sent);
    const QString json = flagJson();
    // The prefix stops where the time begins, as that differs on each run. The typed "312.5" is
    // stored as a number, and media stays empty although the sheet was given two photos.
    EXPECT_TRUE(json.startsWith(QStringLiteral(R"({"reasons":["Speed reads too low"],"comment":"","media":[],"extra":{"reference_fps":312.5},"flagged_at":")")))
        << json.toStdString();
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("flag_media"))).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    // The reference also joins the captured metrics. No WHERE is needed, as the fixture's record
    // is the only row.
    const QString metrics = db->db().scalar(QStringLiteral("SELECT metrics_json FROM analysis_log")).toString();
    EXPECT_EQ(metrics, QStringLiteral(R"({"avg_fps":298.4,"reference_fps":312.5})"));

    // Switched on, the photos are kept as copies named by position.
    FlagSheet again(*log, record, photos, {}, std::nullopt);
    again.chips()[0]->click();
    again.photoSwitch()->setChecked(true);
    // Without the reset, the wait below would end at once on the first sheet's answer.
    sent.reset();
    again.setOnDone([&](bool s) { sent = s; });
    again.send();
    ASSERT_TRUE(waitUntil([&] { return sent.has_value(); }));
    EXPECT_TRUE(flagJson().contains(record.clientId + QStringLiteral("/1.jpg")));
}

TEST_F(HostedFlagSheet, Screenshots)
{
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        struct Shot
        {
            const char *name;
            QStringList photos;
            std::optional<FlagReferenceField> reference;
        };
        for (const Shot &shot : {Shot{"flag_sheet_reference", photos.mid(0, 1), FlagReferenceField{QStringLiteral("reference_fps"), QStringLiteral("Your chronograph's reading (fps)")}},
                                 Shot{"flag_sheet_two_photos", photos, std::nullopt}}) {
            FlagSheet sheet(*log, record, shot.photos, {}, shot.reference);
            sheet.setAutoFillBackground(true);
            sheet.setPalette(themePalette(dark));
            sheet.chips()[0]->setChecked(true);
            // The width is set first, so the height hint is read from a sheet already 412 wide;
            // the second resize then applies that height plus 40.
            sheet.resize(412, 10);
            sheet.resize(412, sheet.sizeHint().height() + 40);
            sheet.show();
            QCoreApplication::processEvents();
            const QImage image = sheet.grab().toImage();
            EXPECT_TRUE(image.save(testArtifactDir() + QStringLiteral("/%1_%2.png").arg(QString::fromLatin1(shot.name), dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            // The page colour fills the sheet's corner.
            EXPECT_EQ(image.pixelColor(2, 2).lightness() < 128, dark);
        }
    }
}

} // namespace
