#include "common/focus_watch.h"
#include "app/app_shell.h"
#include "features/scoring/face_painter.h"
#include "features/scoring/round_format.h"
#include "features/scoring/target_paint.h"
#include "features/scoring/ui/face_target.h"
#include "features/scoring/ui/ring_target.h"
#include "theme/app_theme.h"
#include "widgets/edge_scroll.h"
#include "widgets/form_controls.h"
#include "widgets/option_picker.h"
#include "widgets/photo_field.h"

#include "common/test_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString themeNames[] = {QStringLiteral("light"), QStringLiteral("dark")};

// Marks used to take the text colour (light grey in dark mode: 1.3:1 on the
// white rings) with white numbers; they must read on every ring in both themes.
TEST(FrameHardeningFace, MarksReadOnEveryRingInBothThemes)
{
    const RoundFormat &format = RoundFormat::byId(u"wa18");
    // One mark in the middle of each band, on the upward axis.
    QList<QPointF> marks;
    for (double r = 0.05; r < 1.0; r += 0.1)
        marks.append(QPointF(0.0, r));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(themeNames[dark].toStdString());
        const AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
        const qreal dpr = 2; // a sharp render, for probing
        QImage image(QSize(420, 420) * dpr, QImage::Format_ARGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(theme.pageBackground());
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            FacePainter(format, marks, QPointF(210, 210), 200, QColor::fromRgba(theme.scheme().onSurface))
                .paint(painter);
        }
        EXPECT_TRUE(image.save(testArtifactDir() + QStringLiteral("/frame_face_marks_%1.png").arg(themeNames[dark])));
        const QColor fill = QColor::fromRgba(AppTheme::secondaryColor);
        EXPECT_GE(contrastRatio(markNumberColor(fill), fill), 4.5);
        for (const QPointF &mark : marks) {
            const QPointF at(210 + mark.x() * 200, 210 - mark.y() * 200);
            const QColor ring = QColor::fromRgba(faceRingColor(format, 10 - int(mark.y() * 10)));
            // Fill beside the number, and the mark's edge against the ring under it.
            const QColor inner = image.pixelColor(((at + QPointF(0, -4.0)) * dpr).toPoint());
            EXPECT_TRUE(near(inner, fill, 12)) << mark.y() << inner.name().toStdString();
            double edge = 1;
            // The white halo reads on dark rings, its dark hairline on light ones.
            for (double r : {5.2, 6.6})
                edge = std::max(edge, contrastRatio(image.pixelColor(((at + QPointF(r, 0)) * dpr).toPoint()), ring));
            EXPECT_GE(edge, 3.0) << "mark edge on ring " << mark.y();
        }
    }
}

TEST(FrameHardeningKeys, TargetsTakeFocusAndAreAnnounced)
{
    FaceTarget face(RoundFormat::byId(u"wa18"), {});
    RingTarget ring(RoundFormat::byId(u"wa18"), {}, [](QPointF, int) {});
    for (QWidget *target : std::initializer_list<QWidget *>{&face, &ring}) {
        EXPECT_EQ(target->focusPolicy(), Qt::StrongFocus) << target->metaObject()->className();
        EXPECT_FALSE(target->accessibleName().isEmpty());
        EXPECT_FALSE(target->accessibleDescription().isEmpty());
    }
}

