#pragma once

#include "feedback/analysis_record.h"
#include "feedback/ui/flag_sheet.h"

#include <QWidget>

#include <optional>

class QToolButton;

// "Disagree?" and a flag icon under an analysis result; either opens the flag sheet.
// Without a record it takes no space and shows nothing.
class DisagreeButton : public QWidget
{
    Q_OBJECT
public:
    DisagreeButton(std::optional<AnalysisRecord> record, QStringList photos = {}, MetricMap extra = {},
                   std::optional<FlagReferenceField> reference = std::nullopt, QWidget *parent = nullptr);

    void open();
    QToolButton *icon() const { return _icon; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<AnalysisRecord> _record;
    QStringList _photos;
    MetricMap _extra;
    std::optional<FlagReferenceField> _reference;
    QToolButton *_icon = nullptr;
};
