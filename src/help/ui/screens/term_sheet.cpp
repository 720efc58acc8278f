/*
 * Builds the scrolling body of a glossary term's sheet and opens such sheets. A click on a related
 * chip does not open anything itself: it closes the sheet with the chip's key as the result. The
 * close callback in openTermSheet receives that key and calls openTermSheet again, so sheets
 * follow one another instead of piling up.
 */
#include "help/ui/screens/term_sheet.h"

#include "ballistics/fletching_drag.h"
#include "help/glossary.h"
#include "widgets/flow_row.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/kit/fletching_widgets.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TermSheet::TermSheet(const Term &term, AdaptiveSheet *sheet, QWidget *parent)
    : QWidget(parent)
    , _key(term.key)
{
    setObjectName(QStringLiteral("termSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(12);

    auto *title = new QLabel(term.title, content);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    title->setFont(titleFont);
    column->addWidget(title);

    auto *body = new QLabel(term.body, content);
    body->setObjectName(QStringLiteral("termBody"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(body);

    // The gallery depends on this exact key; if the glossary entry's key changes, the pictures
    // disappear without an error.
    if (term.key == QLatin1String("fletching profile")) {
        auto *gallery = new QWidget(content);
        auto *flow = new FlowRow(gallery, 8, 12);
        for (const FletchingDrag &entry : fletchingDragCoefficients()) {
            auto *tile = new QWidget(gallery);
            // One fixed width lines the tiles up in the flow and makes long captions wrap beneath
            // their picture.
            tile->setFixedWidth(92);
            auto *tileColumn = new QVBoxLayout(tile);
            tileColumn->setContentsMargins(0, 0, 0, 0);
            tileColumn->setSpacing(4);
            tileColumn->addWidget(new FletchingDiagram(entry.description, 44, tile), 0, Qt::AlignHCenter);
            auto *caption = new QLabel(entry.description, tile);
            caption->setWordWrap(true);
            caption->setAlignment(Qt::AlignHCenter);
            QFont small = caption->font();
            small.setPointSizeF(small.pointSizeF() * 0.8);
            caption->setFont(small);
            setStyleRole(caption, "muted");
            tileColumn->addWidget(caption);
            flow->addWidget(tile);
            ++_pictures;
        }
        column->addWidget(gallery);
    }

    // Keys that find no term are dropped here, so a stale reference gives no dead chip, and a term
    // whose references all fail gets no chip row.
    QList<const Term *> related;
    for (const QString &key : term.related) {
        if (const Term *t = termFor(key))
            related.append(t);
    }
    if (!related.isEmpty()) {
        auto *chips = new QWidget(content);
        auto *flow = new FlowRow(chips, 8, 8);
        for (const Term *t : std::as_const(related)) {
            auto *chip = new QPushButton(t->shortTitle(), chips);
            chip->setObjectName(QStringLiteral("relatedChip"));
            setButtonVariant(chip, "chip");
            // The handler captures its own copy of the key, so it does not rely on the term
            // pointer at click time.
            const QString key = t->key;
            // Using this as the context ends the connection with the body. The sheet is captured
            // as a plain pointer, so it must outlive the body; with a null sheet the chips are
            // shown but do nothing.
            QObject::connect(chip, &QPushButton::clicked, this, [sheet, key] {
                if (sheet)
                    sheet->closeWith(key);
            });
            flow->addWidget(chip);
            // Appended together with the chip, which keeps chipKeys() in the order on screen.
            _chips.append(t->key);
        }
        column->addWidget(chips);
    }

    auto *footer = new QLabel(QStringLiteral("More terms under Coaching > Archery terms & concepts."), content);
    footer->setWordWrap(true);
    QFont small = footer->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    footer->setFont(small);
    setStyleRole(footer, "muted");
    column->addWidget(footer);
    // Takes up the spare height, so a short term stays at the top of a tall sheet.
    column->addStretch(1);
}

void openTermSheet(QWidget *context, const QString &key)
{
    const Term *term = termFor(key);
    if (!term || !context)
        return;
    // The sheet's owner is the window, so that a chip's next sheet survives the first.
    QPointer<QWidget> host = context->window();
    AdaptiveSheetOptions options;
    options.showDragHandle = true;
    options.isScrollControlled = true;
    // The builder captures the term by pointer, so the glossary entry must still exist when the
    // body is built.
    openAdaptiveSheet([term](AdaptiveSheet &sheet) -> QWidget * { return new TermSheet(*term, &sheet); }, host,
                      [host](const std::optional<QVariant> &value) {
                          // A sheet closed without a string result ends the chain. The guarded
                          // host pointer turns null if the window is destroyed while the sheet is
                          // open, and then nothing opens either.
                          if (host && value && value->typeId() == QMetaType::QString)
                              openTermSheet(host, value->toString());
                      },
                      options);
}
