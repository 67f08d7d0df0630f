#pragma once

#include <QObject>
#include <QString>
#include <QtTest>

// Every test class of an area registers itself with LUMORA_TEST(Class); the shared main runs
// them one after the other (or only the one named as the first argument).
namespace LumoraTest {

using Factory = QObject *(*)();
bool registerTest(const char *name, Factory factory);

// Committed fixtures made by tests/data/generate.sh.
QString dataPath(const QString &name);
// Real photos beside the project (../shared/fixtures/real); empty when the folder is absent.
QString realFixture(const QString &name);

} // namespace LumoraTest

#define LUMORA_TEST(Class)                                                                      \
    static const bool lumoraRegistered_##Class =                                                \
        LumoraTest::registerTest(#Class, []() -> QObject * { return new Class; });

// Skips the current test when the real fixture is not there.
#define LUMORA_REAL_FIXTURE(var, name)                                                          \
    const QString var = LumoraTest::realFixture(name);                                          \
    if (var.isEmpty())                                                                          \
        QSKIP("real fixtures are not available");
