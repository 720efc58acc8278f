/*
 * Turns a typed score into a handicap for the chosen round and lists the score that goes with a
 * range of handicaps. The constructor makes the fixed widgets once; rebuild() then empties and
 * refills the results area when the score is edited, when the round changes and at the end of
 * construction. _format drives the score's bound, the lookup and the table. _result and _table are
 * refilled in the same pass as the widgets, so result() and table() give what the page shows.
 */
#include "features/tools/ui/calculators/handicap_screen.h"

#include "features/tools/calculators/handicap.h"
#include "features/tools/ui/common/tool_page.h"
#include "features/tools/ui/tool_parts.h"
#include "help/ui/controls/help_controls.h"
#include "widgets/form_controls.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

// _format gets a round before the body runs, because the picker's start value, the score's upper
// bound and the first rebuild() read it.
HandicapScreen::HandicapScreen(QWidget *parent) : QWidget(parent), _format(RoundFormat::byId(u"wa18"))
{
    BrandAppBar::Options bar =
        ToolPage::barOptions(QStringLiteral("Handicap"), QStringLiteral("leaderboard"), ToolPage::BarHelp::helpAndTutorial);
    const tool_parts::PageFrame page = tool_parts::makePage(this, bar);
    QVBoxLayout *column = page.column;
    column->addWidget(new TutorialCard(QStringLiteral("Handicap")));
    column->addWidget(tool_parts::text(
        QStringLiteral("The Archery GB handicap puts a score on any round on one scale: 0 is a perfect archer, higher "
                       "is a wider spread. A handicap lets you compare a Portsmouth with a York, or this season with "
                       "last."),
        true));

    std::vector<QString> ids;
    for (const RoundFormat &f : Handicap::formats())
        ids.push_back(f.id());
    OptionPickerFieldBase::Options roundOptions;
    roundOptions.label = QStringLiteral("Round");
    roundOptions.helpTerm = QStringLiteral("handicap");
    OptionPickerField<QString>::Items items;
    items.options = ids;
    items.labelOf = [](const QString &id) { return RoundFormat::byId(id).name(); };
    items.value = _format.id();
    // An empty choice is ignored, so the page keeps the last round and _format stays set.
    items.onChanged = [this](const std::optional<QString> &id) {
        if (id)
            setFormat(RoundFormat::byId(*id));
    };
    _round = new OptionPickerField<QString>(roundOptions, items);
    _round->setObjectName(QStringLiteral("round"));
    column->addWidget(_round);

    NumberFieldOptions scoreOptions;
    scoreOptions.label = QStringLiteral("Your score");
    scoreOptions.min = 0;
    scoreOptions.max = _format.perfect();
    scoreOptions.helpTerm = QStringLiteral("handicap");
    _score = new NumberField(scoreOptions);
    _score->setObjectName(QStringLiteral("score"));
    column->addWidget(_score);
    connect(_score, &NumberField::edited, this, &HandicapScreen::rebuild);

    // The results sit in a widget of their own, so rebuild() can clear that layout without
    // touching the fields above it or the note below it.
    auto *results = new QWidget;
    _results = new QVBoxLayout(results);
    _results->setContentsMargins(0, 0, 0, 0);
    _results->setSpacing(8);
    column->addWidget(results);
    column->addWidget(new SectionNote(
        QStringLiteral("The values are worked out from the Archery GB handicap formula as revised in 2023. It matches "
                       "the published York and WA 1440 scores. It does not use bow style, age or gender, so it will "
                       "not name a classification.")));
    column->addStretch(1);
    // This comes last because rebuild() uses both _score and _results.
    rebuild();
}

// _format is stored first because rebuild() reads it. Writing the id back to the picker keeps it
// in step when the caller is other code and not the picker itself.
void HandicapScreen::setFormat(const RoundFormat &format)
{
    _format = format;
    _round->setValue(format.id());
    rebuild();
}

QString HandicapScreen::result() const
{
    return _result ? _result->text() : QString();
}

QList<std::pair<QString, QString>> HandicapScreen::table() const
{
    return _table;
}

void HandicapScreen::rebuild()
{
    // The hint and bound follow the round; the field keeps its text.
    _score->lineEdit()->setPlaceholderText(QStringLiteral("out of ") + QString::number(_format.perfect()));
    _score->setMax(_format.perfect());
    tool_parts::clear(_results);

    // toInt() fails on empty text and on text such as "12.5", so both get the prompt and not an
    // error.
    bool isNumber = false;
    const int score = _score->text().trimmed().toInt(&isNumber);
    std::optional<int> handicap;
    QString message;
    if (!isNumber) {
        message = QStringLiteral("Enter a score to see its handicap.");
    } else if (!(handicap = Handicap::forScore(_format, score))) {
        // The condition above also assigns: handicap stays empty when forScore() gives no value,
        // and the card below is then drawn in its plain style.
        message = QStringLiteral("That is more than the round allows.");
    } else {
        message = QStringLiteral("Handicap ") + QString::number(*handicap);
    }
    QFrame *card = tool_parts::card(nullptr, handicap.has_value());
    card->setObjectName(QStringLiteral("result"));
    // Each pass makes a new label, so _result has to be pointed at it again for result() to read
    // the current text.
    _result = tool_parts::text(message);
    if (handicap)
        tool_parts::styleText(_result, QFont::Bold, 1.4);
    card->layout()->addWidget(_result);
    _results->addWidget(card);

    _results->addWidget(new SectionHeader(QStringLiteral("What each handicap shoots")));
    QFrame *rows = tool_parts::card();
    // Without this the rows would pile up, eight more on each rebuild.
    _table.clear();
    // The steps are 10, 20 and so on up to 80. They depend on the round alone, so the table is
    // filled even when no score is typed.
    for (int h = 10; h <= 80; h += 10) {
        const QString title = QStringLiteral("Handicap ") + QString::number(h);
        const QString value = QString::number(Handicap::tableScore(_format, h));
        _table.append({title, value});
        auto *row = new QHBoxLayout;
        row->addWidget(tool_parts::text(title), 1);
        QLabel *number = tool_parts::text(value);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tool_parts::styleText(number, QFont::DemiBold);
        row->addWidget(number);
        // layout() returns a plain QLayout, which has no addLayout(). The cast relies on the card
        // being laid out by a QVBoxLayout.
        static_cast<QVBoxLayout *>(rows->layout())->addLayout(row);
    }
    _results->addWidget(rows);
}
