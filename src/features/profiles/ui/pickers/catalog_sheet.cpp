/*
 * Builds the searchable list behind the catalog pickers and the ready-made setup for bows. The
 * sheet owns the query and the chosen brand; typing or tapping a chip changes one of them, and
 * rebuildList() then asks the setup's `candidates` for the rows and makes all row widgets anew.
 * Taps come in as row positions and go out to the setup's callbacks as each entry's own `index`,
 * so the opener never sees positions in the filtered list. The sheet does not close itself: that
 * is left to the callbacks.
 */
#include "features/profiles/ui/pickers/catalog_sheet.h"

#include "data/catalog/catalog_data.h"
#include "features/profiles/ui/profile_widgets.h"
#include "theme/ui/style_properties.h"
#include "widgets/catalog_photo.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/keyboard/tap_keys.h"
#include "widgets/typed_input.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace profiles;

namespace {

// A list row: everything but its photo and its trailing button picks it.
class SheetRow : public QFrame
{
public:
    SheetRow(std::function<void()> onPick, QWidget *parent = nullptr) : QFrame(parent), _onPick(std::move(onPick))
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("catalogRow"));
        TapKeys::install(this, [this] {
            if (_onPick)
                _onPick();
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Picks on release, and only with the left button inside the row, so dragging off the row
        // before letting go cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onPick)
            _onPick();
    }

private:
    std::function<void()> _onPick;
};

// The photo of a row: a tap opens the details instead of picking.
class PhotoTap : public QWidget
{
public:
    PhotoTap(QWidget *photo, std::function<void()> onTap) : _onTap(std::move(onTap))
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(photo);
        setCursor(Qt::PointingHandCursor);
        // Mouse events pass through the picture to this wrapper, which would otherwise not be the
        // widget under the pointer.
        photo->setAttribute(Qt::WA_TransparentForMouseEvents);
        TapKeys::install(this, [this] {
            if (_onTap)
                _onTap();
        });
    }

protected:
    // Accepting the press and the release keeps them from travelling up to the SheetRow, where the
    // release would pick the entry as well.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (_onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

QLabel *groupHeading(const QString &brand)
{
    auto *label = new QLabel(brand.toUpper());
    // Plain text, so a brand containing markup characters is shown literally.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    label->setProperty("role", QStringLiteral("muted"));
    label->setContentsMargins(4, 10, 0, 2);
    return label;
}

// Limits links to web pages: an address with another scheme, such as file: or mailto:, is not
// handed to the desktop.
bool webAddress(const QString &link)
{
    const QUrl url(link);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

CatalogSheet::CatalogSheet(Setup setup, QWidget *parent, PictureCache *pictures)
    : QWidget(parent), _setup(std::move(setup)), _pictures(pictures)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    if (!_setup.title.isEmpty())
        column->addWidget(titleLabel(_setup.title));
    _search = new QLineEdit;
    _search->setPlaceholderText(_setup.hint);
    _search->setAccessibleName(_setup.hint);
    _search->addAction(stockIcon(QStringLiteral("search"), QPalette::PlaceholderText), QLineEdit::LeadingPosition);
    _search->setClearButtonEnabled(true);
    markInputKept(_search);
    // textChanged also fires for setText() and the clear button, so setQuery() refreshes the list
    // the same way as typing does.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _query = text;
        rebuildList();
    });
    column->addWidget(_search);
    // The button exists only when the setup can add entries; otherwise addButton() returns null.
    if (_setup.onAdd) {
        _add = new QPushButton(QStringLiteral("+  ") + _setup.addLabel);
        _add->setAccessibleName(_setup.addLabel);
        setButtonVariant(_add, "outlined");
        connect(_add, &QPushButton::clicked, this, [this] { _setup.onAdd(this); });
        column->addWidget(_add, 0, Qt::AlignLeft);
    }
    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(52);
    chipScroll->viewport()->setAutoFillBackground(false);
    _chips = new QWidget;
    _chips->setAutoFillBackground(false);
    // The layout installs itself on `_chips`; rebuildChips() later fetches it from there and
    // relies on it being a QHBoxLayout.
    new QHBoxLayout(_chips);
    _chips->layout()->setContentsMargins(0, 4, 0, 4);
    chipScroll->setWidget(_chips);
    column->addWidget(chipScroll);

    auto *holder = new QWidget;
    _listHolder = new QVBoxLayout(holder);
    _listHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scrolling(holder), 1);
    // Both rebuilds come last, since they fill the chip strip and the list holder created above.
    rebuildChips();
    rebuildList();
}

QStringList CatalogSheet::chipLabels() const
{
    return QStringList{QStringLiteral("All")} + _setup.brands;
}

void CatalogSheet::setQuery(const QString &text)
{
    _search->setText(text);
}

// "All" clears the brand, and so does a second tap on the chosen one: with "B" selected, tapping
// "B" shows every brand again. The query is kept.
void CatalogSheet::tapChip(const QString &label)
{
    if (label == QLatin1String("All") || (_brand && *_brand == label))
        _brand.reset();
    else
        _brand = label;
    // A checkable button flips itself when clicked, so tapping "All" while it is checked would
    // leave it unchecked. Building the chips again makes their state follow `_brand`.
    rebuildChips();
    rebuildList();
}

void CatalogSheet::rebuildChips()
{
    auto *row = static_cast<QHBoxLayout *>(_chips->layout());
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    // The chip goes through deleteLater() because this can run inside that chip's own clicked
    // signal.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (const QString &label : chipLabels()) {
        auto *chip = new QPushButton(label);
        setButtonVariant(chip, "chip");
        chip->setCheckable(true);
        chip->setChecked(label == QLatin1String("All") ? !_brand : (_brand && *_brand == label));
        connect(chip, &QPushButton::clicked, this, [this, label] { tapChip(label); });
        row->addWidget(chip);
    }
    row->addStretch();
}

