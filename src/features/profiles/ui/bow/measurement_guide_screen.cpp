/*
 * Shows a bow's model with a chosen measurement drawn on it and writes entered values back to the
 * stored bow. page() reads bow and gear afresh on each build and makes all the widgets anew, so
 * what must survive a build is kept in _selected. A tap goes to tapRow(), which either selects and
 * rebuilds or hands over to _edit(). The dialog there saves through ProfileRepository and does not
 * touch the page itself; the rebuild hooked to store changes in the constructor brings the new
 * value in.
 */
#include "features/profiles/ui/bow/measurement_guide_screen.h"

#include "bow3d/bow_colors.h"
#include "bow3d/bow_mesh_builder.h"
#include "bow3d/ui/mesh_viewer.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/number_rules.h"
#include "support/service_registry.h"
#include "theme/app_theme.h"
#include "theme/ui/scheme_of.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_check.h"
#include "widgets/form_controls.h"
#include "widgets/number_field.h"
#include "widgets/keyboard/tap_keys.h"
#include "widgets/rebuilt_part.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

using namespace profiles;

namespace {

// Used by both the entry field and measuredValueProblem(), so that the two accept the same range.
// dimRange() gives the lowest value first, then the highest.
NumberFieldOptions measuredOptions(Dim dim)
{
    NumberFieldOptions options;
    options.label = QStringLiteral("Measured");
    options.unit = QStringLiteral("in");
    options.required = true;
    options.min = dimRange(dim).first;
    options.max = dimRange(dim).second;
    return options;
}

// A row of the measurement list, tinted while selected.
class DimRow : public QFrame
{
public:
    // `onTap` must be set: key and mouse handlers call it without a check.
    DimRow(Dim dim, const QString &value, const QColor &color, bool selected, std::function<void()> onTap)
        : _color(color), _selected(selected), _onTap(std::move(onTap))
    {
        setObjectName(dimShortName(dim));
        setCursor(Qt::PointingHandCursor);
        TapKeys::install(this, [this] { _onTap(); });
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        auto *texts = new QVBoxLayout;
        auto *title = plainLabel(dimLabel(dim));
        QFont font = title->font();
        font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        title->setFont(font);
        texts->addWidget(title);
        texts->addWidget(mutedLabel(dimHowTo(dim)));
        // Keeps the texts clear of the dot painted below, which spans x = 12 to 26 (centre 19,
        // radius 7). The 12 px margin and these 22 px put the texts at 34 or further.
        row->addSpacing(22);
        row->addLayout(texts, 1);
        auto *shown = plainLabel(value);
        shown->setWordWrap(false);
        shown->setStyleSheet(QStringLiteral("color: palette(highlight);"));
        row->addWidget(shown);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override { _onTap(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (_selected) {
            // The tint is a copy, so that the dot drawn afterwards keeps the full colour.
            QColor tint = _color;
            tint.setAlphaF(0.12);
            painter.fillRect(rect(), tint);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        painter.drawEllipse(QPointF(19, height() / 2.0), 7, 7);
    }

private:
    QColor _color;
    bool _selected;
    std::function<void()> _onTap;
};

} // namespace

// Runs the text through checkNumber() with the limits of the dialog's field, without needing a
// widget. The result is the message to show, or null when the value is fine.
std::optional<QString> measuredValueProblem(Dim dim, const QString &text)
{
    const NumberFieldOptions options = measuredOptions(dim);
    return checkNumber(text, {options.label, options.unit, true, options.min, options.max});
}

// Services and bow id are set in the initialiser list, before the body exists, because page()
// reads both.
MeasurementGuideScreen::MeasurementGuideScreen(ServiceRegistry &services, qint64 bowId, QWidget *parent)
    : QWidget(parent), _services(services), _bowId(bowId), _column(new QVBoxLayout(this))
{
    _column->setContentsMargins(0, 0, 0, 0);
    // Built anew as a whole on a change, keeping its scroll and the keys.
    _body = new RebuiltBody([this] { return page(); });
    _column->addWidget(_body);
    rebuildOnStoreChange(this, services, [this] { rebuild(); });
}

void MeasurementGuideScreen::tapRow(Dim dim)
{
    // An empty selection equals no measurement, so the first tap on a row always selects. A second
    // tap on the same row finds it equal and opens the entry without a rebuild; a tap on another
    // row moves the selection.
    if (_selected == dim) {
        _edit(dim);
        return;
    }
    _selected = dim;
    rebuild();
}

void MeasurementGuideScreen::rebuild()
{
    _body->rebuildNow();
}

// Returns a page without a parent for the body to take over. When the bow is no longer stored, the
// heading stands alone.
QWidget *MeasurementGuideScreen::page()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 32);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(roundGlyph(QStringLiteral("⟷"), 28));
    head->addWidget(titleLabel(QStringLiteral("Measure on the bow"), 1.4), 1);
    column->addLayout(head);

