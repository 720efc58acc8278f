/*
 * Builds plain rows, columns and text labels that come back without a parent, so the caller has to
 * place them in a layout or under a parent that will own them.
 */
#include "widgets/box_layouts.h"

#include "theme/ui/style_properties.h"

#include <QBoxLayout>
#include <QLabel>
#include <QWidget>

namespace {

QWidget *box(QBoxLayout::Direction direction, const std::vector<QWidget *> &children, int spacing)
{
    auto *w = new QWidget;
    auto *layout = new QBoxLayout(direction, w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Adding a child to the layout also makes the new box its parent, so the box deletes it.
    for (QWidget *c : children)
        layout->addWidget(c);
    return w;
}

} // namespace

QWidget *hbox(const std::vector<QWidget *> &children, int spacing)
{
    return box(QBoxLayout::LeftToRight, children, spacing);
}

QWidget *vbox(const std::vector<QWidget *> &children, int spacing)
{
    return box(QBoxLayout::TopToBottom, children, spacing);
}

QLabel *styledText(const QString &text, const char *role, double scale, int weight)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    if (role)
        setStyleRole(label, role);
    // With the default scale and weight no font is set, and the label goes on following the
    // inherited one. A scale of 1.5 turns 10 pt into 15 pt.
    if (scale != 1.0 || weight >= 0) {
        QFont f = label->font();
        f.setPointSizeF(f.pointSizeF() * scale);
        if (weight >= 0)
            f.setWeight(QFont::Weight(weight));
        label->setFont(f);
    }
    return label;
}
