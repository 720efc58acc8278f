#pragma once

#include "data/catalog/gear_details.h"
#include "support/kit/gear_nudge.h"

#include <QWidget>

#include <functional>

class ArcherRepository;
class ProfileRepository;
#include <QPushButton>

// The content of a gear details sheet: photo, title, subtitle, notes, spec rows and a
// link to the maker's page (http and https addresses only).
class GearDetailsView : public QWidget
{
    Q_OBJECT
public:
    explicit GearDetailsView(const GearDetails &details, QWidget *parent = nullptr);
    // The "View on maker's site" button, when there is one.
    QPushButton *makerButton() const { return _maker; }
    // Whether the sheet says it knows nothing about the item.
    bool showsNoDetails() const { return _noDetails; }

private:
    QPushButton *_maker = nullptr;
    bool _noDetails = false;
};

// The maker's details in a sheet over the window; returns at once. The sheet closes when
// `context` goes (its page built anew).
void showGearDetailsPopup(QWidget *context, const GearDetails &details);
void showGearItemDetailsPopup(QWidget *context, const GearItem &item);
void showArrowDetailsPopup(QWidget *context, const ArrowProfile &arrow);

// Opens the gear list beside or over `from`. The profiles area registers the page it opens.
void openGear(QWidget *from);
void setGearScreenBuilder(std::function<QWidget *()> builder);

// Holds the gear list's builder for its lifetime; start-up keeps one in the registry.
class GearScreenRegistration
{
public:
    explicit GearScreenRegistration(std::function<QWidget *()> builder) { setGearScreenBuilder(std::move(builder)); }
    ~GearScreenRegistration() { setGearScreenBuilder(nullptr); }
    GearScreenRegistration(const GearScreenRegistration &) = delete;
    GearScreenRegistration &operator=(const GearScreenRegistration &) = delete;
};

// A tonal button "Open Gear" with a forward arrow that opens the gear list.
class OpenGearButton : public QPushButton
{
    Q_OBJECT
public:
    explicit OpenGearButton(const QString &label = QStringLiteral("Open Gear"), QWidget *parent = nullptr);
};

// Explains what to do when a tool's bow or arrow is missing, worded for the archer's
// experience; takes no space when nothing is missing.
class GearNeededCard : public QWidget
{
    Q_OBJECT
public:
    GearNeededCard(bool needsBow, bool needsArrow, bool canTypeNumbers, const ArcherRepository &archers,
                   const ProfileRepository &profiles, QWidget *parent = nullptr);
    // Builds the card straight from a nudge (none: an empty, hidden card).
    GearNeededCard(const std::optional<GearNudgeText> &nudge, QWidget *parent = nullptr);

    std::optional<GearNudgeText> nudge() const { return _nudge; }
    bool isCompact() const { return _nudge && _nudge->body.isEmpty(); }

    static GearNudgeInput inputFor(bool needsBow, bool needsArrow, bool canTypeNumbers, const ArcherRepository &archers,
                                   const ProfileRepository &profiles);

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    // Builds the card again in the colours of the theme now shown, if they changed.
    void followTheme();
    std::optional<GearNudgeText> _nudge;
    bool _builtDark = false;
};
