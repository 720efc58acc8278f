/*
 * Builds the reading pages of the help: a guide with its list of sections, one section's text, and
 * a tutorial with all its sections in cards on one page. A section's body is split into paragraphs
 * at blank lines and followed by the diagram its enum value selects, if there is one. Clicking a
 * section row pushes that section's page, and openTutorial() looks a tutorial up by key before
 * pushing its page. The shot sequence page comes from a builder function kept in a static, so
 * setShotSequencePage() has to run before makeShotSequencePage() can return a page.
 */
#include "help/ui/screens/guide_screens.h"

#include "features/tuning/ui/tuning_diagrams.h"
#include "help/guides.h"
#include "help/ui/diagrams/arrow_diagram.h"
#include "help/ui/diagrams/bow_anatomy_diagram.h"
#include "help/ui/screens/help_pages.h"
#include "theme/ui/style_properties.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A filled circle in the primary-container colour holding a section number.
class NumberBadge : public QWidget
{
public:
    NumberBadge(int number, QWidget *parent)
        : QWidget(parent)
        , _number(number)
    {
        // The equal sides make the ellipse drawn over the whole widget a circle.
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &c = themeColors(this);
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(c.primaryContainer));
        p.drawEllipse(QRectF(rect()));
        p.setPen(rgba(c.onPrimaryContainer));
        QFont f = font();
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, QString::number(_number));
    }

private:
    int _number;
};

// Plain text keeps Qt from reading characters such as < as markup, so the text shows just as
// written.
QLabel *paragraphLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Summaries at 1.4 lines, section bodies at 1.5.
constexpr int summaryLineHeight = 140;
constexpr int bodyLineHeight = 150;

QLabel *mutedParagraph(const QString &text, QWidget *parent)
{
    QLabel *label = spacedParagraph(text, summaryLineHeight, parent);
    setStyleRole(label, "muted");
    return label;
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    setStyleRole(frame, "card");
    return frame;
}

} // namespace

