#pragma once

#include <QByteArray>
#include <QString>

// What an update document (the answer of the update server) offers this program. Everything
// in it comes from the network: the body is read within a size limit, and what the entry holds
// is taken as text, to be checked where it is used.
class UpdateDocument
{
public:
    // The entry of one module on one channel.
    struct Entry
    {
        QString openUrl;
        QString changelog;
        QString downloadUrl;
        QString latestVersion;
        bool statesMandatory = false; // whether "mandatory-update" is there at all
        bool mandatory = false;
    };

    // Undoes a content encoding a server applied although the document was asked for as it is.
    // False when the encoding is unknown, the data is not one whole stream of it, or the decoded
    // document would be larger than maxBytes; body is then left as it was.
    static bool decode(const QByteArray &contentEncoding, QByteArray &body, qint64 maxBytes);

    // The first entry of the platform's list for the module and channel; an empty entry when
    // there is none. False when the body is not a JSON document.
    static bool readEntry(const QByteArray &body, const QString &platformKey, const QString &moduleName, int channel,
                          Entry *entry);

    // A latest version as the prompt shows it: cut to a few dozen characters (a whole
    // character kept or dropped), with an ellipsis when cut.
    static QString shownVersion(const QString &version);
};
