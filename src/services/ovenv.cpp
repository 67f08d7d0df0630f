/*
 * Holds a product's number, name, channel and language codes, and builds a WebPathTable from those
 * codes that the environment owns and deletes when it is destroyed.
 */
#include "services/ovenv.h"

#include "services/appconstants.h"
#include "services/webpathtable.h"

OVEnv::OVEnv(int productNumber, const QString &productName, int channel,
             const QMap<QLocale::Language, QString> &languageCodes, QObject *parent)
    : QObject(parent),
      productNumber(productNumber),
      productName(productName),
      channel(channel),
      languageCodes(languageCodes),
      webPaths(new WebPathTable(this, languageCodes))
{
}

// Both languageCodes and the table take defaultLanguageCodes(), which is called once for each.
OVEnv::OVEnv(int productNumber, const QString &productName, int channel, QObject *parent)
    : QObject(parent),
      productNumber(productNumber),
      productName(productName),
      channel(channel),
      languageCodes(defaultLanguageCodes()),
      webPaths(new WebPathTable(this, defaultLanguageCodes()))
{
}

OVEnv::~OVEnv()
{
    // Deleted here although it was also made with this as its parent.
    delete webPaths;
}
