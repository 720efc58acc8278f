/*
 * Lays out a clickable row of icon, title, subtitle and chevron, in one of two looks fixed at
 * construction by reminderDue. The subtitle is worked out once from the event and the given day,
 * so a later day needs a new card. Mouse and keyboard both end in the same callback, which may be
 * empty.
 */
#include "features/home/ui/marked_event_card.h"

#include "features/home/events_column.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "theme/ui/theme_follower.h"
#include "widgets/box_layouts.h"
#include "widgets/icons/stock_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

MarkedEventCard::MarkedEventCard(const ArcheryEvent &event, bool reminderDue, const QDate &today,
                                 std::function<void()> open, QWidget *parent)
    : QFrame(parent)
    , _reminderDue(reminderDue)
    , _subtitle(home::markedSubtitle(event, today))
    , _open(std::move(open))
{
    setObjectName(QStringLiteral("markedEventCard"));
    setStyleRole(this, "card");
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(event.title);
    const SchemeRole ink = reminderDue ? &ColorScheme::onSecondaryContainer : &ColorScheme::onSurface;
    if (reminderDue) {
        setAutoFillBackground(true);
        // The style sheet holds the colour as literal text, so a theme change has to write it
        // again.
        const auto fill = [this] {
            setStyleSheet(QStringLiteral("MarkedEventCard { background: %1; border-radius: 12px; border: none; }")
                              .arg(schemeColor(&ColorScheme::secondaryContainer).name()));
        };
        fill();
        rebuildOnThemeChange(this, fill);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(reminderDue ? new StockIconBox(QStringLiteral("bell_ringing"), 22, ink)
                               : new StockIconBox(QStringLiteral("star"), 22, &ColorScheme::secondary));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = styledText(event.title, nullptr, 1.0, 600);
    // Without this QLabel guesses the format, and a title that looks like HTML would show as rich
    // text.
    title->setTextFormat(Qt::PlainText);
    auto *subtitle = styledText(_subtitle, reminderDue ? nullptr : "muted", 0.9);
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setObjectName(QStringLiteral("markedWhen"));
    for (QLabel *label : {title, subtitle}) {
        if (reminderDue)
            followSchemeColor(label, QPalette::WindowText, ink);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    row->addWidget(new StockIconBox(QStringLiteral("chevron_right"), 20, reminderDue ? ink : &ColorScheme::onSurfaceVariant));
}

void MarkedEventCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the card does nothing, so a press can be cancelled by dragging off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _open)
        _open();
}

void MarkedEventCard::keyPressEvent(QKeyEvent *event)
{
    // Without a callback even these keys go to QFrame, whose default handling leaves them to the
    // parent widget.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _open)
        _open();
    else
        QFrame::keyPressEvent(event);
}
