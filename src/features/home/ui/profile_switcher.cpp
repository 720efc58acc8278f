/*
 * Lists the stored archer profiles in a sheet and acts on the one value the sheet closes with: a
 * profile id, the newProfile marker, or nothing. Profiles and active id are read once, before the
 * sheet opens, and copied into the function that builds its content. The row buttons only close
 * the sheet; switching the archer or opening the form happens in the result callback. That
 * callback runs later, so it guards the context widget with a QPointer, while the registry is held
 * by reference and has to outlive the sheet.
 */
#include "features/home/ui/profile_switcher.h"

#include "data/archer_repository.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/archer_avatar.h"
#include "widgets/box_layouts.h"
#include "widgets/icons/stock_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The value the sheet closes with for "New profile".
constexpr qint64 newProfile = -1;

// Returns a button without a parent, which the caller has to place in a layout. The row's own
// layout makes leading, the label and the check mark children of the button, so they are deleted
// with it.
QPushButton *profileRow(QWidget *leading, const QString &name, bool active)
{
    auto *row = new QPushButton;
    row->setObjectName(name);
    row->setAccessibleName(name);
    setButtonVariant(row, "option");
    row->setMinimumHeight(56);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 6, 16, 6);
    line->setSpacing(14);
    line->addWidget(leading);
    auto *label = styledText(name, nullptr, 1.0, active ? 600 : -1);
    // The name is free text. Without this QLabel would guess the format and could render a name
    // containing tags as rich text.
    label->setTextFormat(Qt::PlainText);
    line->addWidget(label, 1);
    if (active) {
        auto *check = new StockIconBox(QStringLiteral("check"), 20, &ColorScheme::primary);
        check->setObjectName(QStringLiteral("activeCheck"));
        line->addWidget(check);
    }
    return row;
}

// A round avatar holding the add-person icon.
class AddPersonAvatar : public QWidget
{
public:
    // The fixed 40 by 40 size matches the paint code, where a 20 pixel icon at offset 10 sits in
    // the middle.
    AddPersonAvatar() { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme s = schemeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(s.primaryContainer));
        p.drawEllipse(QRectF(rect()));
        paintStockIcon(p, QStringLiteral("person_add"), QRectF(10, 10, 20, 20), QColor::fromRgba(s.onPrimaryContainer));
    }
};

} // namespace

AdaptiveSheet *switchProfile(QWidget *context, ServiceRegistry &services)
{
    const ArcherRepository &archers = services.get<ArcherRepository>();
    const QList<ArcherProfile> profiles = archers.archers();
    const std::optional<qint64> activeId = archers.activeId();
    AdaptiveSheetOptions options;
    options.showDragHandle = true;
    // Turns null when the widget is destroyed, so the later callbacks can tell whether it still
    // exists.
    const QPointer<QWidget> owner(context);
    return openAdaptiveSheet(
        [profiles, activeId](AdaptiveSheet &sheet) {
            auto *list = new QWidget;
            list->setObjectName(QStringLiteral("profileSwitcher"));
            auto *column = new QVBoxLayout(list);
            column->setContentsMargins(8, 0, 8, 24);
            column->setSpacing(2);
            for (const ArcherProfile &archer : profiles) {
                auto *row = profileRow(new ArcherAvatar(archer, 20), archer.name, archer.id == activeId);
                const qint64 id = archer.id.value_or(0);
                // With the sheet as context object, the connection ends with the sheet, so the
                // captured reference is not used after it is gone.
                QObject::connect(row, &QPushButton::clicked, &sheet, [&sheet, id] { sheet.closeWith(QVariant(id)); });
                column->addWidget(row);
            }
            auto *add = profileRow(new AddPersonAvatar, QStringLiteral("New profile"), false);
            QObject::connect(add, &QPushButton::clicked, &sheet,
                             [&sheet] { sheet.closeWith(QVariant(newProfile)); });
            column->addWidget(add);
            return list;
        },
        context,
        [owner, &services](const std::optional<QVariant> &value) {
            // No value means the sheet was closed without a choice; the active archer stays as it
            // is.
            if (!value)
                return;
            const qint64 id = value->toLongLong();
            // The marker shares the number space of the ids, so no stored profile may have the id
            // -1.
            if (id == newProfile) {
                // The sheet is gone first; the form opens on the next turn.
                if (owner)
                    QTimer::singleShot(0, owner, [owner, &services] {
                        if (owner)
                            showArcherForm(owner, services, std::nullopt);
                    });
                return;
            }
            // A failed switch is logged here, so a standard exception does not escape into the
            // code that invoked the callback.
            try {
                services.get<ArcherRepository>().setActive(id);
            } catch (const std::exception &error) {
                ErrorLog::recordUncaught(QStringLiteral("Switch profile: ") + QString::fromUtf8(error.what()));
            }
        },
        options);
}
