// The first run in the running program against the stand-in backend, by clicks:
// road A as a guest from an empty data folder to an account, feedback and the club
// directory; road B through the preview tour to the account gate.

#include "app/app_inputs.h"
#include "app/app_services.h"
#include "app/brand_splash.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "cloud/device_id.h"
#include "common/dev_backend.h"
#include "common/sanitizer_slowdown.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "features/clubs/ui/club_directory_screen.h"
#include "features/clubs/ui/club_editor.h"
#include "features/clubs/ui/club_list_view.h"
#include "features/onboarding/ui/guest_banner.h"
#include "features/onboarding/ui/preview_tour_screen.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/profiles/ui/gates/onboarding_screen.h"
#include "features/support/ui/feedback_screen.h"
#include "platform/memory_secure_storage.h"
#include "platform/url_opener.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_actions.h"
#include "widgets/location_field.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"
#include "widgets/required_text_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Every visible button with `text` in any window; the topmost window's first.
QAbstractButton *findButton(const QString &text)
{
    // The active modal goes in first, so a button on an open sheet wins over one with the same
    // text in the window beneath. It turns up again among the top-level widgets, which does no
    // harm because the first match is returned.
    QList<QWidget *> windows;
    if (QWidget *modal = QApplication::activeModalWidget())
        windows << modal;
    windows << QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        // A button answers to its text, tooltip, accessible name or object name, so icon buttons
        // can be found too: "add-bow" is no visible caption. Disabled buttons are passed over,
        // which makes clickButton wait until the wanted one is enabled.
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if ((button->text() == text || button->toolTip() == text || button->accessibleName() == text
                 || button->objectName() == text)
                && button->isVisible() && button->isEnabled())
                return button;
    }
    return nullptr;
}

// What a missing button's failure lists: the buttons on screen, disabled ones marked.
QString shownButtons()
{
    // Only buttons with a text are listed; findButton could also have matched one by its tooltip
    // or names.
    QStringList texts;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
                if (button->isVisible() && !button->text().isEmpty())
                    texts << button->text() + (button->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return texts.join(QStringLiteral(" | "));
}

// Polls findButton until the button is there and enabled, then clicks it. The assertion leaves
// only this helper, so after a failure the calling test still runs on. If the click opens a sheet
// with an event loop of its own, this call returns only when that sheet closes.
void clickButton(const QString &text)
{
    QAbstractButton *button = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (button = findButton(text)) != nullptr; })) << text.toStdString() << " among "
                                                                                    << shownButtons().toStdString();
    button->click();
    QApplication::processEvents();
}

