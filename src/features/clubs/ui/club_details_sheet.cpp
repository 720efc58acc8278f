/*
 * Builds the sheet that shows one directory entry and wires its buttons. showClubDetailsSheet()
 * hands openAdaptiveSheet() a builder, which calls detailsContent() to lay out the rows from top
 * to bottom, skipping those the entry has no data for. The button handlers run later, so they hold
 * their own copy of the entry and guarded pointers to the sheet and to the page behind it. The
 * service registry is held as a plain pointer and must outlive the sheet. Ownership is read once
 * while building and decides whether the review state, Edit and Remove appear.
 */
#include "features/clubs/ui/club_details_sheet.h"

#include "cloud/future_chain.h"
#include "features/clubs/club_links.h"
#include "features/clubs/ui/club_editor.h"
#include "features/clubs/ui/club_list_view.h"
#include "features/profiles/ui/profile_widgets.h"
#include "platform/url_opener.h"
#include "support/service_registry.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/flow_row.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/master_detail.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace profiles;

namespace {

QLabel *textLine(const QString &text, const char *role = nullptr, double scale = 1.0)
{
    auto *label = plainLabel(text);
    label->setWordWrap(true);
    if (role)
        setStyleRole(label, role);
    // The size is scaled from the label's current font, so it must come after the style role,
    // which may have a say in that font.
    if (scale != 1.0) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        label->setFont(font);
    }
    return label;
}

// A compact pill with `text` in the given colours.
QLabel *pill(const QString &text, QRgb background, QRgb ink)
{
    // name() writes the colour as #rrggbb, so any transparency in the two values is dropped.
    auto *chip = new QLabel(text);
    chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 8px;")
                            .arg(QColor::fromRgba(background).name(), QColor::fromRgba(ink).name()));
    QFont font = chip->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    chip->setFont(font);
    return chip;
}

QPushButton *linkButton(const QString &text, const QString &icon)
{
    auto *button = variantButton(text, "outlined");
    button->setIcon(stockIcon(icon, QPalette::Highlight));
    return button;
}

// Opens `link` through the system; the message of its kind when it is refused or
// nothing takes it.
void openLink(QWidget *sheet, ServiceRegistry &services, const clubs::ClubLink &link)
{
    UrlOpener *opener = services.find<UrlOpener>();
    // The tests run from left to right, so the link is dereferenced only when there is one, and
    // three cases end in the same message: a refused link, no opener registered, and an opener
    // that reports failure.
    if (!link.url || !opener || !opener->open(*link.url))
        showMessageBar(sheet, link.failureMessage);
}

Course courseFor(const ArcheryClub &club)
{
    Course course;
    // The club's name serves as both the course's name and its club, which gives the editor a
    // filled-in starting point. The scoring system is the same for every club.
    course.name = club.name;
    course.club = club.name;
    course.location = club.location;
    course.notes = club.notes;
    course.scoringSystem = QStringLiteral("asa");
    return course;
}