    const std::optional<BowProfile> found = _services.get<ProfileRepository>().bowById(_bowId);
    if (found) {
        const BowProfile bow = *found;
        QList<GearItem> gear;
        // The model is built with this bow's accessories, so gear on other bows is left out before
        // guideSpec() sees the list.
        for (const GearItem &item : _services.get<ArcherRepository>().gear())
            if (item.bowId == bow.id)
                gear << item;
        const BowSpec spec = guideSpec(bow, gear);
        const ColorScheme &scheme = themeOf(palette()).scheme();
        column->addWidget(mutedLabel(
            _selected ? bow.displayName() + QStringLiteral(". Tap ") + dimShortName(*_selected)
                            + QStringLiteral(" again below to enter it.")
                      : bow.displayName() + QStringLiteral(". Pick a measurement below to see where it's taken on the model.")));
        const std::shared_ptr<const BowMesh> mesh = buildBowMesh(spec);
        auto *viewer = new MeshViewer(mesh->tris, mesh->segments,
                                      std::make_shared<const PartColors>(bowColors(scheme, spec)), spec.ataIn, scheme);
        viewer->setPanelHeight(420);
        viewer->setInitialView(0.55, 0.1);
        const std::optional<Dim> selected = _selected;
        // An invalid colour when nothing is selected; the pill that styles itself with it is built
        // for a selection alone.
        const QColor color = selected ? dimColor(*selected, scheme) : QColor();
        const double drawLength = bow.drawLengthIn;
        // Everything is captured by value because the overlay paints long after this function's
        // locals are gone; the shared pointer keeps the mesh alive as well. The overlay is
        // therefore fixed to this build, and another selection or value shows up through a new
        // page.
        viewer->setOverlay([selected, color, spec, mesh, drawLength](QPainter &painter, const QSizeF &,
                                                                     const std::function<QPointF(const Vec3 &)> &project) {
            paintMeasurement(painter, selected, color, spec, *mesh, drawLength, project);
        });
        column->addWidget(viewer);
        if (_selected) {
            // The pill is a shortcut: it opens the entry in one click, where the row needs its
            // second tap.
            auto *pill = new QPushButton(dimShortName(*_selected) + QStringLiteral(": ") + dimValueText(bow, *_selected));
            pill->setObjectName(QStringLiteral("valuePill"));
            QColor fill = color;
            fill.setAlphaF(0.9);
            // The alpha has to be part of the colour text, as #AARRGGBB; the default name() would
            // drop it. An alpha of 0.9 comes out as e6 in front.
            pill->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; border-radius: 14px; padding: 6px 16px; }")
                                    .arg(fill.name(QColor::HexArgb)));
            connect(pill, &QPushButton::clicked, this, [this, dim = *_selected] { _edit(dim); });
            column->addWidget(pill, 0, Qt::AlignHCenter);
        }
        column->addWidget(new SectionHeader(QStringLiteral("Measurements")));
        auto *card = new QFrame;
        card->setProperty("role", QStringLiteral("card"));
        auto *rows = new QVBoxLayout(card);
        rows->setContentsMargins(0, 6, 0, 6);
        for (const Dim dim : allDims())
            rows->addWidget(new DimRow(dim, dimValueText(bow, dim), dimColor(dim, scheme), _selected == dim,
                                       [this, dim] { tapRow(dim); }));
        column->addWidget(card);
    }
    // Outside the check for the bow, so that a page with just the heading keeps it at the top too.
    column->addStretch();
    return page;
}

// Asks for one value and saves it if accepted. The bow is read twice: here to fill the field, and
// again on saving. A bow that is gone at the start opens nothing.
void MeasurementGuideScreen::_edit(Dim dim)
{
    const std::optional<BowProfile> bow = _services.get<ProfileRepository>().bowById(_bowId);
    if (!bow)
        return;
    // Opens without waiting, over the window: the page is built anew while it is open
    // (a store change), and the row that opened it with it.
    auto *dialog = new QDialog(window());
    dialog->setWindowTitle(dimLabel(dim));
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(titleLabel(dimLabel(dim), 1.2));
    column->addWidget(mutedLabel(dimHowTo(dim)));
    auto *field = new NumberField(measuredOptions(dim));
    field->setText(dimEntryText(*bow, dim));
    column->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = textButton(QStringLiteral("Cancel"));
    auto *save = filledButton(QStringLiteral("Save"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // A value that fails the check keeps the dialog open and brings the field into view, so
    // accept() is reached with a valid number alone.
    connect(save, &QPushButton::clicked, dialog, [dialog, field] {
        if (field->validate())
            dialog->accept();
        else
            FormCheck::reveal(field);
    });
    // Tied to this screen, while the value is read from a field that belongs to the dialog, so the
    // handler needs both alive when it runs.
    whenDialogFinishes(dialog, this, [this, dim, field](int result) {
        if (result != QDialog::Accepted)
            return;
        const double value = parseNum(field->text(), 0);
        // Starts from the bow as stored now, not the one the dialog opened with. If another
        // measurement changed meanwhile, that change stays and just `dim` is replaced; a bow
        // deleted meanwhile is not written back.
        if (const std::optional<BowProfile> stored = _services.get<ProfileRepository>().bowById(_bowId))
            _services.get<ProfileRepository>().saveBow(withValue(*stored, dim, value));
    });
    dialog->open();
}
