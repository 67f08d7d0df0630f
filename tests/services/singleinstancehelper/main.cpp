// Starts like the program: a single-instance application object, per user, no secondary
// instances, 1000 ms to reach the primary. Reports on stdout what the tests look for and
// quits cleanly when stdin says "quit" or closes.
//
// A second argument picks another way to start:
//   linger  like the program, but after the event loop has ended it keeps the application
//           object until stdin closes (a program that takes long to shut down);
//   notify  secondary instances allowed, and announced (NotifySecondary);
//   send    secondary instances allowed; a secondary sends "hello" to the primary twice.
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
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    applyApplicationVersion();

    const bool secondaries = mode == "notify" || mode == "send";
    SingleApplication::InstanceOptions options = SingleApplication::PerUser;
    if (mode == "notify")
        options |= SingleApplication::NotifySecondary;
    SingleApplication app(argc, argv, secondaries, options, 1000);

    if (app.isPrimaryInstance()) {
        report("primary " + QByteArray::number(QCoreApplication::applicationPid()) + ' '
               + app.primaryUserName().toUtf8());
        if (secondaries)
            report("primary sends " + QByteArray::number(app.sendToPrimary("to myself")));
    } else {
        report("secondary " + QByteArray::number(app.instanceNumber()) + ' '
               + QByteArray::number(app.primaryProcessId()));
        if (mode == "send") {
            report("sent " + QByteArray::number(app.sendToPrimary("hello")));
            report("sent again " + QByteArray::number(app.sendToPrimary("hello")));
        }
    }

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
    const int status = app.exec();
    if (mode == "linger") {
        report("loop ended");
        char buffer[64];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
    }
    return status;
}
