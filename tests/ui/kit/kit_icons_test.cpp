/*
 * Checks that the icons on form buttons, photo controls and a failed video preview are drawn in
 * the colours of the current theme. Each test sets a scoped theme, builds real widgets on a page
 * kept off the screen, and reads colours from rendered pixels. Single-colour glyphs are judged by
 * their strongest pixel, while the badge and the placeholder are grabbed whole and probed at
 * chosen points. Events are processed after showing a page or switching its theme, because layout
 * and repainting can be queued until then.
 */
#include "common/test_support.h"
#include "ui/ui_test_support.h"
#include "widgets/form_actions.h"
#include "widgets/frame_pacer.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/photo_field.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The colour of an icon's most opaque pixel (straight alpha).
QColor ink(const QIcon &icon, QIcon::Mode mode = QIcon::Normal, int size = 18)
{
    // ARGB32 stores plain, not premultiplied, channels, so a half-transparent edge pixel keeps its
    // true hue when read.
    const QImage image = icon.pixmap(QSize(size, size), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    // Starting from zero alpha means a fully transparent icon returns transparent black. That
    // fails a comparison with an opaque theme colour, since nearArgb compares alpha too.
    QColor best(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > best.alpha())
                best = image.pixelColor(x, y);
    return best;
}

void shot(QWidget *widget, const QString &name, bool dark)
{
    QCoreApplication::processEvents();
    widget->grab().save(testArtifactDir() + QStringLiteral("/kit_") + name
                        + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
}

} // namespace

TEST(KitIcons, FormActionsDrawThemeGlyphsAndASpinningRingWhileBusy)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ScopedAppTheme theme(dark);
        const ColorScheme &colors = themeColors(dark);
        const QColor disabledText = (dark ? AppTheme::dark() : AppTheme::light()).disabledText();
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        FormActionsOptions options;
        options.onSave = [] {};
        options.onDelete = [] {};
        auto *actions = new FormActions(options);
        column->addWidget(actions);
        auto *field = new PhotoField(std::nullopt, {QStringLiteral("friend_photos"), 140, 1600, {}});
        column->addWidget(field);
        // The page owns the actions and the field through its layout. Declared after the theme,
        // the host is destroyed before the theme is put back.
        std::unique_ptr<QWidget> host(page);
        host->setAutoFillBackground(true);
        host->resize(420, host->sizeHint().height());
        // The page still gets laid out and polished by show(), but no window appears.
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->show();
        QCoreApplication::processEvents();

        QPushButton *save = actions->saveButton();
        EXPECT_TRUE(nearArgb(ink(save->icon()), rgba(colors.onPrimary)));
        EXPECT_TRUE(nearArgb(ink(actions->deleteButton()->icon()), rgba(colors.error)));
        // A disabled Save draws its tick in the disabled text colour, not a grey copy of the light one.
        EXPECT_TRUE(nearArgb(ink(save->icon(), QIcon::Disabled), disabledText));
        EXPECT_TRUE(nearArgb(ink(field->pickButton()->icon()), rgba(colors.primary)));
        EXPECT_TRUE(nearArgb(ink(field->removeButton()->icon()), rgba(colors.error)));
        shot(host.get(), QStringLiteral("form_icons"), dark);

        // Taken before the busy state starts, this image is the reference both for the ring being
        // different and for the tick coming back unchanged.
        const QImage tick = save->icon().pixmap(16, 16).toImage();
        actions->setBusy(true);
        // At work Save stays itself: enabled, with a ring in its tick's place and colour.
        EXPECT_TRUE(save->isEnabled());
        EXPECT_EQ(save->iconSize(), QSize(18, 18));
        const QImage ring = save->icon().pixmap(QSize(16, 16)).toImage();
        EXPECT_NE(ring, tick);
        EXPECT_TRUE(nearArgb(ink(save->icon(), QIcon::Normal, 16), rgba(colors.onPrimary)));
        auto *spin = actions->findChild<FramePacer *>();
        // Asserted rather than expected, because the pacer is used again after the busy state
        // ends.
        ASSERT_TRUE(spin && spin->isTicking());
        // One frame that differs from the first is enough, so the check does not depend on the
        // speed of the turn.
        EXPECT_TRUE(waitUntil([&] { return save->icon().pixmap(QSize(16, 16)).toImage() != ring; }))
            << "the ring does not turn";
        shot(host.get(), QStringLiteral("form_icons_busy"), dark);

        actions->setBusy(false);
        EXPECT_FALSE(spin->isTicking());
        EXPECT_EQ(save->iconSize(), QSize(18, 18));
        EXPECT_EQ(save->icon().pixmap(16, 16).toImage(), tick);
    }
}

