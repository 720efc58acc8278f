#pragma once

#include "cloud/club_repository.h"
#include "features/clubs/club_draft.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AdaptiveSheet;
class LocationField;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ServiceRegistry;

// The editor sheet's content: a new listing ("Add a club or pro shop") or one of
// the user's own ("Edit"). Save checks the draft; a complete one is stored while
// the sheet stays open with its button busy: success closes the sheet, a failure
// keeps every value and shows why.
class ClubEditor : public QWidget
{
    Q_OBJECT
public:
    ClubEditor(ServiceRegistry &services, AdaptiveSheet &sheet, std::optional<ArcheryClub> existing,
               QPointer<QWidget> opener, QWidget *parent = nullptr);

    const clubs::ClubDraft &draft() const { return _draft; }
    bool triedToSave() const { return _tried; }
    bool saving() const { return _saving; }
    QLineEdit *nameEdit() const { return _name; }
    LocationField *locationField() const { return _location; }
    QLineEdit *websiteEdit() const { return _website; }
    QLineEdit *phoneEdit() const { return _phone; }
    QLineEdit *emailEdit() const { return _email; }
    QPushButton *saveButton() const { return _save; }
    // The "Still needed: …" line, or empty while hidden.
    QString stillNeeded() const;
    // The range chip of `type` while chips are shown.
    QPushButton *rangeChip(const QString &type) const;
    void setKind(ClubKind kind);

    void save();

private:
    void refresh();

    ServiceRegistry &_services;
    AdaptiveSheet &_sheet;
    std::optional<ArcheryClub> _existing;
    QPointer<QWidget> _opener;
    clubs::ClubDraft _draft;
    bool _tried = false;
    bool _saving = false;

    QButtonGroup *_kindGroup = nullptr;
    QLineEdit *_name;
    QLabel *_nameError;
    LocationField *_location;
    QLabel *_addressNote = nullptr;
    QWidget *_chips;
    QLineEdit *_website;
    QLineEdit *_phone;
    QLabel *_contactNote = nullptr;
    QLineEdit *_email;
    QPlainTextEdit *_notes;
    QLabel *_stillNeeded;
    QPushButton *_save;
};

// Opens the editor sheet for a new entry (none) or one of the user's own. Returns
// the sheet at once; it closes itself once the entry is stored.
AdaptiveSheet *editClub(QWidget *context, ServiceRegistry &services, std::optional<ArcheryClub> existing);