void typeInto(QWidget *target, const QString &text)
{
    // The events go straight to the target, so typing does not depend on the desktop giving this
    // window the focus. The characters travel as the event's text with key code 0, which suits
    // text entry but not keys such as Enter or Tab.
    target->setFocus();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// Clicks a widget that need not be a button, at a point in its own coordinates; the global
// position is worked out from it. The release reports no buttons held, because the left one has
// just gone up.
void clickAt(QWidget *target, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

void applyTheme(bool dark)
{
    const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
    // Each of these restyles every widget of the program: only what changes is set.
    if (QApplication::style()->name().compare(QStringLiteral("Fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (QApplication::palette() != theme.palette())
        QApplication::setPalette(theme.palette());
    // The style sheet is also how RunningProgram::snap tells which theme is on, so light and dark
    // must keep different sheets.
    if (qApp->styleSheet() != theme.styleSheet())
        qApp->setStyleSheet(theme.styleSheet());
}

// Looks for the first visible T below any top-level window. A window that is itself a T is not
// found, since findChildren covers descendants only. Null means that none is on screen, and the
// tests use that to see a page close.
template<class T>
T *shown()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        for (T *w : window->findChildren<T *>())
            if (w->isVisible())
                return w;
    return nullptr;
}

// Turns the recorded log_funnel_event calls into one line each, the event name followed by
// key=value pairs. QJsonObject iterates its keys in sorted order, so the props {slide: 2, how:
// "sign_in"} of tour_skipped always give "tour_skipped how=sign_in slide=2", whatever order they
// were sent in.
QStringList funnelEvents(DevBackend &backend)
{
    QStringList out;
    for (const QJsonValue &record : backend.records(QStringLiteral("rpc"))) {
        const QJsonObject r = record.toObject();
        // Other remote calls are recorded under "rpc" as well and must not be taken for funnel
        // events.
        if (r.value(QStringLiteral("name")).toString() != QStringLiteral("log_funnel_event"))
            continue;
        const QJsonObject params = r.value(QStringLiteral("params")).toObject();
        QString line = params.value(QStringLiteral("p_event")).toString();
        const QJsonObject props = params.value(QStringLiteral("p_props")).toObject();
        for (auto it = props.begin(); it != props.end(); ++it)
            line += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value().toVariant().toString();
        out << line;
    }
    return out;
}

// The program over a fresh data folder and the stand-in, with `settings` stored first.
struct RunningProgram
{
    explicit RunningProgram(const std::map<QString, QString> &settings)
    {
        // The environment has to be in place before the database is opened and the services start,
        // so that both work with this run's folder and backend.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qputenv("QUIVORA_BACKEND_URL", backend.baseUrl().toString().toUtf8());
        qputenv("QUIVORA_BACKEND_KEY", backend.key().toUtf8());
        {
            // The seed database lives only in this block. It is closed before startServices runs,
            // so the program finds the settings already stored, as if left by an earlier run.
            std::unique_ptr<AppDatabase> seed = AppDatabase::open();
            for (const auto &[key, value] : settings)
                seed->setSetting(key, value);
        }
        auto recording = std::make_unique<RecordingUrlOpener>();
        // The plain pointer is taken before ownership moves to the services; it lets the test read
        // the opened links and is good for as long as the services keep that opener.
        opener = recording.get();
        services.urlOpener = std::move(recording);
        // A device id of its own (the desktop's keyring is not there), so usage events go out.
        services.secureStorage = std::make_unique<MemorySecureStorage>();
        // The id is cached for the whole process, so without the reset this run could go on with
        // the one from an earlier test instead of reading the new storage.
        DeviceId::resetCache();
        startServices(services);
        QuivoraAppInputs inputs = appInputsFromServices(services.registry);
        inputs.splashMs = 0;
        window = std::make_unique<MainWindow>(services.registry, std::move(inputs));
        // This needs the window's app object, so it can only come after the window is built.
        watchHomeInputs(services.registry, *window->app());
        window->resize(1280, 800);
        window->show();
    }
    ~RunningProgram()
    {
        // Sheets can lie on top of each other, so the loop closes the active one and looks again
        // until none is left. A test that stopped at a failed assertion may leave one open.
        while (QWidget *modal = QApplication::activeModalWidget()) {
            modal->close();
            QApplication::processEvents();
        }
        // The window works with the services' registry, so it goes while they are still alive.
        window.reset();
        QApplication::processEvents();
        DeviceId::resetCache();
        qunsetenv("QUIVORA_BACKEND_URL");
        qunsetenv("QUIVORA_BACKEND_KEY");
    }
    // Reads the program's own database. A setting that was never stored comes back empty and so
    // fails a comparison with "0" or "1".
    std::optional<QString> setting(const char *key) { return services.database->getSetting(QString::fromLatin1(key)); }
    // Saves the window (or the open sheet over it) in both themes.
    // The window in the theme that is on, then in the other, which stays on: one
    // restyle of the whole program a step.
    void snap(const QString &step)
    {
        // Starting with the theme that is on makes the first applyTheme call change nothing. If
        // light is on, the pictures are taken light then dark, and the next step begins with dark.
        const bool darkNow = qApp->styleSheet() == AppTheme::dark().styleSheet();
        for (const bool dark : {darkNow, !darkNow}) {
            applyTheme(dark);
            QApplication::processEvents();
            QWidget *target = window.get();
            QPixmap shot = target->grab();
            // A grab of the main window does not include a sheet that is a window of its own, so
            // the sheet is drawn over the picture at the place it has on screen.
            if (auto *modal = QApplication::activeModalWidget(); modal && modal != target) {
                QPainter p(&shot);
                p.drawPixmap(target->mapFromGlobal(modal->mapToGlobal(QPoint(0, 0))), modal->grab());
            }
            shot.save(testArtifactDir() + QStringLiteral("/newcomer_road_%1_%2.png")
                                              .arg(step, dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }

    // Members are destroyed in reverse order, so the data folder and the backend outlast the
    // services and the window that use them.
    TempDataDir data;
    DevBackend backend;
    RecordingUrlOpener *opener = nullptr;
    AppServices services;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST(NewcomerRoad, B_TourThenSignInLeadsToTheAccountGate)
{
    // The setting decides which road the first run takes: "tour" brings up the preview tour here,
    // "guest" the guest form in the other test.
    RunningProgram program(std::map<QString, QString>{{QStringLiteral("preview_tour_arm"), QStringLiteral("tour")}});
    PreviewTourScreen *tour = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tour = shown<PreviewTourScreen>()) != nullptr; }));
    program.snap(QStringLiteral("b_tour"));
    clickButton(QStringLiteral("Next"));
    clickButton(QStringLiteral("Next"));
    // Slides count from 0, so two presses of Next lead from slide 0 to slide 2.
    ASSERT_TRUE(waitUntil([&] { return tour->slide() == 2; }));
    program.snap(QStringLiteral("b_tour_slide2"));
    clickButton(QStringLiteral("Sign in"));
    ASSERT_TRUE(waitUntil([] { return shown<AccountGate>() != nullptr; }));
    EXPECT_EQ(program.setting("preview_tour_done"), QStringLiteral("1"));
    // Events travel as separate requests after the click, so the gate can be on screen before this
    // one has arrived.
    ASSERT_TRUE(waitUntil([&] { return funnelEvents(program.backend).contains(QStringLiteral("tour_skipped how=sign_in slide=2")); }))
        << funnelEvents(program.backend).join(QLatin1Char('\n')).toStdString();
    const QStringList events = funnelEvents(program.backend);
    QStringList tourEvents;
    for (const QString &event : events)
        if (event.startsWith(QStringLiteral("tour_")))
            tourEvents << event;
    // Sent at once over several connections, they may reach the stand-in in another order.
    tourEvents.sort();
    // Sorted as text, "tour_sk" comes before "tour_sl" and that before "tour_st". The whole list
    // is compared, so a slide reported twice fails as surely as one left out.
    EXPECT_EQ(tourEvents, (QStringList{"tour_skipped how=sign_in slide=2", "tour_slide_viewed slide=0",
                                       "tour_slide_viewed slide=1", "tour_slide_viewed slide=2", "tour_started"}));
    program.snap(QStringLiteral("b_account_gate"));
}

namespace {

QLineEdit *lineOf(RequiredTextField *field)
{
    // The result is null when the field's editor is not a single line. The feedback details are
    // therefore typed into editor() directly.
    return qobject_cast<QLineEdit *>(field->editor());
}

// Switches section as a user would, by the rail in a wide window or the bottom bar in a narrow
// one, and returns the page then on top of that section's stack. The cast is unchecked, so every
// destination must be a button.
QWidget *openSection(MainWindow &window, int index)
{
    AppShell *shell = window.app()->shell();
    QWidget *destination = shell->isWide() ? shell->rail()->destination(index) : shell->bottomBar()->destination(index);
    static_cast<QAbstractButton *>(destination)->click();
    QApplication::processEvents();
    return shell->currentStack()->top();
}

// Polls shown() while events run. The result of the wait is dropped, so running out of time shows
// only as a null return, which callers have to check before using the pointer.
template<class T>
T *waitShown()
{
    T *found = nullptr;
    waitUntil([&] { return (found = shown<T>()) != nullptr; });
    return found;
}

// Finds the card by its title label, then climbs the parents to the enclosing row, which takes the
// click. The row is recognised by its class name, so its type need not be known here.
void clickCard(QWidget *root, const QString &title)
{
    for (auto *label : root->findChildren<QLabel *>()) {
        if (label->text() == title && label->isVisible()) {
            QWidget *card = label->parentWidget();
            while (card && !card->inherits("profiles::CardRow"))
                card = card->parentWidget();
            ASSERT_NE(card, nullptr) << title.toStdString();
            // The point is near the left edge at half height: a row 60 high is clicked at (8, 30).
            clickAt(card, QPoint(8, card->height() / 2));
            // Leaving at once matters: the click may replace the page, and the rest of the label
            // list could then point to deleted widgets.
            return;
        }
    }
    FAIL() << "no card " << title.toStdString();
}

} // namespace

TEST(NewcomerRoad, A_GuestToAccountFeedbackAndClubs)
{
    RunningProgram program(std::map<QString, QString>{{QStringLiteral("preview_tour_arm"), QStringLiteral("guest")}});
    MainWindow &window = *program.window;

    // The guest form: "Sign in" beside Save.
    ProfileGate *gate = waitShown<ProfileGate>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->form()->actions()->cancelButton()->text(), QStringLiteral("Sign in"));
    typeInto(lineOf(gate->form()->nameField()), QStringLiteral("Robin"));
    gate->form()->setStyleValue(QStringLiteral("Compound"));
    program.snap(QStringLiteral("a1_guest_form"));
    // The button is reached through the form, not by its text, and no events are run here; the
    // waitShown call that follows does that.
    gate->form()->actions()->saveButton()->click();

    // The walkthrough, once, with the setting already reset.
    WalkthroughScreen *walkthrough = waitShown<WalkthroughScreen>();
    ASSERT_NE(walkthrough, nullptr);
    // The setting is already "0" while the walkthrough is still open, so closing the program
    // halfway would not bring it back.
    EXPECT_EQ(program.setting("walkthrough_pending"), QStringLiteral("0"));
    program.snap(QStringLiteral("a2_walkthrough"));
    // Pages count from 0: six presses lead from page 0 to page 6, where "Do this later" is then
    // pressed.
    for (int i = 0; i < 6; ++i)
        walkthrough->mainButton()->click();
    EXPECT_EQ(walkthrough->page(), 6);
    clickButton(QStringLiteral("Do this later"));
    ASSERT_TRUE(waitUntil([] { return shown<WalkthroughScreen>() == nullptr; }));

    // Home with the banner.
    GuestBanner *banner = waitShown<GuestBanner>();
    ASSERT_NE(banner, nullptr);
    EXPECT_GT(banner->height(), 0);
    program.snap(QStringLiteral("a3_home_banner"));

    // A bow added on Profile raises the question once.
    QWidget *profile = openSection(window, AppShell::Profile);
    clickCard(profile, QStringLiteral("Bows, arrows, tapes & shops"));
    // The bow form's sheet holds the click until it closes: fill it meanwhile.
    QTimer::singleShot(0, [] {
        // Started from the timer, this runs while the click on "add-bow" is still waiting for the
        // sheet. A failed assertion in here ends only the lambda, not the test.
        BowForm *bow = waitShown<BowForm>();
        ASSERT_NE(bow, nullptr);
        typeInto(lineOf(bow->nameField()), QStringLiteral("Hunting rig"));
        typeInto(bow->field(QStringLiteral("Draw weight"))->lineEdit(), QStringLiteral("60"));
        typeInto(bow->field(QStringLiteral("Draw length"))->lineEdit(), QStringLiteral("28.5"));
        // The save button is looked up from the form's window because the actions belong to the
        // sheet around the form. Saving closes the sheet, and that lets the waiting click return.
        bow->window()->findChild<FormActions *>()->saveButton()->click();
    });
    clickButton(QStringLiteral("add-bow")); // the Bows header's "+  Add"
    // The banner's question is the effect of the saved bow; it is awaited because it need not be
    // there when the sheet closes.
    ASSERT_TRUE(waitUntil([&] { return banner->question() != nullptr; }));
    EXPECT_EQ(program.setting("guest_prompted"), QStringLiteral("1"));
    program.snap(QStringLiteral("a4_keep_what_you_made"));
    clickButton(QStringLiteral("Not now"));
    // "Not now" dismisses the question only; the banner has to stay, because the next step opens
    // the account page through it.
    EXPECT_TRUE(banner->isVisible());

    // The banner leads to the account page; signing up closes it and ends guest mode.
    clickAt(banner, QPoint(20, banner->height() / 2));
    ASSERT_NE(waitShown<AccountCard>(), nullptr);
    program.snap(QStringLiteral("a5_account_page"));
    clickButton(QStringLiteral("Create account with email"));
    AccountCard *card = shown<AccountCard>();
    const QString email = QStringLiteral("robin@example.test");
    typeInto(card->emailEdit(), email);
    typeInto(card->passwordEdit(), QStringLiteral("archery-123"));
    clickButton(QStringLiteral("Create account"));
    // The account is not complete yet: the card now waits for the code, and codeEdit is used only
    // from here on.
    ASSERT_TRUE(waitUntil([&] { return card->mode() == AccountCard::Mode::pending; }));
    program.snap(QStringLiteral("a5_code_sent"));
    // The code is read from the backend, as there is no mailbox to open. typeInto sends one
    // character at a time, so the last one submits the form just as it would for a user.
    typeInto(card->codeEdit(), program.backend.lastCode(email)); // the sixth digit sends it
    ASSERT_TRUE(waitUntil([] { return shown<AccountCard>() == nullptr; }));
    // The banner goes in a step of its own after the page closes, so it gets its own wait before
    // guest_mode is read.
    ASSERT_TRUE(waitUntil([&] { return !banner->isVisible(); }));
    EXPECT_EQ(program.setting("guest_mode"), QStringLiteral("0"));
    program.snap(QStringLiteral("a6_signed_up"));

    // Support: a blank form sends nothing; a filled one reaches the stand-in.
    profile = openSection(window, AppShell::Profile);
    clickCard(profile, QStringLiteral("Send feedback"));
    FeedbackScreen *feedback = waitShown<FeedbackScreen>();
    ASSERT_NE(feedback, nullptr);
    clickButton(QStringLiteral("Send"));
    EXPECT_FALSE(feedback->sending());
    EXPECT_EQ(program.backend.records(QStringLiteral("send-feedback")).size(), 0);
    typeInto(lineOf(feedback->subjectField()), QStringLiteral("Love the tape"));
    typeInto(feedback->detailsField()->editor(), QStringLiteral("Printed it today."));
    // The box starts out checked, so one click turns it off and the body must come without
    // "diagnostics".
    feedback->diagnosticsBox()->click();
    clickButton(QStringLiteral("Send"));
    ASSERT_TRUE(waitUntil([&] { return feedback->sent(); }));
    const QJsonArray sentFeedback = program.backend.records(QStringLiteral("send-feedback"));
    ASSERT_EQ(sentFeedback.size(), 1);
    const QJsonObject body = sentFeedback.first().toObject().value(QStringLiteral("body")).toObject();
    // The address typed at sign-up reaches the report without being entered again, which shows
    // that the feedback form sees the new account.
    EXPECT_EQ(body.value(QStringLiteral("contactEmail")).toString(), email);
    EXPECT_FALSE(body.contains(QStringLiteral("diagnostics")));
    program.snap(QStringLiteral("a7_feedback_sent"));
    clickButton(QStringLiteral("Done"));
    ASSERT_TRUE(waitUntil([] { return shown<FeedbackScreen>() == nullptr; }));

    // The directory: add an entry, star it, open it, its website and a new course.
    clickButton(QStringLiteral("Browse"));
    ClubDirectoryScreen *directory = waitShown<ClubDirectoryScreen>();
    ASSERT_NE(directory, nullptr);
    // The search stays inside the directory, since clickButton looks through every window and
    // "Add" is a common label.
    for (QToolButton *button : directory->findChildren<QToolButton *>())
        if (button->toolTip() == QStringLiteral("Add"))
            button->click();
    ClubEditor *editor = waitShown<ClubEditor>();
    ASSERT_NE(editor, nullptr);
    // Pressed while the form is empty: the editor stays open and names what is missing, and no row
    // may be stored, as the later count of 1 confirms.
    clickButton(QStringLiteral("Add to the directory"));
    EXPECT_TRUE(editor->stillNeeded().startsWith(QStringLiteral("Still needed: ")));
    typeInto(editor->nameEdit(), QStringLiteral("oak archers"));
    typeInto(editor->locationField()->editor(), QStringLiteral("12 Oak Rd, Columbus, OH"));
    typeInto(editor->websiteEdit(), QStringLiteral("oakarchers.example"));
    typeInto(editor->phoneEdit(), QStringLiteral("614 555 0100"));
    program.snap(QStringLiteral("a8_club_editor"));
    clickButton(QStringLiteral("Add to the directory"));
    ASSERT_TRUE(waitUntil([] { return shown<ClubEditor>() == nullptr; }));
    const QJsonArray rows = program.backend.rows(QStringLiteral("clubs"));
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    // The name was typed as "oak archers"; the stored row has each word capitalised.
    EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("Oak Archers"));
    EXPECT_FALSE(row.value(QStringLiteral("created_by")).toString().isEmpty());
    EXPECT_EQ(row.value(QStringLiteral("review_status")).toString(), QStringLiteral("pending"));
    // The stored row and the list on screen are separate things: the model has to pick up the new
    // entry before it can be clicked.
    ASSERT_TRUE(waitUntil([&] { return directory->model()->rowCount() == 1; }));
    EXPECT_TRUE(directory->model()->showsReviewChip(0));

    QListView *list = directory->list();
    // The cards are painted by a delegate and have no child widgets to click. The positions are
    // computed from the item's rectangle, and the clicks go to the viewport, where an item view
    // receives its mouse events.
    const QRect rect = list->visualRect(list->model()->index(0, 0));
    clickAt(list->viewport(), ClubCardDelegate::starRect(rect).center());
    EXPECT_EQ(directory->model()->starred(0), true);
    // The star must also be written to the local database, not only shown by the model.
    EXPECT_EQ(program.services.database->db().scalar(QStringLiteral("SELECT COUNT(*) FROM preferred_clubs")).toInt(), 1);
    program.snap(QStringLiteral("a9_directory"));
    // A quarter of the width left of the centre: for a card 800 wide starting at x 0, the centre
    // is 399 and the click lands at 199. There it opens the details instead of touching the star.
    clickAt(list->viewport(), rect.center() - QPoint(rect.width() / 4, 0));
    ASSERT_NE(waitShown<AdaptiveSheet>(), nullptr);
    program.snap(QStringLiteral("a10_club_details"));
    clickButton(QStringLiteral("Website"));
    ASSERT_EQ(program.opener->opened.size(), 1);
    // The website was entered without a scheme, yet the link that is opened must carry https.
    EXPECT_EQ(program.opener->opened.first().scheme(), QStringLiteral("https"));
    clickButton(QStringLiteral("Use for a new course"));
    bool prefilled = false;
    ASSERT_TRUE(waitUntil([&] {
        // The course editor's type is not needed here: any visible line holding the stored club
        // name counts as prefilled. Once found, the flag stays true for the later polls.
        for (QWidget *window : QApplication::topLevelWidgets())
            for (QLineEdit *edit : window->findChildren<QLineEdit *>())
                prefilled = prefilled || (edit->isVisible() && edit->text() == QStringLiteral("Oak Archers"));
        return prefilled;
    }));
    program.snap(QStringLiteral("a11_course_editor"));

    // The funnel heard the guest's steps. Each event is a request of its own, so they
    // may arrive in any order: the check waits for all three.
    const QStringList guestSteps{QStringLiteral("guest_started"), QStringLiteral("guest_prompt_shown"),
                                 QStringLiteral("guest_account_opened")};
    QStringList events;
    EXPECT_TRUE(waitUntil([&] {
        events = funnelEvents(program.backend);
        // Whole lines are compared, so each of these events matches only if it carries no
        // properties; with one, the line would read "guest_started key=value".
        return std::all_of(guestSteps.begin(), guestSteps.end(), [&](const QString &step) { return events.contains(step); });
    })) << "heard: " << events.join(QStringLiteral(", ")).toStdString();
    // Each step is reported once, even though the banner stayed in view through several pages.
    for (const QString &step : guestSteps)
        EXPECT_EQ(events.count(step), 1) << step.toStdString();
}