QWidget *detailsContent(AdaptiveSheet &sheet, QPointer<QWidget> context, ServiceRegistry &services,
                        const ArcheryClub &club)
{
    ClubRepository &directory = services.get<ClubRepository>();
    // Taken once for the whole sheet; the chip, both review notes and the bottom row all depend on
    // this value.
    const bool owned = directory.ownedByMe(club);
    // The colours come from the page the sheet was opened from; the sheet itself stands in when
    // that page is already gone.
    const ColorScheme scheme = schemeOf(context ? context.data() : &sheet);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ClubDetails"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(10);

    auto *kindRow = new QHBoxLayout;
    const bool shop = club.kind == ClubKind::shop;
    auto *kindIcon = new StockIconBox(shop ? QStringLiteral("work") : QStringLiteral("place"), 16,
                                      QColor::fromRgba(scheme.onSurfaceVariant));
    kindRow->addWidget(kindIcon);
    kindRow->addWidget(textLine(shop ? QStringLiteral("Pro shop") : QStringLiteral("Club / range"), "muted", 0.9));
    // Approved is the normal state and gets no chip. Pending and rejected differ in colour as well
    // as in text, and each has its own explanation below the title.
    if (owned && club.reviewStatus != ClubReviewStatus::approved) {
        const bool rejected = club.reviewStatus == ClubReviewStatus::rejected;
        QLabel *chip = pill(reviewChipText(club.reviewStatus), rejected ? scheme.errorContainer : scheme.secondaryContainer,
                            rejected ? scheme.onErrorContainer : scheme.onSecondaryContainer);
        chip->setObjectName(QStringLiteral("reviewChip"));
        kindRow->addWidget(chip);
    }
    kindRow->addStretch();
    column->addLayout(kindRow);
    column->addWidget(titleLabel(club.name, 1.45));
    if (owned && club.reviewStatus == ClubReviewStatus::pending)
        column->addWidget(textLine(QStringLiteral("Only visible to you until it's reviewed -- usually automatic, "
                                                  "sometimes needs a human to take a look."),
                                   "muted", 0.9));
    if (owned && club.reviewStatus == ClubReviewStatus::rejected)
        column->addWidget(textLine(QStringLiteral("We couldn't confirm this listing, so other archers can't see it. A "
                                                  "full street address plus a website or phone number is what lets it "
                                                  "be checked. Edit it to fix the details, or remove it."),
                                   "alertText", 0.9));
    if (!club.location.isEmpty())
        column->addWidget(textLine(club.location));
    // Tested by content and not by kind, so a shop that has range types stored shows them here,
    // although clubSubtitle() leaves them out.
    if (!club.rangeTypes.isEmpty()) {
        auto *chips = new QWidget;
        auto *flow = new FlowRow(chips, 6, 6);
        for (const QString &type : club.rangeTypes)
            flow->addWidget(pill(type, scheme.surfaceContainerHigh, scheme.onSurface));
        column->addWidget(chips);
    }
    if (!club.notes.isEmpty())
        column->addWidget(textLine(club.notes));

    // The handlers below outlive this function, so they must not capture the references `sheet`,
    // `services` or `club` themselves. The guarded pointer turns null when the sheet is destroyed.
    QPointer<AdaptiveSheet> self(&sheet);
    ServiceRegistry *registry = &services;
    auto *links = new QWidget;
    auto *linkFlow = new FlowRow(links, 8, 8);
    if (!club.website.isEmpty()) {
        auto *website = linkButton(QStringLiteral("Website"), QStringLiteral("open_in_new"));
        // The sheet is the receiver of the connection, so the handler is dropped together with it.
        // The link is built on the click, from the copied entry.
        QObject::connect(website, &QPushButton::clicked, &sheet, [self, registry, club] {
            openLink(self, *registry, clubs::websiteLink(club.website));
        });
        linkFlow->addWidget(website);
    }
    if (!club.phone.isEmpty()) {
        auto *call = linkButton(QStringLiteral("Call"), QStringLiteral("call"));
        QObject::connect(call, &QPushButton::clicked, &sheet,
                         [self, registry, club] { openLink(self, *registry, clubs::phoneLink(club.phone)); });
        linkFlow->addWidget(call);
    }
    if (!club.email.isEmpty()) {
        auto *email = linkButton(QStringLiteral("Email"), QStringLiteral("mail"));
        QObject::connect(email, &QPushButton::clicked, &sheet,
                         [self, registry, club] { openLink(self, *registry, clubs::emailLink(club.email)); });
        linkFlow->addWidget(email);
    }
    // The link row joins the column only when it holds a button; otherwise it would add an extra
    // gap of spacing. Until then it has no parent, so an empty one has to be deleted here.
    if (linkFlow->count() > 0)
        column->addWidget(links);
    else
        delete links;

    // Only a club or range has a place to shoot a course, so a shop gets no such button.
    if (!shop) {
        auto *course = filledButton(QStringLiteral("Use for a new course"));
        course->setIcon(stockIcon(QStringLiteral("terrain"), QPalette::HighlightedText));
        QObject::connect(course, &QPushButton::clicked, &sheet, [self, context, registry, club] {
            // The sheet is closed before the editor opens. From here on only the captured page,
            // registry and entry are used, because the sheet may no longer exist.
            if (self)
                self->closeWith(QVariant());
            // The page can have gone while the sheet was open, and then there is nothing to open
            // the editor on.
            if (!context)
                return;
            QWidget *editor = PageBuilders::of(*registry).makeCourseEditor(courseFor(club));
            // Inside a navigation stack the editor becomes its next page; without one it opens
            // through openDetail().
            if (NavigationStack *stack = NavigationStack::of(context))
                stack->push(editor);
            else
                openDetail(context, editor);
        });
        column->addWidget(course);
    }
    if (owned) {
        auto *row = new QHBoxLayout;
        auto *edit = textButton(QStringLiteral("Edit"));
        edit->setIcon(stockIcon(QStringLiteral("edit"), QPalette::Highlight));
        // Same order as for the new course: close the sheet, then open the editor from the page.
        // The sheet shows a fixed copy of the entry and would go stale after an edit.
        QObject::connect(edit, &QPushButton::clicked, &sheet, [self, context, registry, club] {
            if (self)
                self->closeWith(QVariant());
            if (context)
                editClub(context, *registry, club);
        });
        auto *remove = variantButton(QStringLiteral("Remove"), "destructiveText");
        remove->setIcon(stockIcon(QStringLiteral("delete"), &ColorScheme::error));
        QObject::connect(remove, &QPushButton::clicked, &sheet, [self, registry, club] {
            // The entry's id is optional, and without one there is nothing to remove by. Checking
            // here also makes the dereference of club.id below valid.
            if (!self || !club.id)
                return;
            // Removal has two steps that finish later, the question and the request. The sheet can
            // close during either, so `self` is tested again after each.
            confirmDelete(
                self, QStringLiteral("Remove this entry?"),
                QStringLiteral("You added this entry, so you can remove it. It will disappear from the shared "
                               "directory for everyone."),
                [self, registry, id = *club.id](bool confirmed) {
                    if (!confirmed || !self)
                        return;
                    whenFinished<void>(registry->get<ClubRepository>().remove(id), [self](QFuture<void> done) {
                        if (!self)
                            return;
                        // On failure the sheet stays open, so the archer can try again; only a
                        // successful removal closes it.
                        if (failureOf(done))
                            showMessageBar(self, QStringLiteral("Couldn't remove it. Check your connection and try again."),
                                           4000);
                        else
                            self->closeWith(QVariant());
                    });
                },
                QStringLiteral("Remove"));
        });
        row->addWidget(edit);
        row->addStretch();
        row->addWidget(remove);
        column->addLayout(row);
    }
    column->addStretch();
    return content;
}

} // namespace

AdaptiveSheet *showClubDetailsSheet(QWidget *context, ServiceRegistry &services, const ArcheryClub &club)
{
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    QPointer<QWidget> origin(context);
    ServiceRegistry *registry = &services;
    // The builder keeps its own copy of the entry and a guarded pointer to the page, so it does
    // not rely on this call's arguments still being there when it runs.
    return openAdaptiveSheet(
        [origin, registry, club](AdaptiveSheet &sheet) { return scrolling(detailsContent(sheet, origin, *registry, club)); },
        context, {}, options);
}

AdaptiveSheet *showClubDetailsSheet(QWidget *context, ServiceRegistry &services, const QString &id)
{
    if (const auto *directory = services.find<ClubRepository>())
        for (const ArcheryClub &entry : directory->clubs())
            if (entry.id == id)
                return showClubDetailsSheet(context, services, entry);
    // Also the result when no club repository is registered, so callers must expect null.
    return nullptr;
}
