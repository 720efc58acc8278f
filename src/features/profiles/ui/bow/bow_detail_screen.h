#pragma once

#include "widgets/kept_widgets.h"

#include <QList>
#include <QWidget>

#include <optional>

class BrandAppBar;
class QToolButton;
class QVBoxLayout;
class ServiceRegistry;
struct BowProfile;
struct GearItem;

// One bow: its 3D model, the colours that paint it, its measurements, the
// accessories on it with the estimated rig weight, and its saved tapes. Every
// change is saved at once. Whenever the stores change the page is brought up to
// date in place: the parts that still show what they showed stay as they are, so
// the page keeps its scroll and the keys, and the others are made anew.
class BowDetailScreen : public QWidget
{
    Q_OBJECT
public:
    BowDetailScreen(ServiceRegistry &services, qint64 bowId, QWidget *parent = nullptr);
    void rebuild();
    // The scrolling body, the same across changes.
    QWidget *body() const { return _body; }

private:
    // The page's parts for `bow`, each the last build's when it shows the same.
    QList<QWidget *> parts(const BowProfile &bow);
    QWidget *accessoryRow(const GearItem &item, const QString &subtitle);
    // The accessory as stored now, if it still is.
    std::optional<GearItem> accessory(std::optional<qint64> id) const;
    QWidget *colorRows(const BowProfile &bow);

    ServiceRegistry &_services;
    qint64 _bowId;
    QVBoxLayout *_column;
    BrandAppBar *_bar = nullptr;
    QToolButton *_edit = nullptr;
    QWidget *_body = nullptr;
    QWidget *_content = nullptr;
    QVBoxLayout *_contentColumn = nullptr;
    KeptWidgets _parts; // the parts of the last build, under what each shows
};
