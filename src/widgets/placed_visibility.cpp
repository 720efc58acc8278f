#include "widgets/placed_visibility.h"

#include <QWidget>

void setVisibleInPage(QWidget *part, bool visible)
{
    if (!visible)
        part->hide();
    else if (part->parentWidget())
        part->show();
}
