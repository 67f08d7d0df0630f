// Starts like the program: a single-instance application object, per user, no secondary
// instances, 1000 ms to reach the primary. Reports on stdout what the tests look for and
// quits cleanly when stdin says "quit" or closes.
#include "services/appconstants.h"
#include "services/singleapplication.h"

#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

static void report(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    if (argc > 1)
        QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[1]));
    applyApplicationVersion();

    SingleApplication app(argc, argv, false, SingleApplication::PerUser, 1000);

    report("primary " + QByteArray::number(QCoreApplication::applicationPid()) + ' '
           + app.primaryUserName().toUtf8());

    QObject::connect(&app, &SingleApplication::instanceStarted, [] { report("instanceStarted"); });
    QObject::connect(&app, &SingleApplication::receivedMessage,
                     [](uint instance, const QByteArray &message) {
                         report("message " + QByteArray::number(instance) + ' ' + message.toHex());
                     });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0 || QByteArray(buffer, int(n)).contains("quit")) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });

    QWidget window;
    window.resize(200, 100);
    window.show();
    return app.exec();
}
