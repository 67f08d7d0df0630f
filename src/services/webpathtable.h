#pragma once

#include <QLocale>
#include <QMap>
#include <QString>

class OVEnv;

// Paths of one product on the maker's site, relative to the site base, without a leading "/".
struct WebPathRecord
{
    QString guidePath;
    QString faqPath;
    QString supportPath;
};

// Composes the guide, FAQ and support addresses for the owner's product, in the language of
// the default locale as far as the site has it.
class WebPathTable
{
public:
    WebPathTable(OVEnv *owner, const QMap<QLocale::Language, QString> &languageCodes);
    ~WebPathTable();
    WebPathTable(const WebPathTable &) = delete;
    WebPathTable &operator=(const WebPathTable &) = delete;

    QString siteBase() const;
    QString guideUrl() const;
    QString faqUrl() const;
    QString supportUrl() const;

    OVEnv *owner;
    QMap<QLocale::Language, QString> languageCodes;
    QMap<int, WebPathRecord *> records;

private:
    QString compose(QString WebPathRecord::*path) const;
};
