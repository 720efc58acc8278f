#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// A one-time coach mark around a control. The first time a placement shows, it
// decides once: shown when its id's flag ("tip." + id in the remembered inputs) is
// not yet "1", the tip it follows (`after`) has been shown, and the previous tip was
// not shown on this same page. A shown tip sets its flag at once, highlights its
// control and, after the first frame, opens its message as a tooltip for 7 seconds.
class FirstUseTip : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(QWidget *host, bool highlighted)>;
    static constexpr int tooltipMs = 7000;

    FirstUseTip(const QString &id, const std::optional<QString> &after, const QString &message, Builder builder,
                QWidget *parent = nullptr);

    QString id() const { return _id; }
    // Unset until the placement first shows.
    std::optional<bool> decided() const { return _show; }
    bool highlighted() const { return _show.value_or(false); }
    bool tooltipOpened() const { return _tooltipOpened; }
    QWidget *control() const { return _control; }
    QString message() const { return _message; }

    // The flag key of a tip id in the remembered inputs.
    static QString flagKey(const QString &id) { return QStringLiteral("tip.") + id; }
    // Forgets the page the last tip was shown on (what a restart does).
    static void forgetShownRoute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void decide();
    void build(bool highlighted);
    void openTooltip();

    QString _id;
    std::optional<QString> _after;
    QString _message;
    Builder _builder;
    QWidget *_control = nullptr;
    std::optional<bool> _show;
    bool _tooltipOpened = false;
};
