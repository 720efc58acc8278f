#pragma once

#include <QWidget>

class BrandAppBar;
class QToolButton;
class QVBoxLayout;
class ServiceRegistry;

// One bow: its 3D model, the colours that paint it, its measurements, the
// accessories on it with the estimated rig weight, and its saved tapes. Every
// change is saved at once; the page rebuilds whenever the stores change.
class BowDetailScreen : public QWidget
{
    Q_OBJECT
public:
    BowDetailScreen(ServiceRegistry &services, qint64 bowId, QWidget *parent = nullptr);
    void rebuild();
    QWidget *body() const { return _body; }

private:
    QWidget *colorRows(const struct BowProfile &bow);

    ServiceRegistry &_services;
    qint64 _bowId;
    QVBoxLayout *_column;
    BrandAppBar *_bar = nullptr;
    QToolButton *_edit = nullptr;
    QWidget *_body = nullptr;
};
