#pragma once

#include "support/timer_scheduler.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class LocationLookup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

// The one text field for a place ("Tacoma, WA 98402"). It suggests places while the
// user types (a five-digit US postal code asks the postal service alone), fills itself
// from the device on "Use my location", and can fill itself silently at start.
class LocationField : public QWidget
{
    Q_OBJECT
public:
    static constexpr int debounceMs = 500;
    static constexpr int messageMs = 4000;

    struct Options
    {
        QString label = QStringLiteral("Location");
        std::optional<QString> hint;
        bool required = false;
        std::function<void(const QString &)> onPicked;
        bool autoLocate = false;
        QString text; // the starting text
    };

    explicit LocationField(Options options, QWidget *parent = nullptr, LocationLookup *lookup = nullptr,
                           TimerScheduler *scheduler = nullptr);
    ~LocationField() override;

    QString text() const;
    void setText(const QString &text);
    QLineEdit *editor() const { return _edit; }
    QStringList suggestions() const { return _suggestions; }
    bool isSearching() const { return _searching; }
    bool isLocating() const { return _locating; }
    // The validation message shown, if any.
    std::optional<QString> error() const { return _error; }
    // Validates as a form does on saving: "Required" for a blank required field.
    bool validate();

    // The device lookup; silent lookups keep typed text and never show a message.
    void _useMyLocation(bool silent = false);
    // Picks the suggestion at `index`.
    void pick(int index);

    static constexpr const char *failureMessage = "Couldn't find your location. Type a city or postal code instead.";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _onChanged(const QString &text);
    void runSearch(const QString &query);
    void setSuggestions(const QStringList &places);
    void setSearching(bool on);
    void setLocating(bool on);
    void showError(std::optional<QString> message);
    void updateSuffix();

    Options _options;
    LocationLookup &_lookup;
    std::unique_ptr<TimerScheduler> _ownScheduler;
    TimerScheduler &_scheduler;
    std::optional<TimerScheduler::Id> _debounce;
    int _outstanding = 0;
    bool _searching = false;
    bool _locating = false;
    bool _edited = false;
    QStringList _suggestions;
    std::optional<QString> _error;

    QLabel *_label;
    QLineEdit *_edit;
    QToolButton *_locateButton;
    QLabel *_errorIcon;
    QLabel *_helper;
    QLabel *_errorLabel;
    QProgressBar *_progress;
    QWidget *_card;
    QVBoxLayout *_cardLayout;
};
