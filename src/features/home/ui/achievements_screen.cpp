/*
 * Shows the archer's current streak and two cards of achievements, the earned ones and those still
 * open. A change in one of the watched stores or in the palette requests a rebuild, and `body`
 * then computes the statistics afresh and creates all widgets below the app bar again. Nothing
 * computed is kept between builds, so the page needs no updating of single rows. The helpers at
 * the top build the labels, rows and cards that `body` puts together.
 */
#include "features/home/ui/achievements_screen.h"

#include "data/archer_repository.h"
#include "features/home/achievement_lists.h"
#include "features/home/achievement_stores.h"
#include "support/date_skeletons.h"
#include "support/service_registry.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/box_layouts.h"
#include "widgets/brand_app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/rebuilt_part.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel *plain(const QString &text, const char *role = nullptr, double scale = 1.0, int weight = -1)
{
    QLabel *label = styledText(text, role, scale, weight);
    // By default a QLabel guesses whether its text is rich text; this shows every text literally,
    // even one that contains markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setInk(QLabel *label, const QColor &color)
{
    // A changed copy of the label's palette is set back, so its other colours stay as they are;
    // WindowText is the role a label draws its text in.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QFrame *divider()
{
    auto *line = new QFrame;
    setStyleRole(line, "divider");
    line->setFixedHeight(1);
    return line;
}

// One row of an achievements card.
QWidget *achievementRow(const Achievement &achievement, const std::optional<QDateTime> &earnedAt,
                        const ColorScheme &s)
{
    auto *row = new QWidget;
    row->setObjectName(achievement.id);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(14);
    // A date means earned: the icon takes the primary colour, otherwise a muted one at half
    // opacity. The title follows the same rule, and only earned rows get a date at the end.
    QColor iconColor = QColor::fromRgba(earnedAt ? s.primary : s.onSurfaceVariant);
    if (!earnedAt)
        iconColor.setAlphaF(0.5);
    line->addWidget(new StockIconBox(achievement.icon, 24, iconColor));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = plain(achievement.title, earnedAt ? nullptr : "muted", 1.0, 600);
    title->setObjectName(QStringLiteral("achievementTitle"));
    texts->addWidget(title);
    texts->addWidget(plain(achievement.description, "muted", 0.9));
    // The texts take all spare width, which pushes the date to the far edge.
    line->addLayout(texts, 1);
    if (earnedAt) {
        auto *date = plain(formatSkeleton(*earnedAt, DateSkeleton::MMMd), "muted", 0.9);
        date->setObjectName(QStringLiteral("earnedAt"));
        line->addWidget(date);
    }
    return row;
}

QFrame *achievementCard(const QString &name, const std::vector<QWidget *> &rows)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    setStyleRole(card, "card");
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Dividers go between rows only, so 3 rows get 2 of them and the card has none at its
        // edges.
        if (i > 0)
            column->addWidget(divider());
        column->addWidget(rows[i]);
    }
    return card;
}

} // namespace

AchievementsScreen::AchievementsScreen(ServiceRegistry &services, QWidget *parent)
    : QWidget(parent)
    , _services(services)
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("achievementsScreen"));
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Achievements");
    bar.icon = QStringLiteral("local_fire_department_outlined");
    _layout->addWidget(new BrandAppBar(bar));
    // With `this` as the context object, Qt drops the connections when the screen is destroyed, so
    // no store calls into a dead screen.
    for (Repository *store : achievementStores(services))
        connect(store, &Repository::changed, this, [this] { _rebuild.request(); });
    rebuild();
}

void AchievementsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The colours are worked out from the scheme while the body is built and stored in the
    // widgets, so a new palette shows fully only after another build.
    if (event->type() == QEvent::PaletteChange)
        _rebuild.request();
}

void AchievementsScreen::rebuild()
{
    // The first call, from the constructor, creates the body and adds it to the layout; later
    // calls reuse that widget and only have its content built again.
    if (_body) {
        _body->rebuildNow();
        return;
    }
    _body = new RebuiltBody([this] { return body(); });
    _body->setObjectName(QStringLiteral("achievementsList"));
    _layout->addWidget(_body, 1);
}

