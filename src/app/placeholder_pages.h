#pragma once

#include <QWidget>

// Stand-in pages for screens that land later: each says what will be there.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(const QString &title, const QString &description, QWidget *parent = nullptr);
    QString title() const { return _title; }

private:
    QString _title;
};

// The root page of shell section `index` (0 Home ... 4 Profile).
QWidget *makeSectionPlaceholder(int index);
// The onboarding gate shown while there is no archer or nobody signed in or a guest.
QWidget *makeOnboardingPlaceholder();
