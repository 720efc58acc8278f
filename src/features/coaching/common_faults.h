#pragma once

#include <QList>
#include <QString>

// A shooting fault archers often ask about, with the glossary term that explains it.
struct CommonFault
{
    QString title;
    QString text;
    QString termKey;
};

// The five faults, in the order the list shows them.
const QList<CommonFault> &commonFaults();