// The field's choice list opens only on a left click that also ends inside it.
TEST(FrameHardeningKeys, PickerOpensOnlyOnALeftReleaseInside)
{
    QWidget window;
    window.resize(600, 400);
    std::vector<std::optional<QString>> changes;
    OptionPickerField<QString>::Items items;
    items.options = {QStringLiteral("Recurve")};
    items.labelOf = [](const QString &s) { return s; };
    OptionPickerFieldBase::Options options;
    options.label = QStringLiteral("Bow");
    auto *field = new OptionPickerField<QString>(options, items, &window);
    field->setGeometry(10, 10, 300, 64);
    window.show();
    struct Click
    {
        Qt::MouseButton button;
        QPoint press, release;
        bool opens;
    };
    const Click clicks[] = {
        {Qt::RightButton, {20, 20}, {20, 20}, false},
        {Qt::MiddleButton, {20, 20}, {20, 20}, false},
        {Qt::LeftButton, {20, 20}, {400, 20}, false}, // dragged out
        {Qt::LeftButton, {20, 20}, {22, 30}, true},
    };
    for (const Click &c : clicks) {
        QMouseEvent press(QEvent::MouseButtonPress, c.press, field->mapToGlobal(c.press), c.button, c.button, {});
        QApplication::sendEvent(field, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, c.release, field->mapToGlobal(c.release), c.button, {}, {});
        QApplication::sendEvent(field, &release);
        QWidget *modal = QApplication::activeModalWidget();
        EXPECT_EQ(modal != nullptr, c.opens) << int(c.button) << " to " << c.release.x();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }
}

struct ShellWindow
{
    ShellWindow()
    {
        AppShell::RootBuilders roots;
        roots[AppShell::Score] = [this] {
            auto *page = new QWidget;
            auto *layout = new QVBoxLayout(page);
            field = new QLineEdit;
            layout->addWidget(field);
            return page;
        };
        shell = new AppShell(roots);
        shell->resize(1200, 800);
        shell->show();
        shell->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return shell->isActiveWindow(); }));
    }
    ~ShellWindow() { delete shell; }
    AppShell *shell = nullptr;
    QLineEdit *field = nullptr;
};

// Space on a rail button used to move the focus to the shell itself (no focus
// cue, Tab restarting at Home); crossing the breakpoint took it out of a field.
TEST(FrameHardeningKeys, FocusStaysWhereTheUserIs)
{
    ShellWindow w;
    QWidget *score = w.shell->rail()->destination(AppShell::Score);
    {
        // The user's Tab to the rail, given by the test.
        const FocusWatch::Pause pause;
        score->setFocus(Qt::TabFocusReason);
    }
    pressKey(score, Qt::Key_Space);
    EXPECT_EQ(w.shell->currentIndex(), AppShell::Score);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), score);

    // Rail to bottom bar: the same destination keeps the focus.
    w.shell->resize(700, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.shell->bottomBar()->destination(AppShell::Score));

    // Typing in a field, across the breakpoint both ways.
    w.field->setFocus(Qt::MouseFocusReason);
    for (int width : {1200, 700, 1200}) {
        w.shell->resize(width, 800);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), w.field) << width;
    }
}

