#pragma once

#include <QLocale>
#include <QString>

class QTranslator;

// Start-up of the program, in pieces that the program's main and the tests share.

// The interface catalogue and the updater catalogue of the chosen language, and Qt's own
// catalogue of it. All three exist from before main until the process ends;
// installTranslators() loads and installs them.
extern QTranslator *const languageTranslator;
extern QTranslator *const updateTranslator;
extern QTranslator *const qtTranslator;

// The suffix of the catalogues for an interface language, "_en" for every language that has no
// catalogue of its own. The country plays no part.
QString languageSuffix(QLocale::Language language);

// Qt's catalogue for an interface language: a name in Qt's translations folder ("qtbase_de"),
// or for a language Debian ships none for, the program's own (":/qt/qt_gr"). Either loads with
// QTranslator::load(name, Qt's translations folder). A language neither has gets the English
// one.
QString qtCatalogueName(QLocale::Language language);

// Loads Qt's catalogue of the language of the default locale, then ":/qm/language<suffix>" and
// ":/update/update<suffix>", into the three translators and installs each one that loaded, so
// that the standard dialogs and key names follow the interface language.
void installTranslators();

// Everything the application needs once its application object exists and before the main
// window is built: font, display name, style, translators and the movie meta types. The
// embedded resources must be initialised first.
void configureApplication();

// Ends the event loop on SIGTERM, SIGINT and SIGHUP, so that a session logout or Ctrl+C in a
// terminal closes the program the ordinary way and frees its single-instance block.
void quitOnTerminationSignals();
