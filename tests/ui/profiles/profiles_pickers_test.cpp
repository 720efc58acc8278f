// The catalog sheets, "Add your own", the purchase section and the forms' catalog fills,
// the account card's other actions and the About card's buttons.

#include "data/catalog/catalog_data.h"
#include "features/onboarding/preview_tour.h"
#include "features/profiles/catalog_choices.h"
#include "features/profiles/ui/account/account_card.h"
#include "features/profiles/ui/forms/arrow_form.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/profiles/ui/forms/gear_form.h"
#include "features/profiles/ui/forms/purchase_section.h"
#include "features/profiles/ui/pickers/catalog_pickers.h"
#include "features/profiles/ui/pickers/catalog_sheet.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "ui/profiles/profiles_test_support.h"
#include "widgets/form_actions.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace profiles;

namespace {

// Leaves all measurements unset, so a test adds just those whose wording it checks.
CatalogBow bow(const char *brand, const char *model, int year, bool verified = true)
{
    CatalogBow entry;
    entry.brand = QString::fromUtf8(brand);
    entry.model = QString::fromUtf8(model);
    entry.year = year;
    entry.verified = verified;
    return entry;
}

// The weight is in grains. Parts are verified and have no link unless a test says otherwise.
CatalogComponent component(const char *brand, const char *model, const char *category, double grains,
                           bool verified = true, const char *url = "")
{
    CatalogComponent entry;
    entry.brand = QString::fromUtf8(brand);
    entry.model = QString::fromUtf8(model);
    entry.category = QString::fromUtf8(category);
    entry.grains = grains;
    entry.verified = verified;
    entry.url = QString::fromUtf8(url);
    return entry;
}

// Joins brand, model and year into one text per bow, so a single comparison covers both which bows
// were kept and their order.
QStringList titles(const QList<CatalogBow> &bows)
{
    QStringList out;
    for (const CatalogBow &b : bows)
        out << b.brand + QLatin1Char(' ') + b.model + QLatin1Char(' ') + QString::number(b.year);
    return out;
}

// Reads the rows the sheet currently offers, after its brand chip and search text have been
// applied.
QStringList rowTitles(const CatalogSheet &sheet)
{
    QStringList out;
    for (const SearchEntry &entry : sheet.rows())
        out << entry.title;
    return out;
}

// Saves one picture per theme from the same widget and leaves that widget visible. The theme is
// set back to light at the end, because it applies to the whole program and later tests would
// otherwise start dark.
void shoot(const QString &name, QWidget &widget, QSize size)
{
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        widget.resize(size);
        widget.show();
        QApplication::processEvents();
        widget.grab().save(testArtifactDir() + QStringLiteral("/profiles_") + name
                           + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    }
    applyTheme(false);
}

// Events are processed first so that a dialog just asked for has appeared. Only visible ones
// count, so a dialog that was answered but not yet deleted is not returned in place of a new one
// with the same name.
QDialog *openDialog(const QString &name)
{
    QApplication::processEvents();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    return nullptr;
}

} // namespace

