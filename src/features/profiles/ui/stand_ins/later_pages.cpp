#include "features/profiles/ui/stand_ins/later_pages.h"

#include "cloud/club_repository.h"
#include "data/profile_repository.h"
#include "features/clubs/ui/club_details_sheet.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "features/support/ui/feedback_screen.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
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

QWidget *makeFeedbackScreen(ServiceRegistry &services)
{
    return new FeedbackScreen(services);
}

void showClubDetails(QWidget *context, ServiceRegistry &services, const ClubEntry &club)
{
    if (auto *directory = services.find<ClubRepository>()) {
        for (const ArcheryClub &entry : directory->clubs()) {
            if (entry.id == club.id) {
                showClubDetailsSheet(context, services, entry);
                return;
            }
        }
    }
    showMessageBar(context, club.location.isEmpty() ? club.name : club.name + QStringLiteral(" · ") + club.location);
}

void showWalkthrough(QWidget *context, ServiceRegistry &services)
{
    WalkthroughScreen::show(context, services);
}

void openArrowBuilder(QWidget *context, const ArrowBuild &build,
                      std::function<void(const std::optional<ArrowBuild> &)> done)
{
    // The builder page hands nothing back until it lands; the form keeps its values.
    Q_UNUSED(build);
    Q_UNUSED(done);
    openDetail(context, new PlaceholderPage(QStringLiteral("Arrow builder"),
                                            QStringLiteral("Work out an arrow's weight, balance and FOC part by part.")));
}
