// A middle click in a multi-line text field pastes the primary selection where it was
// clicked when there is one, and does nothing otherwise (the plain text editor's own
// paste crashes on a selection nobody holds). The selection is read through the
// field's source, so both cases run on any windowing system; the system's own
// selection is read as text, the way that copes with nobody holding it.

#include "data/app_database.h"
#include "features/coaching/ui/coach_chat_screen.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/forms/gear_form.h"
#include "feedback/analysis_log.h"
#include "feedback/ui/flag_sheet.h"
#include "ui/profiles/profiles_test_support.h"
#include "ui/ui_test_support.h"
#include "widgets/expandable_section.h"
#include "widgets/multi_line_field.h"
#include "widgets/required_text_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace {

void middleClick(QPlainTextEdit *edit, QPoint at)
{
    QWidget *viewport = edit->viewport();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::MiddleButton,
                          type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

// Where the end of the first line of `edit` shows.
QPoint endOfFirstLine(QPlainTextEdit *edit)
{
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::EndOfBlock);
    return edit->cursorRect(cursor).center() + QPoint(2, 0);
}

// Each multi-line field of the program: a middle click with nothing selected anywhere
// leaves it as it was; with a selection it pastes it where it was clicked; a field
// that cannot be edited takes nothing.
void expectMiddleClickPastesOrNothing(QPlainTextEdit *edit, const char *where)
{
    SCOPED_TRACE(where);
    auto *field = qobject_cast<MultiLineField *>(edit);
    ASSERT_NE(field, nullptr) << "a multi-line field of its own kind";
    edit->window()->resize(520, 900);
    edit->window()->show();
    QApplication::processEvents();
    edit->setPlainText(QStringLiteral("Nock\nfletch"));

    QString selection;
    field->setSelectionSource([&selection] { return selection; });
    middleClick(edit, endOfFirstLine(edit));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Nock\nfletch"));

    selection = QStringLiteral(" point");
    middleClick(edit, endOfFirstLine(edit));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Nock point\nfletch"));

    edit->setReadOnly(true);
    middleClick(edit, endOfFirstLine(edit));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Nock point\nfletch"));
    edit->setReadOnly(false);
    field->setSelectionSource({});
}

TEST(SoundMiddleClick, EveryMultiLineFieldPastesTheSelectionOrNothing)
{
    ScopedAppTheme theme(false);
    {
        MultiLineField plain;
        expectMiddleClickPastesOrNothing(&plain, "a plain field");
    }
    {
        ChatInput question;
        expectMiddleClickPastesOrNothing(&question, "the coach chat's question");
    }
    {
        const RequiredTextFieldOptions notes{.label = QStringLiteral("Notes"), .maxLines = 3, .minLines = std::nullopt};
        RequiredTextField required(notes);
        expectMiddleClickPastesOrNothing(qobject_cast<QPlainTextEdit *>(required.editor()), "a required multi-line field");
    }
    ProfileServices services;
    ArcherProfile robin;
    robin.name = QStringLiteral("Robin");
    robin = services.archers().save(robin);
    {
        ArcherForm form(services.registry, ArcherFormOptions{});
        if (form.moreSection())
            form.moreSection()->setExpanded(true);
        const auto edits = form.findChildren<QPlainTextEdit *>();
        ASSERT_FALSE(edits.isEmpty());
        for (QPlainTextEdit *edit : edits)
            expectMiddleClickPastesOrNothing(edit, "the archer form");
    }
    {
        GearForm form(services.registry, robin, std::nullopt, std::nullopt);
        expectMiddleClickPastesOrNothing(form.notesEdit(), "the gear form's notes");
    }
    {
        TempDataDir dir;
        std::unique_ptr<AppDatabase> db = AppDatabase::openFile(QStringLiteral(":memory:"));
        AnalysisLog::Options options;
        options.database = db.get();
        options.mediaFolder = dir.file(QStringLiteral("flag_media"));
        AnalysisLog log(options);
        const AnalysisRecord record = *log.capture(AnalysisKind::chrono, [] { return MetricMap{}; });
        FlagSheet sheet(log, record, {}, {}, std::nullopt);
        expectMiddleClickPastesOrNothing(sheet.commentInput(), "the flag sheet's comment");
    }
}

// The system's selection as the fields read it by default: its text where the windowing
// system has one, nothing where it has none.
TEST(SoundMiddleClick, TheSystemSelectionIsReadAsText)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        EXPECT_EQ(MultiLineField::systemSelection(), QString());
        MultiLineField field;
        field.setPlainText(QStringLiteral("Nock"));
        field.resize(300, 120);
        field.show();
        QApplication::processEvents();
        middleClick(&field, endOfFirstLine(&field));
        EXPECT_EQ(field.toPlainText(), QStringLiteral("Nock"));
        return;
    }
    clipboard->clear(QClipboard::Selection);
    EXPECT_EQ(MultiLineField::systemSelection(), QString());
    clipboard->setText(QStringLiteral("point"), QClipboard::Selection);
    ASSERT_TRUE(waitUntil([] { return MultiLineField::systemSelection() == QLatin1String("point"); }));
    clipboard->clear(QClipboard::Selection);
}

} // namespace
