#pragma once

#include <QObject>
#include <QString>
#include <QtTest>

// Every test class of an area registers itself with LUMORA_TEST(Class); the shared main runs
// them one after the other (or only the one named as the first argument).
namespace LumoraTest {

using Factory = QObject *(*)();
bool registerTest(const char *name, Factory factory);

// How long a test waits for something that normally takes a fraction of a second (a small
// file read, a dialog coming up, a small batch) before it fails: enough for a loaded machine,
// short enough that a failure shows within seconds instead of at Qt Test's watchdog. The
// sanitizer builds run several times slower and wait longer.
#if defined(__SANITIZE_THREAD__)
constexpr int Patience = 100000;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int Patience = 30000;
#else
constexpr int Patience = 10000;
#endif

// A wait of plainMs in the plain build for what takes longer than Patience even there (a large
// download, a server that holds back), stretched in the sanitizer builds as Patience is.
constexpr int patienceOf(int plainMs)
{
    return int(qint64(plainMs) * Patience / 10000);
}

// Committed fixtures made by tests/data/generate.sh.
QString dataPath(const QString &name);
// Real photos beside the project (../shared/fixtures/real); empty when the folder is absent.
QString realFixture(const QString &name);

// The words a label or tool tip of this text format puts on the screen: markup is rendered
// (Qt::AutoText decides as Qt does, by the first line), line breaks become '\n' and a plain
// text's carriage returns are dropped.
QString shownText(const QString &text, Qt::TextFormat format = Qt::AutoText);

// Whether this process holds the file open (the links in /proc/self/fd).
bool isOpenInProcess(const QString &path);

} // namespace LumoraTest

#define LUMORA_TEST(Class)                                                                      \
    static const bool lumoraRegistered_##Class =                                                \
        LumoraTest::registerTest(#Class, []() -> QObject * { return new Class; });

// Skips the current test when the real fixture is not there.
#define LUMORA_REAL_FIXTURE(var, name)                                                          \
    const QString var = LumoraTest::realFixture(name);                                          \
    if (var.isEmpty())                                                                          \
        QSKIP("real fixtures are not available");
