#pragma once

#include "data/models/chrono_reading_entry.h"
#include "features/chrono/models/chrono_reading.h"
#include "features/chrono/screen/chrono_history.h"

#include <QColor>
#include <QFrame>

#include <functional>
#include <optional>

// The colour of an acoustics rating in the widget's theme.
QColor acousticsColor(const QWidget *widget, AcousticsRating rating);
QString acousticsWord(AcousticsRating rating);
// Opens the "How accurate is this?" sheet and returns at once.
void showChronoAccuracyInfo(QWidget *context);

// One measured reading with its "Use" button.
class ChronoReadingCard : public QFrame
{
    Q_OBJECT
public:
    ChronoReadingCard(const ChronoReading &reading, std::function<void()> onUse, bool large, QWidget *parent = nullptr);
};

// One saved reading; a tap opens its detail sheet when there is an analysis.
class ChronoHistoryEntryCard : public QFrame
{
    Q_OBJECT
public:
    ChronoHistoryEntryCard(const ChronoReadingEntry &entry, std::optional<ChronoHistoryAnalysis> analysis,
                           std::function<void()> onDelete, QWidget *parent = nullptr);
    bool outlier() const { return _outlier; }
    void showDetail();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ChronoReadingEntry _entry;
    std::optional<ChronoHistoryAnalysis> _analysis;
    bool _outlier = false;
};

QString chronoRecordedText(const QDateTime &at);
