/*
 * Shows gear details in a sheet and nudges the user to the gear screen when gear is needed. Items
 * and arrows are first turned into GearDetails from the catalog, then laid out by GearDetailsView
 * inside a scroll area. The gear screen is reached through a builder function kept in one shared
 * slot, which setGearScreenBuilder must fill before openGear can do anything. The needed-gear card
 * works out its text once at construction and rebuilds its widgets from that text when the theme
 * flips between light and dark.
 */
#include "widgets/kit/gear_popups.h"

#include "data/archer_repository.h"
#include "data/catalog/catalog_data.h"
#include "data/profile_repository.h"
#include "support/picture_cache.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/brand/brand_marks.h"
#include "widgets/catalog_photo.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Returns a reference to the one stored function, so the setter and openGear work on the same
// slot. Being local to the function, it is created on first use, whatever the order in which other
// statics are set up.
std::function<QWidget *()> &gearScreenBuilder()
{
    static std::function<QWidget *()> builder;
    return builder;
}

QLabel *textLabel(const QString &text, int pixelSize, QRgb color, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    if (bold)
        font.setWeight(QFont::Medium);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, rgba(color));
    label->setPalette(palette);
    return label;
}

} // namespace

GearDetailsView::GearDetailsView(const GearDetails &details, QWidget *parent)
    : QWidget(parent)
{
    // The parent's theme is preferred, with this widget as the fallback when there is no parent.
    const ColorScheme &colors = themeColors(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 28);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);
    if (details.photoUrl) {
        auto *box = new QWidget(this);
        box->setObjectName(QStringLiteral("gearPhotoBox"));
        // The selector names the box, so the white background and rounded corners are not passed
        // on to the photo inside.
        box->setStyleSheet(QStringLiteral("#gearPhotoBox { background: white; border-radius: 12px; }"));
        box->setAttribute(Qt::WA_StyledBackground);
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(12, 12, 12, 12);
        CatalogPhoto::Options photo;
        photo.url = details.photoUrl;
        photo.width = 260;
        photo.height = 196;
        photo.radius = 0;
        photo.fallbackIcon = QStringLiteral("image");
        boxLayout->addWidget(new CatalogPhoto(photo, box), 0, Qt::AlignCenter);
        // The photo's 196 plus margins of 12 above and below makes 220; change these together.
        box->setMaximumHeight(220);
        column->addWidget(box);
        column->addSpacing(16);
    }
    column->addWidget(textLabel(details.title, 22, colors.onSurface, this));
    if (details.subtitle && !details.subtitle->isEmpty()) {
        column->addSpacing(2);
        column->addWidget(textLabel(*details.subtitle, 14, colors.onSurfaceVariant, this));
    }
    if (details.notes && !details.notes->isEmpty()) {
        column->addSpacing(12);
        column->addWidget(textLabel(*details.notes, 14, colors.onSurface, this));
    }
    if (!details.specs.isEmpty()) {
        column->addSpacing(14);
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(6);
        grid->setColumnMinimumWidth(0, 120);
        grid->setColumnStretch(1, 1);
        for (int i = 0; i < details.specs.size(); ++i) {
            auto *label = textLabel(details.specs.at(i).first, 12, colors.onSurfaceVariant, this);
            // The same 120 as the column's minimum, so long names wrap and the values stay
            // aligned.
            label->setFixedWidth(120);
            grid->addWidget(label, i, 0, Qt::AlignTop);
            grid->addWidget(textLabel(details.specs.at(i).second, 14, colors.onSurface, this), i, 1);
        }
        column->addLayout(grid);
    }
    // The button appears just for an address that PictureCache accepts as fetchable; otherwise
    // _maker is not set here.
    if (details.infoUrl && PictureCache::isFetchable(*details.infoUrl)) {
        column->addSpacing(8);
        _maker = new QPushButton(stockIcon(QStringLiteral("open_in_new"), &ColorScheme::primary),
                                 QStringLiteral("View on maker's site"), this);
        _maker->setProperty("variant", "text");
        _maker->setIconSize(QSize(18, 18));
        const QUrl url(*details.infoUrl);
        // The URL is captured by value, since `details` is a reference that may be gone by the
        // time of a click.
        connect(_maker, &QPushButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
        column->addWidget(_maker, 0, Qt::AlignLeft);
    }
    // The subtitle and the maker's link do not count as details: an item with just those still
    // gets this line.
    if (!details.photoUrl && details.specs.isEmpty() && !(details.notes && !details.notes->isEmpty())) {
        column->addSpacing(8);
        column->addWidget(
            textLabel(QStringLiteral("No manufacturer details on file for this one."), 12, colors.onSurfaceVariant, this));
        _noDetails = true;
    }
}

void showGearDetailsPopup(QWidget *context, const GearDetails &details)
{
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    openAdaptiveSheet(
        [&details](AdaptiveSheet &sheet) {
            auto *scroll = new QScrollArea(&sheet);
            // Lets the view follow the width of the sheet, which the word-wrapped labels need in
            // order to break their lines.
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(new GearDetailsView(details, scroll));
            return scroll;
        },
        context, {}, options);
}

void showGearItemDetailsPopup(QWidget *context, const GearItem &item)
{
    showGearDetailsPopup(context, GearDetailsRules::forGearItem(item, CatalogData::instance()));
}

