#pragma once

#include <QWidget>

// Stand-in until the shared visual kit provides these: a round portrait for an
// archer's avatar text ("file:" + path or "preset:" + number) with the name's
// initial, and the brand mark.
class ArcherAvatar : public QWidget
{
    Q_OBJECT
public:
    ArcherAvatar(const QString &avatar, const QString &name, int radius, QWidget *parent = nullptr);
    void setProfile(const QString &avatar, const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _avatar;
    QString _name;
    int _radius;
};

class BrandMark : public QWidget
{
    Q_OBJECT
public:
    explicit BrandMark(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
