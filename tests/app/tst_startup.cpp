/*
 * Checks the start-up code against fixed tables: the catalogue suffix each language gets, the
 * translations installTranslators installs for the default locale, how Qt's own button texts, key
 * names and layout direction follow them, and what configureApplication sets for the whole
 * application. Each case sets QLocale's default before calling into the start-up code, which reads
 * it. cleanup then removes the three translators and restores the locale and layout direction, so
 * every data row starts from the same state.
 */
#include "support/testregistry.h"

#include "app/startup.h"
#include "common/embeddedresources.h"
#include "imageio/qheicmovie.h"
#include "imageio/qstdmovie.h"
#include "services/appconstants.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QPushButton>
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
        // Kept so that cleanup can put back the locale the process started with after a row has
        // changed the default.
        initialLocale = QLocale();
    }

    void cleanup()
    {
        // All three translators are removed after every function, so the catalogues of one row
        // cannot answer the lookups of the next.
        QCoreApplication::removeTranslator(languageTranslator);
        QCoreApplication::removeTranslator(updateTranslator);
        QCoreApplication::removeTranslator(qtTranslator);
        QLocale::setDefault(initialLocale);
        // installTranslators may turn the layout right-to-left, as the Arabic row expects; Auto
        // hands it back to the default.
        QGuiApplication::setLayoutDirection(Qt::LayoutDirectionAuto);
    }

    // Only the language part of the locale counts: zh_TW shares _cn with zh_CN and pt_BR shares
    // _pr with pt_PT. nn_NO and nb_NO are separate languages, so Nynorsk falls to _en while Bokmal
    // gets _no.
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
        // The C locale's language is QLocale::C, which falls to _en like Polish and Korean.
        QTest::newRow("C locale") << "C" << "_en";
    }

    void suffixByLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, suffix);
        // languageSuffix takes a QLocale::Language, so the country in each locale string is
        // dropped before the lookup.
        QCOMPARE(languageSuffix(QLocale(locale).language()), suffix);
    }

    void sixteenDistinctSuffixes()
    {
        QSet<QString> suffixes;
        // Walks every value of the Language enum, AnyLanguage through LastLanguage, so every
        // language the table does not name must land on one of the sixteen suffixes: _en plus the
        // fifteen others listed in suffixByLocale_data.
        for (int language = QLocale::AnyLanguage; language <= QLocale::LastLanguage; ++language)
            suffixes.insert(languageSuffix(QLocale::Language(language)));
        QCOMPARE(suffixes.size(), 16);
    }

    void installsCatalogueOfDefaultLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("quit");
        // file and quit are the texts the MainWindow keys IDS_FILE and E&xit should have under the
        // catalogue chosen for the locale.
        QTest::newRow("German") << "de_DE" << "Datei" << "Beenden";
        QTest::newRow("Japanese") << "ja_JP" << QString::fromUtf8("ファイル")
                                  << QString::fromUtf8("終了");
        // pt_BR shares the _pr catalogue with pt_PT, so it gets Portugal's wording.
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
        // installTranslators reads the default locale set just above, so these two calls must stay
        // in this order.
        installTranslators();
        QCOMPARE(QCoreApplication::translate("MainWindow", "IDS_FILE"), file);
        QCOMPARE(QCoreApplication::translate("MainWindow", "E&xit"), quit);
        // A second context is checked, so a catalogue that translates only MainWindow fails:
        // IDS_IMPORT must come back neither empty nor as the bare key.
        QCOMPARE(QCoreApplication::translate("IQWizardFrame", "IDS_IMPORT").isEmpty(), false);
        QVERIFY(QCoreApplication::translate("IQWizardFrame", "IDS_IMPORT")
                != QLatin1String("IDS_IMPORT"));
    }

    // Qt's own texts follow the interface language: the standard buttons of message boxes and
    // dialogs, the key names of shortcuts and the direction of the layout. The languages Debian
    // ships no Qt catalogue for get the program's own; every language the program has none for
    // keeps them in English.
    void qtTextsFollowInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("rightToLeft");
        // Key names are translated too: German gives Strg+O and Spanish gives Control+O, while the
        // other rows keep Ctrl+O.
        QTest::newRow("German") << "de_DE" << "Abbrechen" << "Strg+O" << false;
        QTest::newRow("Spanish") << "es_ES" << "Cancelar" << "Control+O" << false;
        QTest::newRow("French") << "fr_FR" << "Annuler" << "Ctrl+O" << false;
        QTest::newRow("Russian") << "ru_RU" << QString::fromUtf8("Отмена") << "Ctrl+O" << false;
        QTest::newRow("Japanese") << "ja_JP" << QString::fromUtf8("キャンセル") << "Ctrl+O"
                                  << false;
        QTest::newRow("Chinese, Taiwan") << "zh_TW" << QString::fromUtf8("取消") << "Ctrl+O"
                                         << false;
        QTest::newRow("Turkish") << "tr_TR" << QString::fromUtf8("İptal") << "Ctrl+O" << false;
        // Arabic is the only row whose catalogues turn the layout right-to-left.
        QTest::newRow("Arabic") << "ar_AE" << QString::fromUtf8("ألغِ") << "Ctrl+O" << true;
        QTest::newRow("European Portuguese") << "pt_PT" << "Cancelar" << "Ctrl+O" << false;
        QTest::newRow("Greek") << "el_GR" << QString::fromUtf8("Άκυρο") << "Ctrl+O" << false;
        QTest::newRow("Norwegian Bokmal") << "nb_NO" << "Avbryt" << "Ctrl+O" << false;
        QTest::newRow("Swedish") << "sv_SE" << "Avbryt" << "Ctrl+O" << false;
        QTest::newRow("Norwegian Nynorsk gets English") << "nn_NO" << "Cancel" << "Ctrl+O" << false;
        QTest::newRow("Korean gets English") << "ko_KR" << "Cancel" << "Ctrl+O" << false;
    }

    void qtTextsFollowInterfaceLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, cancel);
        QFETCH(QString, open);
        QFETCH(bool, rightToLeft);
        QLocale::setDefault(QLocale(locale));
        installTranslators();
        QCoreApplication::processEvents(); // the language change reaches the application

        // Built after the language change, so its standard Cancel button takes its text from the
        // installed Qt catalogue.
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), cancel);
        // NativeText asks for the key names in the interface language rather than the portable
        // form.
        QCOMPARE(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText), open);
        QCOMPARE(QGuiApplication::isRightToLeft(), rightToLeft);
    }

    void qtCatalogueExistsForEveryNamedLanguage()
    {
        // Every catalogue named is one that Qt's translations folder or the program's resources
        // hold, so none fails to load quietly: Debian's eleven and English, and the program's
        // four.
        QSet<QString> names;
        // Several languages may share one catalogue name, so the set keeps each name once and each
        // name is loaded once.
        for (int language = QLocale::AnyLanguage; language <= QLocale::LastLanguage; ++language)
            names.insert(qtCatalogueName(QLocale::Language(language)));
        for (const QString &name : names) {
            QTranslator translator;
            // The name is printed with a failure to show which catalogue did not load.
            QVERIFY2(translator.load(name, QLibraryInfo::location(QLibraryInfo::TranslationsPath)),
                     qPrintable(name));
        }
        // Sixteen names, the same count as the suffixes checked above.
        QCOMPARE(names.size(), 16);
    }

    void configuresApplication()
    {
        // Set before configureApplication, so the catalogue it installs is French and IDS_HELP
        // must then read Aide.
        QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
        // A style sheet would wrap the style; look at the style itself.
        const QString sheet = qApp->styleSheet();
        qApp->setStyleSheet(QString());
        configureApplication();
        // Fusion, under the program's own proxy.
        auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
        // Without a proxy the name stays empty, so the fusion comparison fails instead of the test
        // crashing.
        const QString styleName = proxy ? proxy->baseStyle()->objectName() : QString();
        // Put back before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the sheet cleared.
        qApp->setStyleSheet(sheet);

        const QFont font = QApplication::font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        // pixelSize is -1 unless the font was sized in pixels, so this also requires
        // configureApplication to set 13 px rather than a point size.
        QCOMPARE(font.pixelSize(), 13);
        QCOMPARE(QApplication::applicationDisplayName(), appDisplayName());
        QCOMPARE(styleName, QStringLiteral("fusion"));
        QCOMPARE(QCoreApplication::translate("MainWindow", "IDS_HELP"), QStringLiteral("Aide"));
        // Both movie types must be registered under their names, and each name lookup must give
        // the same id as the compiled-in type.
        QVERIFY(QMetaType::type("QHEICMovie") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("QStdMovie") != QMetaType::UnknownType);
        QCOMPARE(QMetaType::type("QHEICMovie"), qMetaTypeId<QHEICMovie>());
        QCOMPARE(QMetaType::type("QStdMovie"), qMetaTypeId<QStdMovie>());
    }
};

LUMORA_TEST(StartupTest)
#include "tst_startup.moc"