void showArrowDetailsPopup(QWidget *context, const ArrowProfile &arrow)
{
    showGearDetailsPopup(context, GearDetailsRules::forArrow(arrow, CatalogData::instance()));
}

void setGearScreenBuilder(std::function<QWidget *()> builder)
{
    gearScreenBuilder() = std::move(builder);
}

// Does nothing until a builder has been set. The builder is called for each opening, and its
// widget goes straight to openDetail.
void openGear(QWidget *from)
{
    if (gearScreenBuilder())
        openDetail(from, gearScreenBuilder()());
}

OpenGearButton::OpenGearButton(const QString &label, QWidget *parent)
    : QPushButton(stockIcon(QStringLiteral("arrow_forward"), &ColorScheme::onPrimary), label, parent)
{
    setIconSize(QSize(18, 18));
    setProperty("variant", "tonal");
    connect(this, &QPushButton::clicked, this, [this] { openGear(this); });
}

// Gathers what gearNudge decides on. The counts cover all stored bows and arrows, while the two
// found flags say whether the active archer's chosen ids still lead to a profile. Without an
// active archer, those flags and the experience keep their defaults.
GearNudgeInput GearNeededCard::inputFor(bool needsBow, bool needsArrow, bool canTypeNumbers,
                                        const ArcherRepository &archers, const ProfileRepository &profiles)
{
    const std::optional<ArcherProfile> archer = archers.active();
    GearNudgeInput input;
    input.needsBow = needsBow;
    input.needsArrow = needsArrow;
    input.canTypeNumbers = canTypeNumbers;
    input.bowCount = int(profiles.bows().size());
    input.arrowCount = int(profiles.arrows().size());
    if (archer) {
        input.activeBowFound = profiles.bowById(archer->activeBowId).has_value();
        input.activeArrowFound = profiles.arrowById(archer->activeArrowId).has_value();
        input.experience = archer->experience;
    }
    return input;
}

GearNeededCard::GearNeededCard(bool needsBow, bool needsArrow, bool canTypeNumbers, const ArcherRepository &archers,
                               const ProfileRepository &profiles, QWidget *parent)
    : QWidget(parent)
    , _nudge(gearNudge(inputFor(needsBow, needsArrow, canTypeNumbers, archers, profiles)))
{
    build();
}

GearNeededCard::GearNeededCard(const std::optional<GearNudgeText> &nudge, QWidget *parent)
    : QWidget(parent)
    , _nudge(nudge)
{
    build();
}

// A card without a nudge has nothing drawn, so it ignores palette changes.
void GearNeededCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme switch arrives while the application walks over every widget; the
    // card is built again after that walk, never inside it.
    if (event->type() == QEvent::PaletteChange && _nudge)
        QMetaObject::invokeMethod(this, &GearNeededCard::followTheme, Qt::QueuedConnection);
}

void GearNeededCard::followTheme()
{
    // Palette changes can come several times, or without a switch between light and dark.
    // Comparing with the mode recorded by build() means that queued repeats return here after the
    // first rebuild.
    if (isDarkPalette(parentWidget() ? parentWidget() : this) == _builtDark)
        return;
    // The old layout must go before build() runs, because a widget that already has a layout does
    // not accept another. Deleting it leaves the widgets it arranged, which belong to the card and
    // are removed next.
    delete layout();
    // Direct children only: each of them deletes its own descendants, so a full list would hold
    // pointers to widgets already deleted.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    build();
}

void GearNeededCard::build()
{
    // With no nudge the card takes no height, and the explicit hide keeps it hidden when its
    // parent is shown.
    if (!_nudge) {
        setFixedHeight(0);
        hide();
        return;
    }
    const QWidget *page = parentWidget() ? parentWidget() : this;
    _builtDark = isDarkPalette(page);
    const ColorScheme &colors = themeColors(page);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    // An empty body selects the compact form, a single row with icon, title and button; otherwise
    // the coloured card below is built.
    if (_nudge->body.isEmpty()) {
        outer->setContentsMargins(0, 4, 0, 0);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new StockIconBox(QStringLiteral("info_outline"), 18, &ColorScheme::onSurfaceVariant, this));
        row->addWidget(textLabel(_nudge->title, 14, colors.onSurfaceVariant, this), 1);
        auto *open = new QPushButton(QStringLiteral("Open Gear"), this);
        open->setProperty("variant", "text");
        connect(open, &QPushButton::clicked, this, [this] { openGear(this); });
        row->addWidget(open);
        outer->addLayout(row);
        return;
    }
    outer->setContentsMargins(0, 8, 0, 4);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("gearNeededCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#gearNeededCard { background: %1; border-radius: 12px; }")
                            .arg(rgba(colors.tertiaryContainer).name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new StockIconBox(QStringLiteral("tips_and_updates"), 20, &ColorScheme::onTertiaryContainer, card));
    head->addWidget(textLabel(_nudge->title, 14, colors.onTertiaryContainer, card, true), 1);
    column->addLayout(head);
    column->addSpacing(6);
    column->addWidget(textLabel(_nudge->body, 14, colors.onTertiaryContainer, card));
    column->addSpacing(10);
    column->addWidget(new OpenGearButton(QStringLiteral("Open Gear"), card), 0, Qt::AlignLeft);
    outer->addWidget(card);
}
