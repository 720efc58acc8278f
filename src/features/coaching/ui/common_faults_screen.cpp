/*
 * Fills a fixed page with a tutorial card, an introduction and a single card holding one row for
 * each entry of commonFaults(). Everything is built once in the constructor, and nothing is
 * rebuilt later. Tapping a row hands that fault's termKey to HelpTip, which shows the entry.
 */
#include "features/coaching/ui/common_faults_screen.h"

#include "features/coaching/common_faults.h"
#include "features/coaching/ui/coaching_parts.h"
#include "help/ui/controls/help_controls.h"
#include "widgets/form_controls.h"
#include "widgets/list_parts.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace coaching_parts;

CommonFaultsScreen::CommonFaultsScreen(QWidget *parent) : QWidget(parent)
{
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Common faults");
    bar.icon = QStringLiteral("flag");
    bar.showBackAtRoot = true;
    const PageFrame page = makePage(this, bar);
    page.column->addWidget(new TutorialCard(QStringLiteral("Common faults")));
    page.column->addWidget(text(QStringLiteral("Tap any fault for the full glossary entry, with what it looks like on "
                                               "paper and how to work on it."),
                                true, true));
    QFrame *card = listparts::card(nullptr, 8, 2);
    for (const CommonFault &fault : commonFaults()) {
        RowOptions row;
        row.icon = QStringLiteral("flag_outlined");
        row.title = fault.title;
        row.subtitle = fault.text;
        // The tap handler runs after the loop has moved on, so it captures its own copy of the key
        // instead of the loop reference.
        const QString key = fault.termKey;
        row.onTap = [this, key] { HelpTip::show(this, key); };
        QWidget *view = denseRow(row);
        view->setProperty("termKey", key);
        listparts::cardLayout(card)->addWidget(view);
    }
    page.column->addWidget(card);
    page.column->addStretch(1);
}
