#pragma once

#include <QWidget>

// A stand-in page for a screen that is not part of this build yet: its title
// over a line that says what will be there.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(const QString &title, const QString &description, QWidget *parent = nullptr);
    QString title() const { return _title; }

private:
    QString _title;
};
