#pragma once

#include <QLocale>
#include <QMap>
#include <QString>

class OVEnv;
class QSettings;

// The product's fixed facts. Everything that needs the name, version, channel or the
// maker's addresses reads them from here.

// The version stands in one place; the program hands it to the application object before
// that object is built (see applyApplicationVersion), since the single-instance key, the
// About box and the updater all read it from there.
QString appVersion();
void applyApplicationVersion();

QString appDisplayName();
QString appLegalNotice();
int updateChannel();
int productNumber();
QString homepageUrl();

QMap<QLocale::Language, QString> defaultLanguageCodes();
QMap<QLocale::Language, QString> appLanguageCodes();
QLocale::Language systemLanguage();

// "Settings.ini" in the working folder; created on first use and kept.
QSettings *envSettings();
// A new INI store over fileName when that is a regular file (after links) or nothing; over no
// file at all when it is a pipe, device, socket or folder, which are never opened.
QSettings *iniSettings(const QString &fileName);
// The update document address: "checkupdate/url" of Settings.ini, else the built-in one.
QString updateUrl();
QString defaultUpdateUrl();

// The process-wide environment object, created on first use.
OVEnv *environment();
