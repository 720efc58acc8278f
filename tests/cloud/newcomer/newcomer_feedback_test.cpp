// The feedback form against the stand-in's "send-feedback" function.

#include "cloud/newcomer/newcomer_world.h"
#include "features/support/ui/feedback_screen.h"
#include "support/error_log.h"
#include "widgets/required_text_field.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

void fill(FeedbackScreen &form, const QString &subject, const QString &details)
{
    // Both fields are overwritten, so a second call replaces what an earlier attempt left in them.
    form.subjectField()->setText(subject);
    form.detailsField()->setText(details);
}

QJsonArray sent(DevBackend &backend)
{
    // The records belong to the backend of one test's world, so a count of 1 means that test alone
    // sent one report.
    return backend.records(QStringLiteral("send-feedback"));
}

void snap(QWidget &widget, const QString &name)
{
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        // The new style has to reach the widget before the grab, or the picture could still show
        // the previous theme.
        QApplication::processEvents();
        widget.grab().save(testArtifactDir() + QStringLiteral("/newcomer_feedback_") + name
                           + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    }
    // The loop ends on dark; the theme belongs to the whole application, so light is put back for
    // whatever runs next.
    applyTheme(false);
}

} // namespace

TEST(NewcomerFeedback, SendsTrimmedFieldsAndThanks)
{
    NewcomerWorld world;
    FeedbackScreen form(world.registry());
    form.resize(720, 800);
    form.show();
    EXPECT_EQ(form.replyLine(), QStringLiteral("Replies go to newcomer@example.test."));

    // A subject of blanks only: nothing goes out.
    fill(form, QStringLiteral("   "), QStringLiteral("Details"));
    form.sendButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(form.subjectField()->error());
    // A refused press never enters the sending state, so there is no reply to wait for and the
    // checks can follow at once.
    EXPECT_FALSE(form.sending());
    EXPECT_EQ(sent(world.backend).size(), 0);

    fill(form, QStringLiteral("  Sight tape prints small  "), QStringLiteral("\n  The 60 yd mark is cut off.  \n"));
    form.setCategory(FeedbackCategory::question);
    // With the box off the body must lack the "diagnostics" key altogether; the next test leaves
    // the box alone and expects the key.
    form.diagnosticsBox()->setChecked(false);
    form.sendButton()->click();
    // Checked before any event is processed: the form has to be sending by the time click()
    // returns.
    EXPECT_TRUE(form.sending());
    // At work it keeps its place and the keys; a press then sends nothing more.
    EXPECT_TRUE(form.sendButton()->isEnabled());
    EXPECT_EQ(form.sendButton()->accessibleName(), QStringLiteral("Working"));
    form.sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form.sent(); }));
    const QJsonArray records = sent(world.backend);
    // Two presses were made with a valid form, so exactly one record shows that the second was
    // ignored.
    ASSERT_EQ(records.size(), 1);
    const QJsonObject body = records.first().toObject().value(QStringLiteral("body")).toObject();
    // Blanks go from both ends only: "  Sight tape prints small  " arrives with its inner spaces
    // kept.
    EXPECT_EQ(body.value(QStringLiteral("subject")).toString(), QStringLiteral("Sight tape prints small"));
    EXPECT_EQ(body.value(QStringLiteral("details")).toString(), QStringLiteral("The 60 yd mark is cut off."));
    EXPECT_EQ(body.value(QStringLiteral("category")).toString(), QStringLiteral("Question"));
    EXPECT_EQ(body.value(QStringLiteral("contactEmail")).toString(), world.email);
    EXPECT_FALSE(body.contains(QStringLiteral("diagnostics")));
    EXPECT_EQ(form.thanksText(), QStringLiteral("Thanks -- Orvendal support has it, and will reply to "
                                                "newcomer@example.test if a reply is needed."));
    EXPECT_TRUE(form.doneButton()->isVisible());
    snap(form, QStringLiteral("sent"));
}

TEST(NewcomerFeedback, FailureThenSuccessAndSignedOut)
{
    NewcomerWorld world(false);
    // The log is shared by the whole process, so it is emptied first; otherwise an older entry
    // could satisfy the check further down.
    ErrorLog::instance().clear();
    FeedbackScreen form(world.registry());
    form.resize(720, 800);
    form.show();
    EXPECT_EQ(form.replyLine(), QStringLiteral("Sign in on the Profile tab if you'd like a reply by e-mail."));
    fill(form, QStringLiteral("Hello"), QStringLiteral("A question."));
    // Only the next request to this path gets the 500, which lets the same form succeed on its
    // second press.
    world.backend.failNext(QStringLiteral("/functions/v1/send-feedback"), 1, 500);
    form.sendButton()->click();
    // Waiting for sent() would run into the time limit here, since a failed attempt ends sending
    // without ever setting it.
    ASSERT_TRUE(waitUntil([&] { return !form.sending(); }));
    EXPECT_EQ(form.error(), QString::fromLatin1(FeedbackScreen::failedText));
    EXPECT_FALSE(form.sent());
    EXPECT_TRUE(ErrorLog::instance().snapshot().contains(QStringLiteral("Send feedback: Server declined the report (500).")));
    // The typed text survives the failure, so the retry below needs no refill.
    EXPECT_EQ(form.subjectField()->text(), QStringLiteral("Hello"));
    snap(form, QStringLiteral("failed"));

    // The next attempt clears the error as it starts, then thanks.
    form.sendButton()->click();
    EXPECT_FALSE(form.error());
    ASSERT_TRUE(waitUntil([&] { return form.sent(); }));
    const QJsonObject body = sent(world.backend).last().toObject().value(QStringLiteral("body")).toObject();
    // A missing key also reads as an empty string, so this accepts either no address or an empty
    // one.
    EXPECT_EQ(body.value(QStringLiteral("contactEmail")).toString(), QString());
    EXPECT_TRUE(body.contains(QStringLiteral("diagnostics")));
    EXPECT_EQ(form.thanksText(), QStringLiteral("Thanks -- Orvendal support has it."));
}

TEST(NewcomerFeedback, ClosedWhileSendingShowsNothing)
{
    NewcomerWorld world;
    ErrorLog::instance().clear();
    auto form = std::make_unique<FeedbackScreen>(world.registry());
    form->show();
    fill(*form, QStringLiteral("Hello"), QStringLiteral("Body"));
    world.backend.failNext(QStringLiteral("/functions/v1/send-feedback"), 1, 500);
    form->sendButton()->click();
    // No events run between the click and this line, so the form is destroyed before its reply can
    // be handled. The services live in the world and outlast it.
    form.reset();
    // The failure must still be logged with the form gone, which also keeps the test running until
    // the reply has come in.
    ASSERT_TRUE(waitUntil([] { return ErrorLog::instance().snapshot().contains(QStringLiteral("Send feedback")); }));
}
