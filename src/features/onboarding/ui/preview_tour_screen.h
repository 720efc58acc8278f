#pragma once

#include <QImage>
#include <QJsonObject>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class PageDots;
class PageSlider;
class QLabel;
class QPushButton;
class QVariantAnimation;
class ServiceRegistry;

// One slide of the preview tour: its text and, for slides 0 to 3, a screenshot of
// the program with the rectangle (fractions of the picture) that the spotlight frames.
struct TourPage
{
    QString title;
    QString text;
    std::optional<QString> picture;
    std::optional<QRectF> spotlight;
};

// The five slides, in order.
const QList<TourPage> &tourPages();

// One slide: the phone with its spotlight animation (or the montage of three
// phones) above the title and the text. The spotlight plays each time the slide
// becomes current; with animations off it shows at once in full.
class TourSlide : public QWidget
{
    Q_OBJECT
public:
    static constexpr int focusMs = 1300;

    explicit TourSlide(const TourPage &page, QWidget *parent = nullptr);
    void setActive(bool active);
    bool active() const { return _active; }
    bool played() const { return _played; }
    // The focus controller's value, 0 to 1.
    double focus() const;
    void setFocus(double value);
    void _play();

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class TourPicture;
    TourPage _page;
    double _focusValue = 0;
    bool _active = false;
    bool _played = false;
    QVariantAnimation *_focus;
    QWidget *_picture;
};

// The tour before the account screen: five slides, "Sign in" and "Skip" at the
// top, dots, and "Next" / "Create my free account". Leaving it in any way marks
// it done once and runs `done`.
class PreviewTourScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int slideMs = 280;

    PreviewTourScreen(ServiceRegistry &services, std::function<void()> done, QWidget *parent = nullptr);

    int slide() const { return _slide; }
    bool left() const { return _left; }
    void _next();
    void _leave(const QString &how);

    PageSlider *slider() const { return _slider; }
    PageDots *dots() const { return _dots; }
    QPushButton *signInButton() const { return _signIn; }
    QPushButton *skipButton() const { return _skip; }
    QPushButton *mainButton() const { return _main; }
    QLabel *footLine() const { return _foot; }
    TourSlide *slideView(int index) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void log(const QString &event, const QJsonObject &properties = {});
    void refresh();
    // One slide on (+1) or back (-1); nothing past either end.
    void turn(int step);

    ServiceRegistry &_services;
    std::function<void()> _done;
    int _slide = 0;
    bool _left = false;
    PageSlider *_slider;
    PageDots *_dots;
    QPushButton *_signIn;
    QPushButton *_skip;
    QPushButton *_main;
    QLabel *_foot;
};

// The screenshot of `path` ("assets/onboarding/…"), loaded once.
QImage tourPicture(const QString &path);
