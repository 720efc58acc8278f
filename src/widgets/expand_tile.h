#pragma once

#include <QAbstractButton>
#include <QIcon>

class QLabel;

// The tile that opens and closes a section: an optional leading icon, the
// title over a muted subtitle, and an expand-more chevron that turns into
// expand-less while open. A click, Space or Enter flips it.
class ExpandTile : public QAbstractButton
{
    Q_OBJECT
public:
    ExpandTile(const QString &title, const QString &subtitle, const QIcon &leading = {}, QWidget *parent = nullptr);

    bool isExpanded() const { return isChecked(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showIcons();

    QIcon _leading;
    QLabel *_leadingLabel = nullptr;
    QLabel *_chevron;
};
