#pragma once

#include <QDate>
#include <QWidget>

// A small box with the month (capitals), the day and an icon; filled in the secondary
// colour when highlighted, else in the secondary container.
class DateBadge : public QWidget
{
    Q_OBJECT
public:
    DateBadge(const QDate &date, bool highlighted, const QString &icon, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    bool highlighted() const { return _highlighted; }
    QString monthText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDate _date;
    bool _highlighted;
    QString _icon;
};
