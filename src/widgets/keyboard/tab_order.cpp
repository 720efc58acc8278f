#include "widgets/keyboard/tab_order.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollArea>
#include <QSet>
#include <QWidget>

#include <vector>

namespace {

// Walks a page in the order of its layouts and lists the widgets that take the keys.
// Those that take them by click only stay in the list at their place: a segment that
// is no Tab stop just now still follows its neighbour for the arrows.
class LayoutWalk
{
public:
    explicit LayoutWalk(QWidget *root) : _root(root) { visit(root); }
    const std::vector<QWidget *> &chain() const { return _chain; }

private:
    // Widgets Qt builds from parts: the chain inside them is Qt's own.
    static bool isWholeField(const QWidget *widget)
    {
        return qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget)
               || (qobject_cast<const QAbstractScrollArea *>(widget) && !qobject_cast<const QScrollArea *>(widget));
    }

    void visit(QWidget *widget)
    {
        if (_seen.contains(widget) || (widget != _root && widget->isWindow()))
            return; // a dialog or popup keeps its own chain
        _seen.insert(widget);
        if (widget->focusPolicy() != Qt::NoFocus && !widget->focusProxy())
            _chain.push_back(widget);
        if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
            visitRowWidgets(view);
        if (isWholeField(widget))
            return;
        if (const QLayout *layout = widget->layout())
            visitLayout(layout);
        for (QObject *object : widget->children())
            if (auto *child = qobject_cast<QWidget *>(object))
                visit(child);
    }

    // The controls a list shows in its rows (a row's remove button) follow the list,
    // row by row, before what comes after the list.
    void visitRowWidgets(const QAbstractItemView *view)
    {
        const QAbstractItemModel *model = view->model();
        if (!model)
            return;
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
                if (QWidget *shown = view->indexWidget(model->index(row, column, view->rootIndex())))
                    visit(shown);
    }

    void visitLayout(const QLayout *layout)
    {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (QWidget *child = item->widget(); child && _root->isAncestorOf(child))
                visit(child);
            else if (const QLayout *inner = item->layout())
                visitLayout(inner);
        }
    }

    QWidget *_root;
    QSet<const QWidget *> _seen;
    std::vector<QWidget *> _chain;
};

// Qt's own dialogs (files, printing, messages) chain their parts themselves.
bool hasQtsOwnChain(const QWidget *window)
{
    for (const char *name : {"QFileDialog", "QAbstractPrintDialog", "QPageSetupDialog", "QMessageBox", "QInputDialog",
                             "QColorDialog", "QFontDialog", "QProgressDialog"})
        if (window->inherits(name))
            return true;
    return false;
}

} // namespace

TabOrder::TabOrder(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

TabOrder::~TabOrder()
{
    qApp->removeEventFilter(this);
}

void TabOrder::followLayout(QWidget *root)
{
    if (!root)
        return;
    const LayoutWalk walk(root);
    const std::vector<QWidget *> &chain = walk.chain();
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

bool TabOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget())
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    QWidget *window = static_cast<QWidget *>(watched)->window();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !hasQtsOwnChain(window))
        followLayout(window);
    return false;
}
