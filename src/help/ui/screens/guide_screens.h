#pragma once

#include <functional>

#include "help/help_types.h"

#include <QWidget>

// The picture a section shows under its text, or none.
QWidget *makeGuideDiagram(GuideDiagram diagram, QWidget *parent = nullptr);

// One guide: its summary and a numbered list of its sections.
class GuideDetailScreen : public QWidget
{
    Q_OBJECT
public:
    explicit GuideDetailScreen(const Guide &guide, QWidget *parent = nullptr);
    const Guide &guide() const { return _guide; }
    // Opens section `index` (as a click on its row does).
    void openSection(int index);

private:
    Guide _guide;
};

// One section of a guide: its title, paragraphs and picture.
class GuideSectionScreen : public QWidget
{
    Q_OBJECT
public:
    GuideSectionScreen(const QString &guideTitle, const GuideSection &section, QWidget *parent = nullptr);
    QStringList paragraphs() const { return _paragraphs; }

private:
    QStringList _paragraphs;
};

// A tool's tutorial on one page.
class TutorialScreen : public QWidget
{
    Q_OBJECT
public:
    TutorialScreen(const QString &tutorialKey, const Guide &guide, QWidget *parent = nullptr);
    QString tutorialKey() const { return _key; }

private:
    QString _key;
};

// The animated shot sequence lives with the practice pages: start-up hands its
// builder in (an empty one takes it back). The guides list opens it for "The shot
// sequence"; without a builder that guide opens nothing.
void setShotSequencePage(std::function<QWidget *()> builder);
QWidget *makeShotSequencePage();

// Pushes the tutorial of `key` on the navigation stack `from` belongs to; nothing
// when no tutorial has that key.
void openTutorial(QWidget *from, const QString &key);
