/*
 * Holds the list that LUMORA_TEST fills during static initialisation, plus helpers the tests
 * share: fixture paths, a scan of this process's open files, and the plain text a label would
 * show.
 */
#include "testregistry.h"

#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

#include <vector>

namespace LumoraTest {

std::vector<std::pair<const char *, Factory>> &registry()
{
    // A function-local static is built on first use, so registrations from other files' static
    // initialisers find it ready whatever order those files run in.
    static std::vector<std::pair<const char *, Factory>> tests;
    return tests;
}

bool registerTest(const char *name, Factory factory)
{
    registry().emplace_back(name, factory);
    return true;
}

QString dataPath(const QString &name)
{
    return QDir(QStringLiteral(LUMORA_TEST_DATA)).filePath(name);
}

QString realFixture(const QString &name)
{
    const QString path = QDir(QStringLiteral(LUMORA_REAL_FIXTURES)).filePath(name);
    return QFileInfo::exists(path) ? path : QString();
}

bool isOpenInProcess(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    const QStringList entries = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // Each entry is a link to an open file; the target is compared with the canonical path, so
        // a path that goes through symlinks still matches.
        if (QFileInfo(fds.filePath(entry)).symLinkTarget() == target)
            return true;
    }
    return false;
}

QString shownText(const QString &text, Qt::TextFormat format)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) {
        QString plain = text;
        return plain.remove(QLatin1Char('\r'));
    }
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

} // namespace LumoraTest