// A combo box's pop-up list is a window of its own: it must not become the
// tracked scrollable; small text areas keep their bars; a hidden tracked area
// hands the thumb on.
TEST(FrameHardeningEdgeScroll, OnlyTallAreasOfTheSameWindowTakeTheThumb)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    auto *combo = new QComboBox;
    for (int i = 0; i < 40; ++i)
        combo->addItem(QStringLiteral("Round %1").arg(i));
    layout->addWidget(combo);
    auto *note = new QPlainTextEdit(QStringLiteral("line\n").repeated(20));
    note->setFixedHeight(80);
    layout->addWidget(note);
    auto makeTall = [] {
        auto *area = new QScrollArea;
        auto *content = new QWidget;
        content->setMinimumHeight(3000);
        area->setWidget(content);
        area->setMinimumHeight(300);
        return area;
    };
    QScrollArea *page = makeTall();
    QScrollArea *other = makeTall();
    layout->addWidget(page);
    layout->addWidget(other);
    EdgeScroll edge(column, 1100);
    edge.resize(1300, 900);
    edge.show();
    QCoreApplication::processEvents();

    page->verticalScrollBar()->setValue(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(edge.trackedArea(), page);
    EXPECT_EQ(note->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(page->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    combo->showPopup();
    QCoreApplication::processEvents();
    if (QAbstractItemView *list = combo->view())
        list->verticalScrollBar()->setValue(5);
    combo->hidePopup();
    QCoreApplication::processEvents();
    EXPECT_EQ(edge.trackedArea(), page);
    EXPECT_FALSE(edge.thumbRect().isEmpty());

    page->hide();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(edge.trackedArea(), other);
    EXPECT_FALSE(edge.thumbRect().isEmpty());
}

// The preview was rendered once, at construction width: the form could not go
// narrower than 662 px and the preview did not follow the field.
TEST(FrameHardeningPhotoField, PreviewFollowsTheFieldInANarrowForm)
{
    TempDataDir dir;
    QImage photo(1200, 600, QImage::Format_RGB32);
    photo.fill(QColor(0x2F6B4F));
    const QString path = dir.file(QStringLiteral("bow.png"));
    ASSERT_TRUE(photo.save(path));
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        QWidget form;
        form.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(new QLineEdit(QStringLiteral("Hoyt Formula Xi")));
        auto *field = new PhotoField(path, {QStringLiteral("bow_photos"), 140, 1600, {}});
        layout->addWidget(field);
        auto *empty = new PhotoField(std::nullopt, {QStringLiteral("bow_photos"), 120, 1600, {}});
        layout->addWidget(empty);
        layout->addStretch();
        EXPECT_LT(form.minimumSizeHint().width(), 360);
        form.resize(320, 520);
        form.show();
        QCoreApplication::processEvents();
        EXPECT_LE(field->width(), 320);
        // Grown afterwards: the picture fills the new width up to its right edge.
        form.resize(700, 520);
        QCoreApplication::processEvents();
        auto *preview = field->findChild<QWidget *>(QStringLiteral("photoPreview"));
        ASSERT_NE(preview, nullptr);
        const QImage shot = preview->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        EXPECT_EQ(shot.width(), qRound(preview->width() * dpr));
        EXPECT_TRUE(near(shot.pixelColor(qRound((preview->width() - 20) * dpr), shot.height() / 2), QColor(0x2F6B4F)));
        form.resize(340, 520);
        QCoreApplication::processEvents();
        QImage narrow = form.grab().toImage();
        EXPECT_TRUE(narrow.save(testArtifactDir() + QLatin1Char('/')
                                + screenshotName(QStringLiteral("frame_narrow_photo_form_") + themeNames[dark], &form)));
    }
}

// Capped text used to cap only the height, cutting its first and last lines.
TEST(FrameHardeningLines, CappedTextElidesTheLastLineInsteadOfCutting)
{
    const QFont font;
    const QFontMetrics metrics(font);
    const QString longText = QStringLiteral("Use the heavier points when the wind picks up, and the lighter ones on "
                                            "calm indoor days where the spine matters less than the feel.");
    struct Case
    {
        int maxLines;
        int width;
        QString text;
        bool elided;
    };
    const Case cases[] = {
        {1, 120, longText, true}, {2, 160, longText, true}, {3, 160, longText, true},
        {3, 2000, longText, false}, {2, 160, QStringLiteral("Short"), false},
        {2, 160, QStringLiteral("First\nsecond\nthird"), false}, // the rest joins the last line
    };
    for (const Case &c : cases) {
        const QString shown = elideToLines(c.text, font, c.width, c.maxLines);
        const QStringList lines = shown.split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), c.maxLines) << shown.toStdString();
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), c.width) << line.toStdString();
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.elided) << shown.toStdString();
    }

    // The label shows all its lines in full: no height cap clips them.
    CappedText helper(longText);
    helper.setMaxLines(3);
    helper.setFixedWidth(160);
    helper.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(helper.text().count(QLatin1Char('\n')), 2);
    EXPECT_GE(helper.heightForWidth(160), 3 * metrics.lineSpacing());
    EXPECT_EQ(helper.maximumHeight(), QWIDGETSIZE_MAX);
}

} // namespace
