#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A Qt Linguist source file (.ts) as the catalogue tests read it.
struct LinguistSource
{
    struct Message
    {
        QString context;
        QString source;
        QString comment;
        QString translation; // a plural entry's forms run together
        QStringList forms;   // the plural forms of an entry with a count, in the file's order
        QString type;        // "unfinished", "vanished", "obsolete" or empty
    };

    QString language; // the TS element's
    QList<Message> messages;
    QString error; // why the file could not be read whole; empty when it was

    static LinguistSource read(const QString &path);
};
