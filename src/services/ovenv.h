#pragma once

#include <QLocale>
#include <QMap>
#include <QObject>
#include <QString>

class WebPathTable;

// The product's environment: its number and name, the site channel and the language codes
// of the maker's site, with the table that composes the help addresses.
class OVEnv : public QObject
{
    Q_OBJECT
public:
    OVEnv(int productNumber, const QString &productName, int channel,
          const QMap<QLocale::Language, QString> &languageCodes, QObject *parent = nullptr);
    OVEnv(int productNumber, const QString &productName, int channel, QObject *parent = nullptr);
    ~OVEnv() override;

    int productNumber;
    QString productName;
    int channel;
    QMap<QLocale::Language, QString> languageCodes;
    WebPathTable *webPaths;
};
