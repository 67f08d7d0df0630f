#include "services/appconstants.h"

#include "common/fileutils.h"
#include "services/ovenv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

QString appVersion()
{
    // The project's version in the build files is the one home of the number.
    return QStringLiteral(LUMORA_VERSION);
}

void applyApplicationVersion()
{
    QCoreApplication::setApplicationVersion(appVersion());
}

QString appDisplayName()
{
    return QStringLiteral("Orvalen Lumora");
}

QString appLegalNotice()
{
    return QStringLiteral("Copyright (C) 2026 Orvalen Software. All rights reserved.");
}

int updateChannel()
{
    return 1;
}

int productNumber()
{
    return 9;
}

QString homepageUrl()
{
    return QStringLiteral("https://www.orvalen.example/");
}

QMap<QLocale::Language, QString> defaultLanguageCodes()
{
    // Path segments of the maker's site, not ISO codes.
    QMap<QLocale::Language, QString> codes;
    codes.insert(QLocale::Arabic, QStringLiteral("ar"));
    codes.insert(QLocale::Chinese, QStringLiteral("tw"));
    codes.insert(QLocale::Danish, QStringLiteral("dk"));
    codes.insert(QLocale::Dutch, QStringLiteral("nl"));
    codes.insert(QLocale::English, QStringLiteral("en"));
    codes.insert(QLocale::French, QStringLiteral("fr"));
    codes.insert(QLocale::German, QStringLiteral("de"));
    codes.insert(QLocale::Greek, QStringLiteral("gr"));
    codes.insert(QLocale::Italian, QStringLiteral("it"));
    codes.insert(QLocale::Japanese, QStringLiteral("jp"));
    codes.insert(QLocale::NorwegianBokmal, QStringLiteral("no"));
    codes.insert(QLocale::Portuguese, QStringLiteral("pt"));
    codes.insert(QLocale::Spanish, QStringLiteral("es"));
    codes.insert(QLocale::Swedish, QStringLiteral("se"));
    codes.insert(QLocale::Turkish, QStringLiteral("tr"));
    return codes;
}

QMap<QLocale::Language, QString> appLanguageCodes()
{
    return defaultLanguageCodes();
}

QLocale::Language systemLanguage()
{
    return QLocale().language();
}

QSettings *iniSettings(const QString &fileName)
{
    // QSettings opens whatever has the name: a pipe would hold the start up for good, a device
    // could feed it without end. Such a name reads as no file.
    if (QFileInfo::exists(fileName) && !isRegularFile(fileName))
        return new QSettings(QString(), QSettings::IniFormat);
    return new QSettings(fileName, QSettings::IniFormat);
}

QSettings *envSettings()
{
    // A relative name: the file is looked up in the current working folder.
    static QSettings *settings = iniSettings(QStringLiteral("Settings.ini"));
    return settings;
}

QString defaultUpdateUrl()
{
    return QStringLiteral("https://update.orvalen.example/update/update.json");
}

QString updateUrl()
{
    const QVariant value = envSettings()->value(QStringLiteral("checkupdate/url"), defaultUpdateUrl());
    // An unquoted value with commas comes back as a list of its pieces.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

OVEnv *environment()
{
    // Site channel 1: the main site.
    static OVEnv *env = new OVEnv(productNumber(), appDisplayName(), 1, appLanguageCodes(), nullptr);
    return env;
}
