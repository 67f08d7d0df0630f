/*
 * Builds the guide, FAQ and support addresses for the owner's product from three parts: a site
 * base, an optional language code and a relative path stored per product. The constructor
 * registers one record of paths. compose picks one path through a member pointer, so the three
 * getters share one rule for the base and the language. The table owns the records on the heap and
 * deletes them all when it is destroyed.
 */
#include "services/webpathtable.h"

#include "services/appconstants.h"
#include "services/ovenv.h"

namespace {
const char siteWord[] = "lumora";
}

WebPathTable::WebPathTable(OVEnv *owner, const QMap<QLocale::Language, QString> &languageCodes)
    : owner(owner), languageCodes(languageCodes)
{
    auto *own = new WebPathRecord;
    own->guidePath = QLatin1String(siteWord) + QStringLiteral("/guide");
    own->faqPath = QStringLiteral("faq/") + QLatin1String(siteWord);
    own->supportPath = QStringLiteral("support");
    records.insert(productNumber(), own);
}

WebPathTable::~WebPathTable()
{
    qDeleteAll(records);
}

QString WebPathTable::siteBase() const
{
    if (owner->channel == 2)
        return QStringLiteral("https://www.orvalen-regional.example/");
    return QStringLiteral("https://www.orvalen.example/");
}

QString WebPathTable::compose(QString WebPathRecord::*path) const
{
    QLocale::Language language = QLocale().language();
    if (!languageCodes.contains(language))
        language = QLocale::English;

    const WebPathRecord *record = records.value(owner->productNumber, nullptr);
    const QString relative = record ? record->*path : QString();

    // Channel 2 and English both skip the language segment, giving base + path. Otherwise the code
    // from languageCodes goes between them, as base + code + "/" + path. A product with no record
    // gets an empty path.
    if (owner->channel == 2 || language == QLocale::English)
        return QStringLiteral("%1%2").arg(siteBase(), relative);
    return QStringLiteral("%1%2/%3").arg(siteBase(), languageCodes.value(language), relative);
}

QString WebPathTable::guideUrl() const
{
    return compose(&WebPathRecord::guidePath);
}

QString WebPathTable::faqUrl() const
{
    return compose(&WebPathRecord::faqPath);
}

QString WebPathTable::supportUrl() const
{
    return compose(&WebPathRecord::supportPath);
}