// Returns null when there is no diagram, so callers test the result before adding it to a layout.
// The switch has no default, which lets the compiler warn about an enum value without a case; the
// return after it covers values outside the enum.
QWidget *makeGuideDiagram(GuideDiagram diagram, QWidget *parent)
{
    switch (diagram) {
    case GuideDiagram::none:
        return nullptr;
    case GuideDiagram::bowAnatomy:
        return new BowAnatomyDiagram(260, true, parent);
    case GuideDiagram::arrow:
        return new ArrowDiagram(parent);
    case GuideDiagram::paperTears: {
        auto *row = new QWidget(parent);
        row->setObjectName(QStringLiteral("paperTears"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        for (const char *option : {"Nock high", "Nock left"})
            layout->addWidget(new StepDiagramView(StepDiagram::paperTear, QString::fromUtf8(option), 84, false, row));
        // Takes up the spare width, so the two views stay together at the left.
        layout->addStretch(1);
        return row;
    }
    }
    return nullptr;
}

GuideDetailScreen::GuideDetailScreen(const Guide &guide, QWidget *parent)
    : QWidget(parent)
    , _guide(guide)
{
    setObjectName(QStringLiteral("guideDetailScreen"));
    QVBoxLayout *column = helpPageColumn(this, guide.title, QStringLiteral("menu_book_outlined"));
    column->addWidget(mutedParagraph(guide.summary, this));
    // A guide without sections shows only its summary, not an empty card.
    if (!guide.sections.isEmpty()) {
        QFrame *list = card(this);
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 4, 0, 4);
        rows->setSpacing(0);
        for (qsizetype i = 0; i < guide.sections.size(); ++i) {
            // A divider goes before each row but the first, so four sections get three lines and
            // none at the card's edges.
            if (i > 0) {
                auto *divider = new QFrame(list);
                setStyleRole(divider, "divider");
                rows->addWidget(divider);
            }
            auto *row = new QPushButton(list);
            row->setObjectName(QStringLiteral("sectionRow"));
            setButtonVariant(row, "option");
            row->setAccessibleName(guide.sections[i].title);
            auto *inner = new QHBoxLayout(row);
            inner->setContentsMargins(12, 10, 12, 10);
            inner->setSpacing(12);
            // Readers see numbers from 1, while openSection() takes the index from 0.
            inner->addWidget(new NumberBadge(int(i) + 1, row));
            auto *title = new QLabel(guide.sections[i].title, row);
            title->setWordWrap(true);
            inner->addWidget(title, 1);
            inner->addWidget(new StockIconBox(QStringLiteral("chevron_right"), 20, std::nullopt, row));
            // The button's own size hint ignores the layout inside it, so the height is set from
            // that layout after its contents are added.
            row->setMinimumHeight(inner->sizeHint().height());
            connect(row, &QPushButton::clicked, this, [this, i] { openSection(int(i)); });
            rows->addWidget(row);
        }
        column->addWidget(list);
    }
    column->addStretch(1);
}

// An index outside the list does nothing: with three sections, 0 to 2 open a page, while -1 and 3
// are ignored.
void GuideDetailScreen::openSection(int index)
{
    if (index < 0 || index >= _guide.sections.size())
        return;
    pushHelpPage(this, new GuideSectionScreen(_guide.title, _guide.sections[index]));
}

GuideSectionScreen::GuideSectionScreen(const QString &guideTitle, const GuideSection &section, QWidget *parent)
    : QWidget(parent)
    , _paragraphs(section.body.split(QStringLiteral("\n\n")))
{
    setObjectName(QStringLiteral("guideSectionScreen"));
    QVBoxLayout *column = helpPageColumn(this, guideTitle, QStringLiteral("menu_book_outlined"));
    auto *title = paragraphLabel(section.title, this);
    setTextScale(title, 1.5);
    column->addWidget(title);
    // "A\n\nB" gives two labels, while a single line break stays inside its paragraph. An empty
    // body still gives one empty paragraph. The const view keeps the loop from detaching the
    // shared Qt list.
    for (const QString &paragraph : std::as_const(_paragraphs))
        column->addWidget(spacedParagraph(paragraph, bodyLineHeight, this));
    if (QWidget *diagram = makeGuideDiagram(section.diagram, this))
        column->addWidget(diagram);
    column->addStretch(1);
}

// The heading is the key the page was opened with, not guide.title; the app bar just says
// "Tutorial".
TutorialScreen::TutorialScreen(const QString &tutorialKey, const Guide &guide, QWidget *parent)
    : QWidget(parent)
    , _key(tutorialKey)
{
    setObjectName(QStringLiteral("tutorialScreen"));
    QVBoxLayout *column = helpPageColumn(this, QStringLiteral("Tutorial"), QStringLiteral("school_outlined"));
    auto *key = paragraphLabel(tutorialKey, this);
    setTextScale(key, 1.6);
    column->addWidget(key);
    column->addWidget(mutedParagraph(guide.summary, this));
    for (qsizetype i = 0; i < guide.sections.size(); ++i) {
        const GuideSection &section = guide.sections[i];
        QFrame *box = card(this);
        box->setObjectName(QStringLiteral("tutorialSection"));
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(16, 14, 16, 16);
        inner->setSpacing(10);
        auto *head = new QHBoxLayout;
        head->setSpacing(12);
        head->addWidget(new NumberBadge(int(i) + 1, box));
        auto *title = paragraphLabel(section.title, box);
        setTextScale(title, 1.15, 500);
        head->addWidget(title, 1);
        inner->addLayout(head);
        for (const QString &paragraph : section.body.split(QStringLiteral("\n\n")))
            inner->addWidget(spacedParagraph(paragraph, bodyLineHeight, box));
        // The diagram gets the card as its parent, so it is destroyed with it.
        if (QWidget *diagram = makeGuideDiagram(section.diagram, box))
            inner->addWidget(diagram);
        column->addWidget(box);
    }
    column->addStretch(1);
}

namespace {
// A static inside a function is created on first use, so the builder can be set from any start-up
// code without depending on the order of globals. It stays empty until then.
std::function<QWidget *()> &shotSequenceBuilder()
{
    static std::function<QWidget *()> builder;
    return builder;
}
} // namespace

// A later call replaces the earlier builder, and passing an empty function takes the page away
// again.
void setShotSequencePage(std::function<QWidget *()> builder)
{
    shotSequenceBuilder() = std::move(builder);
}

// Calling an empty std::function throws, so it is tested first and null stands for no page. The
// builder runs anew on each call; openGuide() checks the result before pushing it.
QWidget *makeShotSequencePage()
{
    return shotSequenceBuilder() ? shotSequenceBuilder()() : nullptr;
}

// A key without a tutorial is ignored and no page is pushed.
void openTutorial(QWidget *from, const QString &key)
{
    const Guide *tutorial = tutorialFor(key);
    if (!tutorial)
        return;
    pushHelpPage(from, new TutorialScreen(key, *tutorial));
}