// Checks the sorting and wording functions on their own first, and then the sheet that is built on
// them.
TEST(ProfilesPickers, BowSheetSortsFiltersAndWordsItsRows)
{
    CatalogData catalog;
    // Positions in this list matter below: 0 is Lift, 1 is Ventum, 2 is Phase4 and 5 is Bare. Two
    // spellings of Hoyt are included to show where case counts.
    catalog.bows = {bow("Mathews", "Lift", 2023), bow("Hoyt", "Ventum", 2023), bow("Mathews", "Phase4", 2024),
                    bow("Mathews", "Atlas", 2024), bow("hoyt", "Lowercase", 2020), bow("Elite", "Bare", 2021, false)};
    catalog.bows[0].ataIn = 31;
    catalog.bows[0].braceIn = 6.125;
    catalog.bows[0].speedFps = 340.4;
    catalog.bows[0].target = true;
    catalog.bows[2].ataIn = 29;
    catalog.bows[2].verified = false;

    // Brand exact order (upper case first), newest first, then model.
    EXPECT_EQ(titles(filterCatalogBows(catalog.bows, QStringLiteral("   "), std::nullopt)),
              (QStringList{"Elite Bare 2021", "Hoyt Ventum 2023", "Mathews Atlas 2024", "Mathews Phase4 2024",
                           "Mathews Lift 2023", "hoyt Lowercase 2020"}));
    struct Case
    {
        const char *query;
        std::optional<QString> brand;
        QStringList expected;
    };
    // The search ignores case and covers brand, model and year together, so "LIFT 2023" finds one
    // bow. The brand filter is exact and narrows the search further: "2023" with Hoyt leaves out
    // the Mathews Lift of that year.
    const Case cases[] = {
        {"2024", std::nullopt, {"Mathews Atlas 2024", "Mathews Phase4 2024"}},
        {"LIFT 2023", std::nullopt, {"Mathews Lift 2023"}},
        {"2023", QStringLiteral("Hoyt"), {"Hoyt Ventum 2023"}},
        {"hoyt", std::nullopt, {"Hoyt Ventum 2023", "hoyt Lowercase 2020"}},
        {"zzz", std::nullopt, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(titles(filterCatalogBows(catalog.bows, QString::fromUtf8(c.query), c.brand)), c.expected) << c.query;

    EXPECT_EQ(catalogBowTitle(catalog.bows[0]), QStringLiteral("Lift  ·  2023"));
    // Each measurement has its own rounding: 31 becomes 31.0, 6.125 keeps its three decimals and
    // 340.4 becomes 340.
    EXPECT_EQ(catalogBowSubtitle(catalog.bows[0]),
              QStringLiteral("31.0 in axle to axle · 6.125 in brace height · 340 fps · target"));
    // An unverified bow with some figures shows those and adds a note. With no figures at all, the
    // wording of the next two checks depends on whether the entry is verified.
    EXPECT_EQ(catalogBowSubtitle(catalog.bows[2]), QStringLiteral("29.0 in axle to axle · some specs not confirmed"));
    EXPECT_EQ(catalogBowSubtitle(catalog.bows[5]), QStringLiteral("specs not published or not confirmed"));
    EXPECT_EQ(catalogBowSubtitle(catalog.bows[1]), QStringLiteral("specs not published"));
    catalog.bows[0].massWeightOz = 4.5;
    const GearDetails details = catalogBowDetails(catalog.bows[0], catalog);
    EXPECT_EQ(details.title, QStringLiteral("Mathews Lift"));
    // 4.5 oz x 28.3495 is 127.6, shown as 128 g. value(3) returns an empty pair if there are fewer
    // than four rows, so a missing row fails the check instead of stopping the program.
    EXPECT_EQ(details.specs.value(3), (QPair<QString, QString>{"Mass weight", "4.5 oz / 128 g"}));

    // The sheet: chips in catalog order, a chip tapped twice returns to all brands.
    std::optional<int> picked;
    CatalogSheet sheet(bowSheetSetup(catalog, [&](int index) { picked = index; }));
    // Hoyt and hoyt are separate chips because the brand filter is exact. The headings below are
    // in capitals, so the two groups look alike there and are told apart by their place.
    EXPECT_EQ(sheet.chipLabels(), (QStringList{"All", "Mathews", "Hoyt", "hoyt", "Elite"}));
    EXPECT_EQ(sheet.headings(), (QStringList{"ELITE", "HOYT", "MATHEWS", "HOYT"}));
    sheet.tapChip(QStringLiteral("Mathews"));
    EXPECT_EQ(rowTitles(sheet), (QStringList{"Atlas  ·  2024", "Phase4  ·  2024", "Lift  ·  2023"}));
    // The search applies on top of the chosen chip, which leaves only Lift of the three Mathews
    // bows.
    sheet.setQuery(QStringLiteral("2023"));
    EXPECT_EQ(rowTitles(sheet), QStringList{"Lift  ·  2023"});
    // The second tap clears the brand but not the search text, so the rows are the 2023 bows of
    // all brands.
    sheet.tapChip(QStringLiteral("Mathews"));
    EXPECT_EQ(sheet.selectedBrand(), std::nullopt);
    EXPECT_EQ(rowTitles(sheet), (QStringList{"Ventum  ·  2023", "Lift  ·  2023"}));
    // Row 1 of the filtered list is Lift, and the callback receives 0, its position in
    // catalog.bows. A caller can therefore use the number on the catalog directly, however the
    // sheet was filtered.
    sheet.pickRow(1);
    EXPECT_EQ(picked, 0);
    sheet.setQuery(QString());
    // Clearing the search brings back all rows, so rows 0 and 1 are Elite Bare and Hoyt Ventum.
    // Only the unverified one carries the mark.
    EXPECT_NE(sheet.rowWidget(0)->findChild<QLabel *>(QStringLiteral("unverifiedMark")), nullptr); // Elite Bare
    EXPECT_EQ(sheet.rowWidget(1)->findChild<QLabel *>(QStringLiteral("unverifiedMark")), nullptr);
    shoot(QStringLiteral("catalog_bow_sheet"), sheet, {480, 640});
}

TEST(ProfilesPickers, ComponentsWithCustomOnesAndAddYourOwn)
{
    ProfileServices services;
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    // The saved record is kept because its id ties the custom component to this archer.
    archer = services.archers().save(archer);
    CustomComponent own;
    own.archerId = *archer.id;
    own.category = QStringLiteral("broadhead");
    own.brand = QStringLiteral("Home");
    own.model = QStringLiteral("Made");
    own.grains = 125;
    own = services.archers().saveCustomComponent(own);

    CatalogData catalog;
    catalog.components = {component("Easton", "Field", "field point", 100), component("Easton", "HIT", "insert", 8.5),
                          component("Iron Will", "Solid", "broadhead", 125, false, "https://example.com/iw"),
                          component("Bohning", "Nock", "nock", 8)};
    // Keeps the catalog parts of the two wanted categories and puts the archer's own parts after
    // them. The insert and the nock drop out, which leaves Field, Solid and Made.
    const QList<CatalogComponent> points = componentChoices(
        catalog, services.archers().customComponentsFor(*archer.id), {QStringLiteral("field point"), QStringLiteral("broadhead")});
    ASSERT_EQ(points.size(), 3);
    // The prefix and the database id tell a custom part from a catalog one wherever only the id is
    // stored.
    EXPECT_EQ(points.last().id(), QStringLiteral("custom_") + QString::number(*own.id));
    // An archer's own part counts as verified, so it is not presented as an unconfirmed catalog
    // entry.
    EXPECT_TRUE(points.last().verified);
    // The weight is written without needless decimals: 100 stays whole and 8.5 keeps its half.
    EXPECT_EQ(componentTitle(catalog.components[0]), QStringLiteral("Field · 100 gr"));
    EXPECT_EQ(componentTitle(catalog.components[1]), QStringLiteral("HIT · 8.5 gr"));

    // The generic sheet: sorted brand chips, an info button with a link.
    CatalogSheet::Setup setup;
    setup.title = QStringLiteral("Point / broadhead");
    setup.hint = QStringLiteral("Search brand or model");
    const QList<SearchEntry> entries = componentEntries(points);
    setup.brands = searchBrands(entries);
    // The sheet gets its rows by calling this with the current search text and brand. The entries
    // are captured by value, so the setup does not depend on the local list.
    setup.candidates = [entries](const QString &q, const std::optional<QString> &b) { return filterSearchEntries(entries, q, b); };
    int adds = 0;
    setup.addLabel = QStringLiteral("Add your own Point / broadhead");
    setup.onAdd = [&adds](QWidget *) { ++adds; };
    CatalogSheet sheet(setup);
    EXPECT_EQ(sheet.chipLabels(), (QStringList{"All", "Easton", "Home", "Iron Will"}));
    // Rows are ordered by brand, so the archer's own part, last in points, now stands between
    // Easton and Iron Will.
    EXPECT_EQ(rowTitles(sheet), (QStringList{"Field · 100 gr", "Made · 125 gr", "Solid · 125 gr"}));
    // Row 2 is the Iron Will part, the one entry that was given a link.
    EXPECT_NE(sheet.rowWidget(2)->findChild<QToolButton *>(QStringLiteral("makerLink")), nullptr);
    // The word is in neither the titles nor the brands of these rows, so it is found through the
    // category. Field drops out because its category is field point.
    sheet.setQuery(QStringLiteral("BROADHEAD"));
    EXPECT_EQ(rowTitles(sheet), (QStringList{"Made · 125 gr", "Solid · 125 gr"}));
    sheet.setQuery(QString());
    sheet.addButton()->click();
    EXPECT_EQ(adds, 1);
    shoot(QStringLiteral("catalog_search_sheet"), sheet, {480, 560});

    // Add your own: type only with two categories; model and weight rules; a valid entry saves.
    AddCustomComponentDialog single(services.archers(), *archer.id, {QStringLiteral("insert")});
    // With one category there is nothing to choose, so the type field is left out. With two it is
    // shown and starts at the first.
    EXPECT_FALSE(single.showsType());
    AddCustomComponentDialog dialog(services.archers(), *archer.id,
                                    {QStringLiteral("field point"), QStringLiteral("broadhead")});
    EXPECT_TRUE(dialog.showsType());
    EXPECT_EQ(dialog.category(), QStringLiteral("field point"));
    // The model is left empty and the weight is 0, which breaks both rules. One submit has to
    // report both problems, so the user is not sent back twice.
    dialog.grainsEdit()->setText(QStringLiteral("0"));
    dialog.submit();
    EXPECT_EQ(dialog.modelError(), QStringLiteral("Required"));
    EXPECT_EQ(dialog.grainsError(), QStringLiteral("Enter the weight in grains (more than 0)"));
    EXPECT_FALSE(dialog.added());
    shoot(QStringLiteral("add_your_own"), dialog, {400, 420});
    // The spaces are trimmed before saving, which the stored model shows below. The same dialog is
    // used again, so a failed submit must not prevent a later one.
    dialog.modelEdit()->setText(QStringLiteral(" Steel 100 "));
    dialog.grainsEdit()->setText(QStringLiteral("100"));
    dialog.submit();
    ASSERT_TRUE(dialog.added());
    EXPECT_TRUE(dialog.added()->id().startsWith(QStringLiteral("custom_")));
    EXPECT_EQ(dialog.added()->model, QStringLiteral("Steel 100"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // One part was saved at the start and one by the dialog, so the refused submit stored nothing.
    EXPECT_EQ(services.archers().customComponentsFor(*archer.id).size(), 2);
}

// The same sight is listed among both the sights and the general gear, and the picker has to offer
// it once with fields from both.
TEST(ProfilesPickers, SightsMergeWithGearAndAccessoryRows)
{
    CatalogData catalog;
    CatalogSight sight;
    sight.brand = QStringLiteral("Spot Hogg");
    sight.model = QStringLiteral("Fast Eddie");
    sight.url = QStringLiteral("https://sight.example");
    sight.verified = true;
    catalog.sights = {sight};
    CatalogGear listed;
    listed.category = QStringLiteral("sight");
    listed.brand = QStringLiteral("Spot Hogg");
    listed.model = QStringLiteral("Fast Eddie");
    listed.image = QStringLiteral("https://img.example/eddie.jpg");
    listed.url = QStringLiteral("https://listing.example");
    listed.priceUsd = 299;
    CatalogGear other;
    other.category = QStringLiteral("sight");
    other.brand = QStringLiteral("axcel");
    other.model = QStringLiteral("Landslyde");
    catalog.gear = {listed, other};

    // Three entries go in and two come out, because the sight and the listing with the same brand
    // and model are merged.
    const QList<CatalogGear> sights = gearChoices(catalog, QStringLiteral("sight"));
    ASSERT_EQ(sights.size(), 2);
    EXPECT_EQ(sights[0].brand, QStringLiteral("axcel")); // lower-cased order
    // The link and the verified mark come from the sight entry, not from the listing, whose own
    // link is dropped.
    EXPECT_EQ(sights[1].url, QStringLiteral("https://sight.example"));
    EXPECT_TRUE(sights[1].verified);
    // The sight entry has no picture, so the listing supplies it.
    EXPECT_EQ(sights[1].image, QStringLiteral("https://img.example/eddie.jpg"));
    // The listing's price of 299 is not carried over, so the merged row has no subtitle. The
    // unmerged listing below still shows $299.
    EXPECT_FALSE(sights[1].priceUsd);
    EXPECT_EQ(gearSubtitle(sights[1]), QString());
    EXPECT_EQ(gearSubtitle(listed), QStringLiteral("$299"));
}

TEST(ProfilesForms, PurchaseFinishBowChoiceCatalogFillsAndBuilder)
{
    ProfileServices services;
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    archer = services.archers().save(archer);
    BowProfile stored;
    stored.name = QStringLiteral("Target");
    stored.make = QStringLiteral("Nobrand");
    // The name is not among the finishes offered for this make, which sets up the checks on
    // showing and keeping it.
    stored.finish = QStringLiteral("Not listed");
    stored.costUsd = 899.99;
    stored.purchasedAt = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    stored = services.profiles().saveBow(stored);

    // Bow: the purchase section opens for stored details; removing them stores none.
    BowForm form(services.registry, stored);
    EXPECT_TRUE(form.purchase()->isOpen());
    EXPECT_EQ(form.purchase()->costField()->text(), QStringLiteral("899.99"));
    EXPECT_EQ(form.finishNames().first(), QStringLiteral("Default"));
    EXPECT_EQ(form.finishField()->displayedText(), QStringLiteral("Default")); // a finish the make lacks
    // Clears the cost and the date from the form only. The bow changes when _save() runs, and a
    // cost of 0 together with an empty date then stands for no purchase details.
    form.purchase()->remove();
    BowProfile saved;
    // Connected before _save(), since the saved bow arrives through this signal.
    QObject::connect(&form, &BowForm::saved, [&](const BowProfile &b) { saved = b; });
    form._save();
    EXPECT_EQ(saved.costUsd, 0.0);
    EXPECT_EQ(saved.purchasedAt, std::nullopt);
    EXPECT_EQ(saved.finish, QStringLiteral("Not listed")); // kept though not offered

    // Gear: the bow choice starts at the default bow, else the active bow, else none.
    const qint64 bowId = *stored.id;
    // A bow passed to the form is chosen even though the archer has no active bow.
    GearForm forBow(services.registry, archer, bowId, std::nullopt);
    EXPECT_EQ(forBow.bowId(), bowId);
    GearForm plain(services.registry, archer, std::nullopt, std::nullopt);
    EXPECT_EQ(plain.bowId(), std::nullopt);
    // Set on the local record only and never saved. The form must take the active bow from the
    // record it is given.
    archer.activeBowId = bowId;
    GearForm active(services.registry, archer, std::nullopt, std::nullopt);
    EXPECT_EQ(active.bowId(), bowId);
    // Dampeners have no catalog to pick from, so the button goes away and returns with Sight.
    // isHidden() is used because the form is never shown, and isVisible() would be false in both
    // cases.
    plain.setCategory(QStringLiteral("Dampeners"));
    EXPECT_TRUE(plain.catalogButton()->isHidden());
    plain.setCategory(QStringLiteral("Sight"));
    EXPECT_FALSE(plain.catalogButton()->isHidden());
    CatalogGear picked;
    picked.brand = QStringLiteral("Shrewd");
    picked.model = QStringLiteral("Atlas");
    picked.weightG = 85;
    plain.notesEdit()->setPlainText(QStringLiteral("my note"));
    // Fills brand, model and weight, the 85 g becoming 85 / 28.3495 = 2.998, shown as 3.0 oz. A
    // note the user has already typed is left alone.
    plain.applyCatalogGear(QStringLiteral("stabilizer"), picked);
    EXPECT_EQ(plain.brandEdit()->text(), QStringLiteral("Shrewd"));
    EXPECT_EQ(plain.weightField()->text(), QStringLiteral("3.0"));
    EXPECT_EQ(plain.notesEdit()->toPlainText(), QStringLiteral("my note"));
    plain.purchase()->open();
    // A negative cost is stored as 0, not refused, and the retailer is stored without its
    // surrounding spaces.
    plain.purchase()->costField()->setText(QStringLiteral("-5"));
    plain.purchase()->retailerField()->setText(QStringLiteral(" Lancaster "));
    plain._save();
    // Only this form was saved, so one item is expected. The assertion also guards the first()
    // calls that follow.
    ASSERT_EQ(services.archers().gear().size(), 1);
    EXPECT_EQ(services.archers().gear().first().costUsd, 0.0);
    EXPECT_EQ(services.archers().gear().first().retailer, QStringLiteral("Lancaster"));
    screenshotBoth(QStringLiteral("gear_form_purchase"), [&] {
        auto *shown = new GearForm(services.registry, archer, bowId, std::nullopt);
        shown->purchase()->open();
        return shown;
    }, {520, 860});

    // Arrow: a picked component sets the slot's id and weight; a build writes its values.
    ArrowForm arrow(services.registry, std::nullopt);
    // A slot without a component invites the user to pick one.
    EXPECT_TRUE(arrow.componentText(QStringLiteral("point")).endsWith(QStringLiteral("Pick…")));
    arrow.applyComponent(QStringLiteral("point"), component("Easton", "Field", "field point", 8.5));
    // The id is built from category, brand, model and the weight in whole grains, so 8.5 appears
    // in it as 9. The weight field keeps the exact 8.5.
    EXPECT_EQ(arrow.components().value(QStringLiteral("point")), QStringLiteral("field point_easton_field_9"));
    EXPECT_EQ(arrow.field(QStringLiteral("Point"))->text(), QStringLiteral("8.5"));
    // The insert is left unset while the wrap is given as 0, because the form has to keep unknown
    // and zero apart.
    ArrowParts parts;
    parts.lengthIn = 27.875;
    parts.gpi = 9.04;
    parts.pointGrains = 100;
    parts.weights = {.nockGrains = 8, .vaneGrains = 6, .vaneCount = 4, .wrapGrains = 0};
    arrow.applyParts(parts);
    EXPECT_EQ(arrow.field(QStringLiteral("Length"))->text(), QStringLiteral("27.875"));
    EXPECT_EQ(arrow.field(QStringLiteral("GPI"))->text(), QStringLiteral("9.04"));
    // An unset weight leaves the field empty, while the wrap's 0 on the next line is written out.
    EXPECT_EQ(arrow.field(QStringLiteral("Insert"))->text(), QString());
    EXPECT_EQ(arrow.field(QStringLiteral("Wrap"))->text(), QStringLiteral("0"));
    // The expected weight comes from ArrowBuild with the same parts, rounded to whole grains, so
    // the form has to agree with the builder's own sum.
    EXPECT_EQ(arrow.field(QStringLiteral("Finished arrow weight"))->text(),
              QString::number(qRound(ArrowBuild::of(parts).totalGrains())));
    // The count is read back through currentParts(), which shows that it survives the way into the
    // form and out again.
    EXPECT_EQ(arrow.currentParts().weights.vaneCount, 4);
}

TEST(ProfilesAccountCard, ResetResendDeleteBackKeyAndFunnel)
{
    ProfileServices services;
    services.withAccount();
    AccountCard card(services.registry);
    card.show();
    card.setMode(AccountCard::Mode::signIn);
    // The email field is still empty, so this only asks for an address. The second call, made once
    // the field is filled, must also clear that error.
    card.forgotPassword();
    EXPECT_EQ(card.errorText(),
              QStringLiteral("Type your email address above first, then tap \"Forgot password?\" again."));
    // The spaces around the address must not show up in the message checked below.
    card.emailEdit()->setText(QStringLiteral(" robin@example.com "));
    card.forgotPassword();
    EXPECT_EQ(card.errorText(), std::nullopt);
    EXPECT_TRUE(card.doneText()->startsWith(QStringLiteral("If there is an account for robin@example.com, we have")));
    shoot(QStringLiteral("account_reset_sent"), card, {480, 420});

    // Esc goes back to the choice of method instead of leaving the page.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent() delivers the key before it returns, so the new mode can be checked at once.
    // Leaving the mode also removes its message.
    QApplication::sendEvent(&card, &escape);
    EXPECT_EQ(card.mode(), AccountCard::Mode::home);
    EXPECT_EQ(card.doneText(), std::nullopt);

    // The address is not typed again. It stays in the field across the changes of mode, as the
    // resend message below shows.
    card.setMode(AccountCard::Mode::signUp);
    card.passwordEdit()->setText(QStringLiteral("abcdefg1"));
    // The planned failure is used up by one call: the first submitSignUp() fails, and the second
    // succeeds and moves the card to pending.
    services.account.nextFailure = AccountFailure{AccountFailure::Kind::Auth, QStringLiteral("We can't create an account")};
    card.submitSignUp();
    card.submitSignUp();
    EXPECT_EQ(card.mode(), AccountCard::Mode::pending);
    card.resend();
    EXPECT_EQ(card.doneText(), QStringLiteral("We sent a new code to robin@example.com."));
    QStringList events;
    // Each entry is the event name, a space, then the reason and the method, where a missing
    // property adds nothing. That is why "signup_confirm_sent " ends in a space.
    for (const auto &[event, properties] : services.funnel.events)
        events << event + QLatin1Char(' ') + properties.value(QStringLiteral("reason")).toString()
                      + properties.value(QStringLiteral("method")).toString();
    // The refusal is reported by the short reason blocked, not by the server's text. Neither the
    // password reset nor the resend adds an event to the list.
    EXPECT_EQ(events, (QStringList{"signup_started email", "signup_failed blocked", "signup_started email",
                                   "signup_confirm_sent "}));

    // Signed in: deletion asks first; keeping the account changes nothing.
    services.account.signedInNow = true;
    // Setting the flag tells nobody, so the signal is sent by hand to let the card learn that it
    // is signed in.
    emit services.account.changed();
    int deletes = 0;
    services.account.nextFailure.reset();
    // Returns while the question is still open, which is what lets the test find the dialog and
    // press its buttons.
    card.confirmAndDeleteAccount();
    QDialog *ask = openDialog(QStringLiteral("accountConfirm"));
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), QStringLiteral("Delete your account?"));
    // Cancelling has to leave the account signed in, and a second request must be able to ask
    // again.
    ask->findChild<QPushButton *>(QStringLiteral("confirmCancel"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(services.account.signedInNow);
    card.confirmAndDeleteAccount();
    ask = openDialog(QStringLiteral("accountConfirm"));
    ASSERT_NE(ask, nullptr);
    // Put in place before the confirming click, since the deletion runs because of that click. It
    // counts the calls and signs the account out as a real deletion would.
    services.account.deleteHook = [&] {
        ++deletes;
        services.account.signedInNow = false;
    };
    ask->findChild<QPushButton *>(QStringLiteral("confirmAction"))->click();
    QApplication::processEvents();
    EXPECT_EQ(deletes, 1);
    // The card has to leave its busy state once the deletion is done, or its buttons would stay
    // blocked.
    EXPECT_FALSE(card.busy());
}

TEST(ProfilesAbout, ChecklistButtonBringsTheCardBack)
{
    ProfileServices services;
    // Starts with the checklist hidden, so the button has something to undo.
    services.database->setSetting(QStringLiteral("getting_started_hidden"), QStringLiteral("1"));
    std::unique_ptr<QWidget> about(makeAboutCard(services.registry));
    QPushButton *checklist = nullptr;
    for (QPushButton *button : about->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Show the setup checklist on Home"))
            checklist = button;
    ASSERT_NE(checklist, nullptr);
    checklist->click();
    // The button writes "0" and does not remove the setting, so code that reads it has to treat
    // "0" as shown.
    EXPECT_EQ(services.database->getSetting(QStringLiteral("getting_started_hidden")), QStringLiteral("0"));
}

TEST(ProfilesPreviewTour, ArmComesFromTheDeviceIdAndIsKept)
{
    ProfileServices services;
    AppDatabase *db = services.database.get();
    const QString first = PreviewTour::arm(db, QStringLiteral("k3j9x0a1b2c3d4e5"));
    // Any of the three arms is accepted, since what matters is that the choice is stored and stays
    // the same.
    EXPECT_TRUE((QStringList{"tour", "control", "guest"}).contains(first));
    EXPECT_EQ(db->getSetting(QStringLiteral("preview_tour_arm")), first);
    // Another id later does not move the device to another arm.
    EXPECT_EQ(PreviewTour::arm(db, QStringLiteral("zzzzzzzzzzzzzzzz")), first);
    // The same id always lands in the same arm.
    ProfileServices again;
    // A second set of services has its own database, so the arm is worked out from the id again
    // and not read from the setting stored above.
    EXPECT_EQ(PreviewTour::arm(again.database.get(), QStringLiteral("k3j9x0a1b2c3d4e5")), first);
}
