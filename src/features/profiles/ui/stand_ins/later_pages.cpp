#include "features/profiles/ui/stand_ins/later_pages.h"

#include "data/profile_repository.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/tools/ui/calculators/arrow_build_screen.h"
#include "support/service_registry.h"
#include "widgets/form_controls.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"
#include "widgets/master_detail.h"
#include "widgets/placeholder_page.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace profiles;

namespace {

void fillBows(QVBoxLayout *column, ServiceRegistry &services, QWidget *page)
{
    while (QLayoutItem *item = column->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    column->addWidget(titleLabel(QStringLiteral("Gear")));
    column->addWidget(new SectionHeader(QStringLiteral("Bows")));
    const QList<BowProfile> bows = services.get<ProfileRepository>().bows();
    if (bows.isEmpty())
        column->addWidget(new SectionNote(QStringLiteral("No bows yet.")));
    for (const BowProfile &bow : bows)
        column->addWidget(new CardRow(roundGlyph(QStringLiteral("➶")), bow.displayName(),
                                      QStringLiteral("%1 lb · %2 in").arg(bow.drawWeightLbs).arg(bow.drawLengthIn),
                                      new QLabel(QStringLiteral("›")),
                                      [&services, page, bow] { openBowPage(page, services, bow); }));
    auto *add = textButton(QStringLiteral("+  Add a bow"));
    QObject::connect(add, &QPushButton::clicked, page, [&services, page] { showBowForm(page, services, std::nullopt); });
    column->addWidget(add, 0, Qt::AlignLeft);
    column->addWidget(mutedLabel(QStringLiteral("Arrows, sight tapes and accessories are listed here later.")));
    column->addStretch();
}

} // namespace

QWidget *makeGearScreen(ServiceRegistry &services)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Gear"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    fillBows(column, services, page);
    QObject::connect(&services.get<ProfileRepository>(), &Repository::changed, page,
                     [column, &services, page] { fillBows(column, services, page); });
    return page;
}

QWidget *makeClubDirectoryScreen(ServiceRegistry &services)
{
    return PageBuilders::of(services).makeClubDirectory();
}

QWidget *makeFeedbackScreen()
{
    return new PlaceholderPage(QStringLiteral("Send feedback"),
                               QStringLiteral("The feedback form: bug reports, questions or anything else."));
}

void showClubDetails(QWidget *context, const ClubEntry &club)
{
    showMessageBar(context, club.location.isEmpty() ? club.name : club.name + QStringLiteral(" · ") + club.location);
}

void showWalkthrough(QWidget *context)
{
    NavigationStack *root = NavigationStack::of(context);
    while (root && NavigationStack::of(root))
        root = NavigationStack::of(root);
    auto *page = new PlaceholderPage(QStringLiteral("Take the app tour"),
                                     QStringLiteral("A short walk through scoring, sight tapes, tuning and the form check."));
    if (root)
        root->push(page);
    else
        openDetail(context, page);
}

void openArrowBuilder(QWidget *context, ServiceRegistry &services, const ArrowBuild &build,
                      std::function<void(const std::optional<ArrowBuild> &)> done)
{
    auto *page = new ArrowBuildScreen(services, std::nullopt, build, true);
    page->setOnUse([done](const ArrowBuild &result) { done(result); });
    if (NavigationStack *stack = NavigationStack::of(context))
        stack->push(page);
    else
        openDetail(context, page);
}
