// Renders the preview tour's four pictures from the program's own screens, with
// demo data in a fresh data folder, into the given folder (assets/onboarding):
//   render_tour_pictures <folder>
#include "app/app_services.h"
#include "app/startup.h"
#include "app/tour_picture_sources.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_tour_pictures <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // No backend: the pictures show local data only.
    qputenv("QUIVORA_BACKEND_URL", "http://127.0.0.1:9");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const AppTheme theme = AppTheme::light();
    QApplication::setPalette(theme.palette());
    app.setStyleSheet(theme.styleSheet());

    AppServices services;
    startServices(services);
    seedTourDemoData(services.registry);
    int written = 0;
    for (const TourPictureSource &source : tourPictureSources(services.registry)) {
        const TourPictureShot shot = renderTourPicture(source);
        const QString path = folder + QLatin1Char('/') + source.file;
        if (!shot.picture.save(path, "JPEG", 72)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s%s\n", qPrintable(path), shot.subject.isEmpty() ? " (no subject on this screen yet)" : "");
        ++written;
    }
    return written == 4 ? 0 : 1;
}
