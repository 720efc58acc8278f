/*
 * Lays out a column of three buttons and wraps it in a master-detail widget, so that a click shows
 * a tool beside the list. Every click constructs a fresh screen and hands it to openDetail with
 * the list widget as the starting point; nothing is kept here between clicks. The service registry
 * is the only shared state, passed on to the two screens that need it.
 */
#include "features/sight_tape/ui/tools_section_root.h"

#include "features/chrono/ui/chrono_screen.h"
#include "features/sight_tape/ui/sight_tape_screen.h"
#include "help/ui/screens/glossary_screen.h"
#include "theme/ui/style_properties.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QWidget *makeToolsSectionRoot(ServiceRegistry &services)
{
    auto *master = new QWidget;
    auto *column = new QVBoxLayout(master);
    column->setContentsMargins(16, 16, 16, 16);
    auto *title = new QLabel(QStringLiteral("Tools"));
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    auto *sightTape = new QPushButton(QStringLiteral("Sight tape"));
    setButtonVariant(sightTape, "option");
    column->addWidget(sightTape);
    auto *chrono = new QPushButton(QStringLiteral("Chronograph"));
    setButtonVariant(chrono, "option");
    column->addWidget(chrono);
    auto *terms = new QPushButton(QStringLiteral("Archery terms & concepts"));
    setButtonVariant(terms, "option");
    column->addWidget(terms);
    column->addStretch(1);
    // The click handlers and the default page factory run after this function has returned, so the
    // registry must outlive the returned widget.
    ServiceRegistry *registry = &services;
    QObject::connect(chrono, &QPushButton::clicked, master,
                     [master, registry] { openDetail(master, new ChronoScreen(*registry)); });
    QObject::connect(sightTape, &QPushButton::clicked, master,
                     [master, registry] { openDetail(master, new SightTapeScreen(*registry)); });
    QObject::connect(terms, &QPushButton::clicked, master, [master] { openDetail(master, new GlossaryScreen(1)); });
    return new MasterDetail(master, [registry] { return new SightTapeScreen(*registry); });
}
