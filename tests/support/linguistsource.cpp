/*
 * Reads a .ts file as a stream of XML tokens. The current context's name is remembered, each
 * message start tag begins a fresh Message carrying it, and source, comment and translation fill
 * that Message in. The message's end tag appends it. On an XML error the messages read so far are
 * kept along with the error text.
 */
#include "support/linguistsource.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// Reads a translation element, the reader standing on its start.
void readTranslation(QXmlStreamReader &xml, LinguistSource::Message *message)
{
    // This is read before the loop, while the reader still stands on the translation start tag
    // that carries the attribute.
    message->type = xml.attributes().value(QLatin1String("type")).toString();
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
            break;
        if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
            message->forms << xml.readElementText();
        else if (xml.isCharacters())
            text += xml.text();
    }
    // Plural forms are joined with nothing between them, so "Apfel" and "Äpfel" give "ApfelÄpfel";
    // the whitespace between numerusform elements is then dropped.
    message->translation = message->forms.isEmpty() ? text : message->forms.join(QString());
}

} // namespace

LinguistSource LinguistSource::read(const QString &path)
{
    LinguistSource ts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Nothing is parsed in this case, so language and messages stay empty.
        ts.error = QStringLiteral("cannot open");
        return ts;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            ts.messages << message;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("TS")) {
            ts.language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            message = Message();
            message.context = context;
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            message.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            readTranslation(xml, &message);
        }
    }
    if (xml.hasError())
        ts.error = xml.errorString();
    return ts;
}
