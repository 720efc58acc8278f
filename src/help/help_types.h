#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The picture a guide section shows under its text.
enum class GuideDiagram { none, bowAnatomy, arrow, paperTears };

// One section of a guide or tutorial: plain text, paragraphs separated by "\n\n".
struct GuideSection
{
    QString title;
    QString body;
    GuideDiagram diagram = GuideDiagram::none;
};

// A guide of the guides library, and the record of every tutorial.
struct Guide
{
    QString title;
    QString icon; // stock icon name
    QString summary;
    QList<GuideSection> sections;
};

// One glossary entry. `category` is empty for the core and field terms.
struct Term
{
    QString key;
    QString title;
    QString body;
    QStringList related;
    QString category;

    // The title cut at the first " (": what chips and links show.
    QString shortTitle() const
    {
        const qsizetype cut = title.indexOf(QStringLiteral(" ("));
        return cut < 0 ? title : title.left(cut);
    }
};
