/*
 * Turns a fetched update document into what the updater uses: decode undoes a content encoding
 * within a byte limit, readEntry picks one module's entry for one channel out of the JSON, and
 * shownVersion trims the latest version for the prompt. The steps share no state; the updater
 * decodes the body first and reads the entry from the decoded bytes.
 */
#include "services/updatedocument.h"

#include "services/contentdecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Characters of the latest version that the prompt shows. A version is a few dozen at most;
// pages of text under that name would hold the interface up for seconds while the box lays
// them out, and give a box larger than the screen.
const int maxShownVersionLength = 64;

} // namespace

bool UpdateDocument::decode(const QByteArray &contentEncoding, QByteArray &body, qint64 maxBytes)
{
    ContentDecoder decoder(contentEncoding);
    // Identity encoding has nothing to undo, so the body stays as it is and only its size is held
    // against the limit.
    if (decoder.isIdentity())
        return body.size() <= maxBytes;
    QByteArray decoded;
    // The sink refuses any chunk that would take the decoded total past maxBytes, so a small
    // compressed body cannot grow without bound; with maxBytes 1048576, 1048000 bytes decoded and
    // a 1000-byte chunk, it returns false.
    const bool fed = decoder.feed(body, [&decoded, maxBytes](const char *data, qint64 size) {
        if (decoded.size() + size > maxBytes)
            return false;
        decoded.append(data, int(size));
        return true;
    });
    // A stream that stops short is refused as well; body is only replaced on success, since the
    // output went to a separate array.
    if (!fed || !decoder.isComplete())
        return false;
    body = decoded;
    return true;
}

bool UpdateDocument::readEntry(const QByteArray &body, const QString &platformKey, const QString &moduleName,
                               int channel, Entry *entry)
{
    *entry = Entry();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isNull())
        return false;

    // A missing key or a value that is not an array gives an empty list, so the result is true
    // with an empty entry.
    const QJsonArray entries = document.object().value(platformKey).toArray();
    for (const QJsonValue &value : entries) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        const QJsonValue entryChannel = object.value(QStringLiteral("channel"));
        // Only a whole number counts as a channel: 2.0 gives 2, while 2.5 or text gives 0, which
        // matches only channel 0.
        const int number = entryChannel.isDouble() && entryChannel.toDouble() == double(entryChannel.toInt())
                               ? entryChannel.toInt()
                               : 0;
        if (object.value(QStringLiteral("module-name")).toString() != moduleName || number != channel)
            continue;

        entry->openUrl = object.value(QStringLiteral("open-url")).toString();
        entry->changelog = object.value(QStringLiteral("changelog")).toString();
        entry->downloadUrl = object.value(QStringLiteral("download-url")).toString();
        entry->latestVersion = object.value(QStringLiteral("latest-version")).toString();
        // Kept apart from mandatory so that a document without the key leaves the updater's own
        // setting in place.
        entry->statesMandatory = object.contains(QStringLiteral("mandatory-update"));
        entry->mandatory = object.value(QStringLiteral("mandatory-update")).toBool();
        break;
    }
    return true;
}

QString UpdateDocument::shownVersion(const QString &version)
{
    if (version.size() <= maxShownVersionLength)
        return version;
    int length = maxShownVersionLength;
    // A high surrogate in the last kept place would split a pair; dropping it leaves 63 units plus
    // the ellipsis.
    if (version.at(length - 1).isHighSurrogate())
        --length;
    return version.left(length) + QChar(0x2026);
}
