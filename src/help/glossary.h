#pragma once

#include "help/help_types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The glossary's tables and lookups. The terms come from the help content; the
// tables below are fixed.

// The six glossary lists in order (field terms are not part of it).
const QList<Term> &glossary();
// The field terms that explain form fields and tool settings.
const QList<Term> &inputTerms();

// The eight category names in the order the Terms tab offers them.
const QStringList &glossaryCategories();
// The categories of the 72 core terms, in order.
const QList<std::pair<QString, QString>> &termCategories();
// Each tool's help key with the keys of the terms that tool uses, in the order shown.
const QList<std::pair<QString, QStringList>> &toolTerms();
// The term keys of one tool, or none for a key that is no tool's.
std::optional<QStringList> toolTermsFor(const QString &tool);
// The keys an intermediate archer is assumed to know.
const QStringList &basicTerms();
bool isBasicTerm(const QString &key);

// The term for a key: exact key in the glossary, then in the field terms, then the
// first glossary term whose lower-cased title starts with the key. An empty key finds none.
const Term *termFor(const QString &key);
// The glossary terms whose key or short title (3 characters or more) occurs in the text.
QList<const Term *> termsIn(const QString &text);
// The stored category, else the core term's, else "Tool settings".
QString shownCategory(const Term &term);
