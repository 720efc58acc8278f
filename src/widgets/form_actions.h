#pragma once

#include <QLineEdit>
#include <QWidget>

#include <functional>

class QCompleter;
class QPushButton;
class QStringListModel;
class RunState;

struct FormActionsOptions
{
    std::function<void()> onSave;
    std::function<void()> onCancel; // none: close the current page
    std::function<void()> onDelete; // none: no Delete button
    QString deleteTitle = QStringLiteral("Delete this?");
    QString deleteMessage = QStringLiteral("It will be removed.");
    QString saveLabel = QStringLiteral("Save");
    QString cancelLabel = QStringLiteral("Cancel");
};

// The button row that ends every edit form: Delete (optional, confirmed first),
// Cancel and the save button. While busy Delete and Cancel are disabled, and Save
// shows it at work (RunState). A Save that
// leaves the form open with a problem shown brings the first one into view with
// the keys in it (FormCheck).
class FormActions : public QWidget
{
    Q_OBJECT
public:
    explicit FormActions(FormActionsOptions options, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    QPushButton *saveButton() const { return _save; }
    QPushButton *cancelButton() const { return _cancel; }
    QPushButton *deleteButton() const { return _delete; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void save();
    void cancel();
    void askDelete();
    void showIcons();

    FormActionsOptions _options;
    QPushButton *_delete = nullptr;
    QPushButton *_cancel;
    QPushButton *_save;
    RunState *_saving; // Save at work while busy
    bool _busy = false;
};

// Closes the page `widget` sits on: pops its navigation stack or rejects its dialog.
void closeCurrentPage(QWidget *widget);
// The user asks to leave the page `widget` sits on: as above, but a page that
// guards its leaving decides (NavigationStack::requestPop).
void requestCloseCurrentPage(QWidget *widget);

// A text field that suggests the options containing what was typed (bow makes,
// models, retailers); choosing one replaces the text.
class AutocompleteTextField : public QLineEdit
{
    Q_OBJECT
public:
    AutocompleteTextField(const QString &label, const QStringList &options, QWidget *parent = nullptr);

    void setOptions(const QStringList &options) { _options = options; }
    QStringList currentSuggestions() const;
    QCompleter *completer() const { return _completer; }

private:
    void suggest(const QString &text);

    QStringList _options;
    QStringListModel *_model;
    QCompleter *_completer;
};
