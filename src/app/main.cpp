#include "app/mainwindow.h"
#include "app/startup.h"
#include "common/embeddedresources.h"
#include "imageio/heifdecoderpool.h"
#include "services/appconstants.h"
#include "services/singleapplication.h"

#include <QTimer>
#include <QtPlugin>

// The HEIF image-format plug-in is compiled into the program.
Q_IMPORT_PLUGIN(QHeifPlugin)

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // The single-instance key includes the version, so it is set before the application object.
    applyApplicationVersion();

    // A second launch by the same user ends inside this constructor with status 0.
    SingleApplication app(argc, argv, false, SingleApplication::PerUser, 1000);

    initEmbeddedResources();
    configureApplication();
    quitOnTerminationSignals();

    MainWindow window;
    window.show();
    // The first HEIF file opened then finds a decoder helper ready.
    HeifDecoderPool::instance().prestart();
    QTimer::singleShot(10, &window, &MainWindow::checkForUpdates);
    window.centreOnScreen();

    return app.exec();
}
