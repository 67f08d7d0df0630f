#include "support/testregistry.h"

#include "app/startup.h"
#include "common/embeddedresources.h"
#include "imageio/qheicmovie.h"
#include "imageio/qstdmovie.h"
#include "services/appconstants.h"

#include <QApplication>
#include <QStyle>
#include <QTranslator>

// The language table, the translators and the application-wide settings of start-up.
class StartupTest : public QObject
{
    Q_OBJECT

    QLocale initialLocale;

private slots:
    void initTestCase()
    {
        initEmbeddedResources();
        initialLocale = QLocale();
    }

    void cleanup()
    {
        QCoreApplication::removeTranslator(languageTranslator);
        QCoreApplication::removeTranslator(updateTranslator);
        QLocale::setDefault(initialLocale);
    }

    void suffixByLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("English") << "en_US" << "_en";
        QTest::newRow("Arabic") << "ar_EG" << "_ae";
        QTest::newRow("Chinese, China") << "zh_CN" << "_cn";
        QTest::newRow("Chinese, Taiwan") << "zh_TW" << "_cn";
        QTest::newRow("Danish") << "da_DK" << "_da";
        QTest::newRow("Dutch, Belgium") << "nl_BE" << "_du";
        QTest::newRow("French, Canada") << "fr_CA" << "_fr";
        QTest::newRow("German, Austria") << "de_AT" << "_de";
        QTest::newRow("Greek") << "el_GR" << "_gr";
        QTest::newRow("Italian") << "it_IT" << "_it";
        QTest::newRow("Japanese") << "ja_JP" << "_jp";
        QTest::newRow("Norwegian Bokmal") << "nb_NO" << "_no";
        QTest::newRow("Norwegian Nynorsk") << "nn_NO" << "_en";
        QTest::newRow("Portuguese, Portugal") << "pt_PT" << "_pr";
        QTest::newRow("Portuguese, Brazil") << "pt_BR" << "_pr";
        QTest::newRow("Russian") << "ru_RU" << "_ru";
        QTest::newRow("Spanish, Mexico") << "es_MX" << "_sp";
        QTest::newRow("Swedish") << "sv_SE" << "_sw";
        QTest::newRow("Turkish") << "tr_TR" << "_tk";
        QTest::newRow("Polish") << "pl_PL" << "_en";
        QTest::newRow("Korean") << "ko_KR" << "_en";
        QTest::newRow("C locale") << "C" << "_en";
    }

    void suffixByLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, suffix);
        QCOMPARE(languageSuffix(QLocale(locale).language()), suffix);
    }

    void sixteenDistinctSuffixes()
    {
        QSet<QString> suffixes;
        for (int language = QLocale::AnyLanguage; language <= QLocale::LastLanguage; ++language)
            suffixes.insert(languageSuffix(QLocale::Language(language)));
        QCOMPARE(suffixes.size(), 16);
    }

    void installsCatalogueOfDefaultLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("quit");
        QTest::newRow("German") << "de_DE" << "Datei" << "Beenden";
        QTest::newRow("Japanese") << "ja_JP" << QString::fromUtf8("ファイル")
                                  << QString::fromUtf8("終了");
        QTest::newRow("Portuguese of Brazil gets Portugal's") << "pt_BR" << "Ficheiro" << "Sair";
        QTest::newRow("Korean gets English") << "ko_KR" << "File" << "Quit";
        QTest::newRow("C gets English") << "C" << "File" << "Quit";
    }

    void installsCatalogueOfDefaultLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, file);
        QFETCH(QString, quit);
        QLocale::setDefault(QLocale(locale));
        installTranslators();
        QCOMPARE(QCoreApplication::translate("MainWindow", "IDS_FILE"), file);
        QCOMPARE(QCoreApplication::translate("MainWindow", "E&xit"), quit);
        QCOMPARE(QCoreApplication::translate("IQWizardFrame", "IDS_IMPORT").isEmpty(), false);
        QVERIFY(QCoreApplication::translate("IQWizardFrame", "IDS_IMPORT")
                != QLatin1String("IDS_IMPORT"));
    }

    void configuresApplication()
    {
        QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
        // A style sheet would wrap the style; look at the style itself.
        const QString sheet = qApp->styleSheet();
        qApp->setStyleSheet(QString());
        configureApplication();
        const QString styleName = QApplication::style()->objectName();
        qApp->setStyleSheet(sheet);

        const QFont font = QApplication::font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pixelSize(), 13);
        QCOMPARE(QApplication::applicationDisplayName(), appDisplayName());
        QCOMPARE(styleName, QStringLiteral("fusion"));
        QCOMPARE(QCoreApplication::translate("MainWindow", "IDS_HELP"), QStringLiteral("Aide"));
        QVERIFY(QMetaType::type("QHEICMovie") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("QStdMovie") != QMetaType::UnknownType);
        QCOMPARE(QMetaType::type("QHEICMovie"), qMetaTypeId<QHEICMovie>());
        QCOMPARE(QMetaType::type("QStdMovie"), qMetaTypeId<QStdMovie>());
    }
};

LUMORA_TEST(StartupTest)
#include "tst_startup.moc"
