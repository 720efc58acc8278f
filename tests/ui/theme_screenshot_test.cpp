/*
 * Builds a page of styled controls under the light and the dark theme, saves a picture of it and
 * compares two of its pixels with the theme's colours; then checks that a mode change in the
 * settings reaches the running application. The first test puts palette and style sheet on its own
 * page only, so the rest of the application keeps its look. The second goes through ThemeApplier,
 * which works on the shared qApp, so it must put the earlier look back at its end.
 */
#include "common/test_support.h"
#include "data/app_database.h"
#include "settings/theme_settings.h"
#include "theme/app_theme.h"
#include "theme/ui/theme_applier.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The variant becomes a dynamic property, which a Qt style sheet can select on; null leaves it
// unset, as for "Save". The button has no parent until a layout that belongs to a widget takes it
// in.
QPushButton *button(const QString &text, const char *variant = nullptr)
{
    auto *b = new QPushButton(text);
    if (variant)
        b->setProperty("variant", QString::fromLatin1(variant));
    return b;
}

// A small page with one of each styled control.
std::unique_ptr<QWidget> samplePage(const AppTheme &theme, QFrame **cardOut)
{
    auto page = std::make_unique<QWidget>();
    // Fusion is drawn by Qt itself and not by the desktop, so the picture depends less on the
    // platform.
    page->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    page->setAutoFillBackground(true);
    page->setPalette(theme.palette());
    page->setStyleSheet(theme.styleSheet());
    page->resize(460, 520);

    auto *layout = new QVBoxLayout(page.get());
    auto *tabs = new QTabBar;
    tabs->addTab(QStringLiteral("Marks"));
    tabs->addTab(QStringLiteral("Style"));
    layout->addWidget(tabs);

    auto *card = new QFrame;
    // Properties are set before the page is first shown, so the style sheet's rules see them when
    // the widgets are polished; a later change would need a repolish.
    card->setProperty("role", QStringLiteral("card"));
    auto *cardLayout = new QVBoxLayout(card);
    // The test reads the card's colour 6 pixels below its top edge: inside this margin of 16, so
    // no label is hit.
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->addWidget(new QLabel(QStringLiteral("Sight tape")));
    auto *muted = new QLabel(QStringLiteral("Marks from 20 to 70 yards"));
    muted->setProperty("role", QStringLiteral("muted"));
    cardLayout->addWidget(muted);
    layout->addWidget(card);
    *cardOut = card;

    auto *divider = new QFrame;
    divider->setProperty("role", QStringLiteral("divider"));
    layout->addWidget(divider);

    auto *speed = new QLineEdit(QStringLiteral("285"));
    speed->setPlaceholderText(QStringLiteral("Arrow speed"));
    layout->addWidget(speed);
    auto *bad = new QLineEdit(QStringLiteral("abc"));
    bad->setProperty("error", true);
    layout->addWidget(bad);
    auto *problem = new QLabel(QStringLiteral("Enter a number"));
    problem->setProperty("role", QStringLiteral("errorText"));
    layout->addWidget(problem);

    auto *buttons = new QHBoxLayout;
    // The cast gives the first pair the same type as the others; a bare nullptr would deduce
    // another pair type and the list would not compile.
    for (auto [text, variant] : {std::pair{"Save", static_cast<const char *>(nullptr)}, std::pair{"Cancel", "outlined"},
                                 std::pair{"Add", "elevated"}, std::pair{"Skip", "text"}, std::pair{"+", "fab"}})
        buttons->addWidget(button(QString::fromLatin1(text), variant));
    layout->addLayout(buttons);

    auto *chips = new QHBoxLayout;
    for (const char *text : {"Yards", "Meters"}) {
        QPushButton *chip = button(QString::fromLatin1(text), "chip");
        chip->setCheckable(true);
        // Only "Yards" is checked, so one picture holds a chip in both states.
        chip->setChecked(text[0] == 'Y');
        chips->addWidget(chip);
    }
    chips->addStretch();
    layout->addLayout(chips);

    auto *segments = new QHBoxLayout;
    // Without spacing the three segments touch and look like one control; the position property
    // tells the outer ones from the middle one.
    segments->setSpacing(0);
    const char *positions[] = {"first", "middle", "last"};
    const char *labels[] = {"Slider", "Dial", "Both"};
    for (int i = 0; i < 3; ++i) {
        QPushButton *segment = button(QString::fromLatin1(labels[i]), "segment");
        segment->setProperty("position", QString::fromLatin1(positions[i]));
        segment->setCheckable(true);
        segment->setChecked(i == 0);
        segments->addWidget(segment);
    }
    layout->addLayout(segments);
    // Takes up the spare height, so the controls stay together at the top.
    layout->addStretch();
    return page;
}

TEST(ThemeScreenshot, StyledControlsInLightAndDark)
{
    for (const auto &[name, theme] : {std::pair{"light", AppTheme::light()}, std::pair{"dark", AppTheme::dark()}}) {
        QFrame *card = nullptr;
        auto page = samplePage(theme, &card);
        page->show();
        const QImage shot = page->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        const QString file = testArtifactDir() + QStringLiteral("/theme_controls_%1.png").arg(QLatin1String(name));
        EXPECT_TRUE(shot.save(file)) << file.toStdString();

        // The picture is in device pixels but widget positions are not: at a ratio of 2, point (2,
        // 2) is pixel (4, 4).
        const qreal dpr = shot.devicePixelRatio();
        const QPoint cardInside = card->mapTo(page.get(), QPoint(card->width() / 2, 6));
        EXPECT_EQ(shot.pixelColor(cardInside * dpr), QColor::fromRgba(theme.scheme().surfaceContainerHigh)) << name;
        EXPECT_EQ(shot.pixelColor(QPoint(2, 2) * dpr), theme.pageBackground()) << name;
    }
}

TEST(ThemeApplier, ModeChangesApplyAtOnce)
{
    // The application object outlives this test, so its look is kept here and restored below. The
    // checks between are EXPECT, which goes on after a failure, so a failed one does not skip the
    // restoring.
    const QPalette oldPalette = QApplication::palette();
    const QString oldSheet = qApp->styleSheet();
    auto database = AppDatabase::openFile(QStringLiteral(":memory:"));
    ThemeSettings settings(*database);
    ThemeApplier applier(*qApp, settings);

    // No events are processed between the change and the checks, so the applier has to act within
    // setMode itself.
    settings.setMode(ThemeMode::dark);
    EXPECT_EQ(applier.current(), Brightness::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppTheme::dark().pageBackground());
    settings.setMode(ThemeMode::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(qApp->styleSheet(), AppTheme::light().styleSheet());

    qApp->setStyleSheet(oldSheet);
    QApplication::setPalette(oldPalette);
}

} // namespace
