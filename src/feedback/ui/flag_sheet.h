#pragma once

#include "feedback/analysis_record.h"
#include "feedback/metric_map.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AnalysisLog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The number a result screen asks for with a flag ("what did your chronograph say?"):
// stored under `key` in the flag's extra map and in the measurements.
struct FlagReferenceField
{
    QString key;
    QString label;
};

// "What looks off?": reasons as chips, an optional reference number, a comment, the
// switch that sends the photos along, and "Send for review".
class FlagSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxComment = 500;
    static constexpr const char *sentText = "Thanks -- flagged for review.";
    static constexpr const char *savedText = "Thanks -- saved, and it will be sent when you're online.";

    FlagSheet(AnalysisLog &log, AnalysisRecord record, QStringList photos, MetricMap extra,
              std::optional<FlagReferenceField> reference, QWidget *parent = nullptr);

    // Called once when sending has finished, with whether the flag reached the backend.
    void setOnDone(std::function<void(bool sent)> done) { _done = std::move(done); }

    bool canSend() const;
    void send();
    QList<QPushButton *> chips() const { return _chips; }
    QLineEdit *referenceInput() const { return _reference; }
    QPlainTextEdit *commentInput() const { return _comment; }
    QCheckBox *photoSwitch() const { return _photos; }
    QPushButton *sendButton() const { return _send; }

private:
    void update();

    AnalysisLog &_log;
    AnalysisRecord _record;
    QStringList _photoFiles;
    MetricMap _extra;
    std::optional<FlagReferenceField> _referenceField;
    QStringList _selected;
    QList<QPushButton *> _chips;
    QLineEdit *_reference = nullptr;
    QPlainTextEdit *_comment = nullptr;
    QLabel *_counter = nullptr;
    QCheckBox *_photos = nullptr;
    QPushButton *_send = nullptr;
    QStackedWidget *_sendStack = nullptr;
    bool _sending = false;
    std::function<void(bool)> _done;
};

// Opens the flag sheet over `context`; when it closes after sending, a short message
// on `context` says whether the flag went out or waits.
void showFlagSheet(QWidget *context, const AnalysisRecord &record, const QStringList &photos, const MetricMap &extra,
                   const std::optional<FlagReferenceField> &reference, AnalysisLog *log = nullptr);
