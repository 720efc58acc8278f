#include "common/leftover_check.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#ifdef QUIVORA_TEST_WIDGETS
#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#endif

#include <algorithm>

namespace {

// Deletions and queued calls a test left behind; a few rounds, since one may queue the next.
void runWhatIsQueued()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace

void LeftoverCheck::install()
{
    // Test-end listeners run last-added first: this check runs before the printer, so a
    // test it fails is reported as failed.
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverCheck);
}

void LeftoverCheck::OnTestStart(const ::testing::TestInfo &)
{
    runWhatIsQueued();
    _windowsBefore.clear();
    for (QWindow *window : QGuiApplication::allWindows())
        _windowsBefore << window;
    _palette = QGuiApplication::palette();
#ifdef QUIVORA_TEST_WIDGETS
    _styleSheet = qApp->styleSheet();
    _style = QApplication::style()->name();
#endif
}

void LeftoverCheck::OnTestEnd(const ::testing::TestInfo &)
{
    runWhatIsQueued();
    QStringList left;
    for (QWindow *window : QGuiApplication::allWindows()) {
        const bool before = std::any_of(_windowsBefore.cbegin(), _windowsBefore.cend(),
                                        [window](const QPointer<QWindow> &w) { return w == window; });
        if (!before && window->isVisible())
            left << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(window->metaObject()->className()), window->objectName());
    }
    if (!left.isEmpty())
        ADD_FAILURE() << "The test left windows open: " << left.join(QStringLiteral(", ")).toStdString();

    // Screenshot helpers switch the whole application's theme; the next test starts from
    // the look this one started with.
#ifdef QUIVORA_TEST_WIDGETS
    if (QApplication::style()->name() != _style)
        QApplication::setStyle(QStyleFactory::create(_style));
    if (qApp->styleSheet() != _styleSheet)
        qApp->setStyleSheet(_styleSheet);
#endif
    if (QGuiApplication::palette() != _palette)
        QGuiApplication::setPalette(_palette);
}