TEST(KitIcons, ThemeSwitchRecoloursTheGlyphs)
{
    ScopedAppTheme theme(false);
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    FormActionsOptions options;
    options.onDelete = [] {};
    auto *actions = new FormActions(options);
    auto *field = new PhotoField(std::nullopt, {QStringLiteral("friend_photos"), 140, 1600, {}});
    auto *badge = new PhotoEditBadge(QStringLiteral("Upload a photo"));
    column->addWidget(actions);
    column->addWidget(field);
    column->addWidget(badge);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    QCoreApplication::processEvents();
    // The badge: a filled primary circle, the camera drawn on it in on-primary.
    const auto badgeShows = [badge](const ColorScheme &colors) {
        // The glyph has gaps, so 21 columns just below the centre are scanned for one on-primary
        // pixel. The fill is read on the centre column at y = 6, near the top of the circle.
        const QImage image = badge->grab().toImage();
        const QPoint centre = image.rect().center();
        bool glyph = false;
        for (int x = centre.x() - 10; x <= centre.x() + 10 && !glyph; ++x)
            glyph = nearArgb(image.pixelColor(x, centre.y() + 2), rgba(colors.onPrimary), 10);
        return nearArgb(image.pixelColor(centre.x(), 6), rgba(colors.primary), 6) && glyph;
    };
    EXPECT_TRUE(badgeShows(themeColors(false)));

    // The same widgets are kept across the switch, so icons coloured once at construction would
    // fail here.
    theme.apply(true);
    QCoreApplication::processEvents();
    const ColorScheme &dark = themeColors(true);
    EXPECT_TRUE(nearArgb(ink(actions->saveButton()->icon()), rgba(dark.onPrimary)));
    EXPECT_TRUE(nearArgb(ink(actions->deleteButton()->icon()), rgba(dark.error)));
    EXPECT_TRUE(nearArgb(ink(field->pickButton()->icon()), rgba(dark.primary)));
    EXPECT_TRUE(badgeShows(dark));
    // The placeholder's photo glyph is muted in the current theme.
    const QImage placeholder = field->findChild<QWidget *>(QStringLiteral("photoPreview"))->grab().toImage();
    bool muted = false;
    // The glyph's exact outline does not matter: one matching pixel anywhere along the middle row
    // will do.
    for (int x = 0; x < placeholder.width() && !muted; ++x)
        muted = nearArgb(placeholder.pixelColor(x, placeholder.height() / 2), rgba(dark.onSurfaceVariant), 6);
    EXPECT_TRUE(muted);
}

TEST(KitIcons, UnpreparedVideoShowsAMutedMovieGlyph)
{
    TempDataDir dir;
    const QString video = dir.file(QStringLiteral("clip.mp4"));
    // The file has to exist and be readable, so that the failure comes from its content and not
    // from a missing path.
    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a real video");
    file.close();
    ScopedAppTheme theme(false);
    SourceMediaPreview preview(video, true);
    // Read straight after construction with no events run, so the failure has to be known by the
    // time the constructor returns.
    EXPECT_TRUE(preview.hasFailed());
    const QPixmap movie = preview.findChild<QLabel *>()->pixmap();
    EXPECT_EQ(movie.size(), QSize(40, 40));
    // Sampled at the pixmap's own 40 px, so no scaling blends the colour.
    EXPECT_TRUE(nearArgb(ink(QIcon(movie), QIcon::Normal, 40), rgba(themeColors(false).onSurfaceVariant)));
}
