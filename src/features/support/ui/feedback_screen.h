#pragma once

#include "cloud/feedback_service.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class RequiredTextField;
class ServiceRegistry;
template<class T>
class OptionPickerField;

// "Send feedback": a bug report, feature request, question or anything else to
// support through the feedback service, optionally with the diagnostics block;
// then a thank-you view. Replies go to the signed-in account's address; signed
// out, nothing is sent as the address and the page says how to get a reply.
class FeedbackScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *failedText = "Could not send. Check your connection and try again.";

    explicit FeedbackScreen(ServiceRegistry &services, QWidget *parent = nullptr);

    FeedbackCategory category() const { return _category; }
    void setCategory(FeedbackCategory category);
    RequiredTextField *subjectField() const { return _subject; }
    RequiredTextField *detailsField() const { return _details; }
    QCheckBox *diagnosticsBox() const { return _diagnostics; }
    QPushButton *sendButton() const { return _send; }
    QPushButton *doneButton() const { return _done; }
    bool sending() const { return _sending; }
    bool sent() const { return _sent; }
    std::optional<QString> error() const { return _error; }
    QString replyLine() const;
    QString thanksText() const;

    void _submit();

private:
    QString _contactEmail() const;
    void refresh();

    ServiceRegistry &_services;
    FeedbackCategory _category = FeedbackCategory::bug;
    bool _sending = false;
    bool _sent = false;
    std::optional<QString> _error;

    QStackedLayout *_views;
    OptionPickerField<FeedbackCategory> *_picker;
    RequiredTextField *_subject;
    RequiredTextField *_details;
    QLabel *_reply;
    QCheckBox *_diagnostics;
    QLabel *_errorLabel;
    QPushButton *_send;
    QLabel *_thanks;
    QPushButton *_done;
};
