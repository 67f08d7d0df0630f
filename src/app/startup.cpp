#include "app/startup.h"

#include "app/applicationstyle.h"
#include "common/fileutils.h"

#include "imageio/qheicmovie.h"
#include "imageio/qstdmovie.h"
#include "services/appconstants.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QMetaType>
#include <QSocketNotifier>
#include <QTranslator>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

// Created in this order before main runs, never freed.
QTranslator *const languageTranslator = new QTranslator;
QTranslator *const updateTranslator = new QTranslator;
QTranslator *const qtTranslator = new QTranslator;

QString languageSuffix(QLocale::Language language)
{
    switch (language) {
    case QLocale::Arabic:
        return QStringLiteral("_ae");
    case QLocale::Chinese:
        return QStringLiteral("_cn");
    case QLocale::Danish:
        return QStringLiteral("_da");
    case QLocale::Dutch:
        return QStringLiteral("_du");
    case QLocale::French:
        return QStringLiteral("_fr");
    case QLocale::German:
        return QStringLiteral("_de");
    case QLocale::Greek:
        return QStringLiteral("_gr");
    case QLocale::Italian:
        return QStringLiteral("_it");
    case QLocale::Japanese:
        return QStringLiteral("_jp");
    case QLocale::NorwegianBokmal:
        return QStringLiteral("_no");
    case QLocale::Portuguese:
        return QStringLiteral("_pr");
    case QLocale::Russian:
        return QStringLiteral("_ru");
    case QLocale::Spanish:
        return QStringLiteral("_sp");
    case QLocale::Swedish:
        return QStringLiteral("_sw");
    case QLocale::Turkish:
        return QStringLiteral("_tk");
    default:
        return QStringLiteral("_en");
    }
}

QString qtCatalogueName(QLocale::Language language)
{
    // Qt's catalogue of the interface language. Debian ships none for Greek, Norwegian Bokmal
    // (only Nynorsk), European Portuguese (only Brazilian) and Swedish: for those the program
    // carries its own, of the Qt texts it shows (standard buttons, file and colour dialogs,
    // context menus), so that they do not stay in English in a translated window.
    switch (language) {
    case QLocale::Arabic:
        return QStringLiteral("qtbase_ar");
    case QLocale::Chinese:
        return QStringLiteral("qtbase_zh_CN");
    case QLocale::Danish:
        return QStringLiteral("qtbase_da");
    case QLocale::Dutch:
        return QStringLiteral("qtbase_nl");
    case QLocale::French:
        return QStringLiteral("qtbase_fr");
    case QLocale::German:
        return QStringLiteral("qtbase_de");
    case QLocale::Italian:
        return QStringLiteral("qtbase_it");
    case QLocale::Japanese:
        return QStringLiteral("qtbase_ja");
    case QLocale::Russian:
        return QStringLiteral("qtbase_ru");
    case QLocale::Spanish:
        return QStringLiteral("qtbase_es");
    case QLocale::Turkish:
        return QStringLiteral("qtbase_tr");
    case QLocale::Greek:
    case QLocale::NorwegianBokmal:
    case QLocale::Portuguese:
    case QLocale::Swedish:
        return QStringLiteral(":/qt/qt") + languageSuffix(language);
    default:
        return QStringLiteral("qtbase_en");
    }
}

void installTranslators()
{
    const QLocale::Language language = systemLanguage();
    // Qt's own texts (standard buttons and dialogs, key names) first: the program's catalogues,
    // installed after it, are asked first.
    if (qtTranslator->load(qtCatalogueName(language),
                           QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTranslator);
    // File names stay UTF-8: the local 8-bit codec is left as the system sets it.
    const QString suffix = languageSuffix(language);
    if (languageTranslator->load(QStringLiteral(":/qm/language") + suffix))
        QCoreApplication::installTranslator(languageTranslator);
    if (updateTranslator->load(QStringLiteral(":/update/update") + suffix))
        QCoreApplication::installTranslator(updateTranslator);
}

void configureApplication()
{
    QFont font;
    font.setFamily(QStringLiteral("Arial"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    QApplication::setApplicationDisplayName(appDisplayName());
    QApplication::setStyle(new ApplicationStyle);
    installTranslators();
    // The colour dialog reads Qt's dialog settings when it first opens.
    guardDialogSettings();
    qRegisterMetaType<QHEICMovie>("QHEICMovie");
    qRegisterMetaType<QStdMovie>("QStdMovie");
}

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    // Nothing to do when the pipe is full: a quit is already on its way.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void quitOnTerminationSignals()
{
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}