QWidget *CatalogSheet::rowWidget(int row) const
{
    return row >= 0 && row < _rowWidgets.size() ? _rowWidgets.at(row) : nullptr;
}

// Translates a row position into the entry's source index. If the filter leaves source entries 4
// and 9, row 1 calls onPick(9). A row out of range is ignored.
void CatalogSheet::pickRow(int row)
{
    if (row >= 0 && row < _rows.size() && _setup.onPick)
        _setup.onPick(_rows.at(row).index);
}

void CatalogSheet::tapPhoto(int row)
{
    if (row >= 0 && row < _rows.size() && _setup.onPhoto)
        _setup.onPhoto(this, _rows.at(row).index);
}

void CatalogSheet::rebuildList()
{
    if (_list) {
        // Deletion waits for the event loop, so the old list is hidden at once; otherwise it could
        // show next to the new one.
        _list->hide();
        _list->deleteLater();
    }
    _list = new QWidget;
    auto *column = new QVBoxLayout(_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // `_rows` and `_rowWidgets` stay parallel, one widget per entry. `_headings` is shorter
    // whenever neighbouring rows share a brand.
    _rows = _setup.candidates ? _setup.candidates(_query, _brand) : QList<SearchEntry>();
    _headings.clear();
    _rowWidgets.clear();
    for (int i = 0; i < _rows.size(); ++i) {
        const SearchEntry entry = _rows.at(i);
        // A heading starts wherever the brand differs from the row before: brands A, A, B give
        // headings at rows 0 and 2. The candidates must therefore arrive grouped, or a brand gets
        // several headings.
        if (i == 0 || _rows.at(i - 1).brand != entry.brand) {
            _headings << entry.brand.toUpper();
            column->addWidget(groupHeading(entry.brand));
        }
        // The row captures its position, which stays right because every change of `_rows`
        // replaces the widgets too.
        auto *row = new SheetRow([this, i] { pickRow(i); });
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 4, 6);
        if (_setup.photos) {
            CatalogPhoto::Options photo;
            photo.url = entry.photo.value_or(QString());
            photo.fallbackIcon = _setup.fallbackIcon;
            line->addWidget(new PhotoTap(new CatalogPhoto(photo, nullptr, _pictures), [this, i] { tapPhoto(i); }));
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(plainLabel(entry.title));
        if (!entry.subtitle.isEmpty()) {
            QLabel *subtitle = plainLabel(entry.subtitle);
            subtitle->setProperty("role", QStringLiteral("muted"));
            texts->addWidget(subtitle);
        }
        line->addLayout(texts, 1);
        // An unconfirmed entry gets a button to its link when it has one, and otherwise a plain
        // mark with the setup's note as tooltip.
        if (entry.unverified) {
            if (!entry.link.isEmpty()) {
                auto *info = new QToolButton;
                info->setIcon(stockIcon(QStringLiteral("info"), &ColorScheme::secondary));
                info->setAutoRaise(true);
                info->setToolTip(QStringLiteral("Weight read from a listing -- check it on the maker's site"));
                info->setObjectName(QStringLiteral("makerLink"));
                const QString link = entry.link;
                connect(info, &QToolButton::clicked, this, [link] {
                    if (webAddress(link))
                        QDesktopServices::openUrl(QUrl(link));
                });
                line->addWidget(info);
            } else {
                auto *info = new QLabel;
                info->setPixmap(stockIcon(QStringLiteral("info"), QPalette::PlaceholderText).pixmap(20, 20));
                info->setToolTip(_setup.unverifiedNote);
                info->setObjectName(QStringLiteral("unverifiedMark"));
                line->addWidget(info);
            }
        }
        column->addWidget(row);
        _rowWidgets << row;
    }
    column->addStretch();
    _listHolder->addWidget(_list);
}

// Leaves the title empty, so the sheet draws none. The callbacks keep a pointer to `catalog`,
// which must outlive the sheet.
CatalogSheet::Setup bowSheetSetup(const CatalogData &catalog, std::function<void(int index)> onPick)
{
    CatalogSheet::Setup setup;
    setup.hint = QStringLiteral("Search brand, model or year");
    setup.brands = catalog.catalogBrands();
    setup.photos = true;
    setup.unverifiedNote = QStringLiteral("Some specs unverified");
    const CatalogData *source = &catalog;
    setup.candidates = [source](const QString &query, const std::optional<QString> &brand) {
        const QList<CatalogBow> &all = source->bowCatalog();
        QList<SearchEntry> out;
        for (const int index : filterCatalogBowIndexes(all, query, brand)) {
            const CatalogBow &bow = all.at(index);
            // The link is left empty, so an unverified bow shows the plain mark with "Some specs
            // unverified". The last value is the bow's place in the whole catalog, which onPhoto
            // and onPick work with.
            out.append({bow.brand, catalogBowTitle(bow), catalogBowSubtitle(bow), !bow.verified, QString(),
                        source->catalogImageFor(bow.id()), index});
        }
        return out;
    };
    setup.onPhoto = [source](QWidget *context, int index) {
        if (index >= 0 && index < source->bowCatalog().size())
            showGearDetailsPopup(context, catalogBowDetails(source->bowCatalog().at(index), *source));
    };
    setup.onPick = std::move(onPick);
    return setup;
}