QWidget *AchievementsScreen::body()
{
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    // The statistics are computed for an archer id, so an active profile without an id is treated
    // like no profile, and the note becomes the whole body.
    if (!archer || !archer->id) {
        auto *note = plain(QStringLiteral("Set up an archer profile first."), "muted");
        note->setObjectName(QStringLiteral("noArcher"));
        note->setAlignment(Qt::AlignCenter);
        return note;
    }
    const ColorScheme s = schemeOf(this);
    // The time comes from the same helper as for the rest of Home, so the streak is judged by the
    // event store's clock when there is one.
    const AchievementStats stats = achievementStatsFor(_services, *archer->id, homeNow(_services));
    const AchievementLists lists = AchievementLists::from(stats);
    const int streak = stats.streak.current;

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 32);
    column->setSpacing(8);

    auto *streakCard = new QFrame;
    streakCard->setObjectName(QStringLiteral("streakCard"));
    setStyleRole(streakCard, "card");
    // The text and icon colour has to fit the card behind it: a running streak gets the tertiary
    // container fill set below, otherwise the plain card style stays.
    const QColor ink = QColor::fromRgba(streak > 0 ? s.onTertiaryContainer : s.onSurfaceVariant);
    // The selector names the card by its object name, so the fill and border do not spread to the
    // labels inside; renaming the object would lose the style.
    if (streak > 0)
        streakCard->setStyleSheet(QStringLiteral("#streakCard { background: %1; border: none; border-radius: 12px; }")
                                      .arg(QColor::fromRgba(s.tertiaryContainer).name()));
    auto *streakRow = new QHBoxLayout(streakCard);
    streakRow->setContentsMargins(16, 16, 16, 16);
    streakRow->setSpacing(16);
    streakRow->addWidget(new StockIconBox(QStringLiteral("local_fire_department"), 32, ink));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = plain(streak > 0 ? QStringLiteral("%1-day streak").arg(streak) : QStringLiteral("No active streak"),
                        nullptr, 1.15, 600);
    title->setObjectName(QStringLiteral("streakTitle"));
    // Without a streak the title keeps the normal text colour, while the line below it is always
    // set to the chosen ink.
    if (streak > 0)
        setInk(title, ink);
    auto *line = plain(AchievementLists::streakLine(stats.streak.longest), nullptr, 0.9);
    line->setObjectName(QStringLiteral("streakLine"));
    setInk(line, ink);
    texts->addWidget(title);
    texts->addWidget(line);
    streakRow->addLayout(texts, 1);
    column->addWidget(streakCard);

    column->addSpacing(16);
    // The total is the sum of both lists, so 3 earned and 9 open ones read "Earned (3/12)".
    column->addWidget(new SectionHeader(
        QStringLiteral("Earned (%1/%2)").arg(lists.earned.size()).arg(lists.earned.size() + lists.notYet.size())));
    // The earned section keeps its header when empty and shows a hint, whereas the "Not yet"
    // section below disappears altogether once nothing is left in it.
    if (lists.earned.isEmpty()) {
        column->addWidget(new SectionNote(
            QStringLiteral("Nothing earned yet -- score a round or log a practice session to get started.")));
    } else {
        std::vector<QWidget *> rows;
        for (const AchievementLists::Earned &earned : lists.earned)
            rows.push_back(achievementRow(earned.achievement, earned.at, s));
        column->addWidget(achievementCard(QStringLiteral("earnedCard"), rows));
    }
    if (!lists.notYet.isEmpty()) {
        column->addSpacing(16);
        column->addWidget(new SectionHeader(QStringLiteral("Not yet")));
        std::vector<QWidget *> rows;
        // Passing no date is what gives these rows their muted look.
        for (const Achievement &achievement : lists.notYet)
            rows.push_back(achievementRow(achievement, std::nullopt, s));
        column->addWidget(achievementCard(QStringLiteral("notYetCard"), rows));
    }
    // The stretch takes the spare height, so on a tall window the cards stay together at the top.
    column->addStretch(1);
    return page;
}
