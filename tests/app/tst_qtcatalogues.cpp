/*
 * Checks Qt's own texts in the four languages whose Qt catalogue the program carries. It collects
 * the texts of message-box buttons, the file dialogs opened through the program's file functions,
 * the colour dialog and the standard context menus, first in English and then in each locale, and
 * requires every English text to change unless it is listed as the same word. A second test reads
 * the .ts sources and checks each message against its source and against the compiled catalogue in
 * the embedded resources. useLocale swaps the three translators, and initTestCase captures the
 * English surfaces before any data row runs.
 */
#include "support/linguistsource.h"
#include "support/testregistry.h"

#include "app/startup.h"
#include "common/embeddedresources.h"
#include "common/fileutils.h"
#include "editing/modaldriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeView>

namespace {

// The four languages whose Qt catalogue the program carries itself (resources/translations/qt).
struct OwnCatalogue
{
    // Locale written in the catalogue's language attribute, e.g. "nb_NO".
    const char *locale;
    // Suffix of qt<suffix>.ts and of the resource :/qt/qt<suffix>.
    const char *suffix;
};
// Kept in name order (qt_gr, qt_no, qt_pr, qt_sw), because cataloguesAreWhole compares the sorted
// directory listing to this array's order.
constexpr OwnCatalogue ownCatalogues[] = {
    {"el_GR", "_gr"}, {"nb_NO", "_no"}, {"pt_PT", "_pr"}, {"sv_SE", "_sw"}};

// Texts a window shows, by where they are shown ("fileNameLabel text", "button 2 tip").
using Texts = QMap<QString, QString>;

void addText(Texts &texts, const QString &where, const QString &text)
{
    // Blank texts add no key. Since qtTextsAreTranslated compares key lists, a text blank in one
    // language but not in the other shows up as a key mismatch.
    if (!text.trimmed().isEmpty())
        texts.insert(where, text);
}

// The labels, buttons and their tips, column headers and title of a dialog. Widgets without an
// object name are told apart by their order, which is the same in every language.
Texts dialogTexts(QWidget *dialog)
{
    Texts texts;
    addText(texts, QStringLiteral("title"), dialog->windowTitle());
    int index = 0;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        // The index counts every label, blank ones included, so keys stay aligned across
        // languages; an unnamed third label becomes "2 label", and a first label named
        // fileNameLabel becomes "fileNameLabel0 label".
        const QString name = label->objectName() + QString::number(index++);
        addText(texts, name + QStringLiteral(" label"), label->text());
    }
    index = 0;
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        const QString name = button->objectName() + QString::number(index++);
        addText(texts, name + QStringLiteral(" button"), button->text());
        addText(texts, name + QStringLiteral(" tip"), button->toolTip());
    }
    // Named widgets also give their tip under the bare name, without the index, so a named
    // button's tip appears under two keys.
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        if (!widget->objectName().isEmpty())
            addText(texts, widget->objectName() + QStringLiteral(" tip"), widget->toolTip());
    }
    // The file dialogs' tree view carries the column headers, keyed by column number, e.g. "column
    // 0".
    if (auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QAbstractItemModel *model = tree->model();
        for (int column = 0; column < model->columnCount(); ++column)
            addText(texts, QStringLiteral("column %1").arg(column),
                    model->headerData(column, Qt::Horizontal).toString());
    }
    return texts;
}

// The texts of the file dialog that one of the program's file functions opens.
Texts fileDialogTexts(const std::function<void()> &open)
{
    Texts texts;
    // The callback takes a modal widget and ignores anything but a QFileDialog. The file dialog is
    // read and then rejected, which lets the blocking call in open() return.
    ModalDriver driver([&texts](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return false;
        texts = dialogTexts(dialog);
        dialog->reject();
        return true;
    });
    // Runs the program's function, which blocks in its dialog until the driver rejects it; by then
    // texts has been filled.
    open();
    return texts;
}

Texts menuTexts(const QMenu *menu)
{
    Texts texts;
    int index = 0;
    // Separators and blank actions still advance the index, so "item N" names the same entry in
    // every language.
    for (const QAction *action : menu->actions())
        addText(texts, QStringLiteral("item %1").arg(index++), action->text());
    return texts;
}

// The context menu a widget opens on a right click (spin boxes and scroll bars make theirs
// only then, and run it in a loop of their own).
Texts contextMenuTexts(QWidget *widget)
{
    Texts texts;
    // The menu runs its own loop inside sendEvent, so this timer, firing every 5 ms from that
    // loop, finds the active popup, reads it and closes it so that sendEvent returns.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            poll.stop();
            texts = menuTexts(menu);
            menu->close();
        }
    });
    poll.start();
    widget->show();
    // If the window never shows, the map stays empty; for English, initTestCase's check for at
    // least two texts reports it.
    if (!QTest::qWaitForWindowExposed(widget->window()))
        return texts;
    // The right click lands in the widget's centre, with local and global positions given as a
    // real mouse event would carry them.
    const QPoint at = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    return texts;
}

// Everything of Qt's own that the program can show, by surface.
QMap<QString, Texts> qtSurfaces()
{
    QMap<QString, Texts> surfaces;
    QTemporaryDir folder;
    // An empty HEIF file and a subfolder give the file dialogs entries to list.
    QFile(folder.filePath(QStringLiteral("photo.heic"))).open(QIODevice::WriteOnly);
    QDir(folder.path()).mkdir(QStringLiteral("album"));

    // All five standard buttons at once. Keys are the numeric StandardButton values, e.g. Ok is
    // 0x400 and so is stored as "1024", the key that qtTextsAreTranslated looks up.
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel
                        | QMessageBox::Close);
    for (QAbstractButton *button : box.buttons())
        addText(surfaces[QStringLiteral("message box")],
                QString::number(int(box.standardButton(button))), button->text());

    QStringList files;
    QString path;
    // Null parents and the temporary folder as the start. files and path get nothing, since every
    // dialog is rejected.
    surfaces[QStringLiteral("open dialog")] = fileDialogTexts(
        [&] { openHeifFiles(nullptr, files, folder.path(), QFileDialog::ExistingFiles); });
    surfaces[QStringLiteral("folder dialog")] =
        fileDialogTexts([&] { selectDirectory(nullptr, path, folder.path()); });
    surfaces[QStringLiteral("save dialog")] =
        fileDialogTexts([&] { saveImageFileName(nullptr, path, folder.path(), QString()); });

    // The colour dialog as the colour picker's "more" entry opens it.
    QColorDialog colours;
    colours.setOption(QColorDialog::ShowAlphaChannel);
    colours.show();
    surfaces[QStringLiteral("colour dialog")] = dialogTexts(&colours);

    QLineEdit edit;
    surfaces[QStringLiteral("line edit menu")] =
        menuTexts(QScopedPointer<QMenu>(edit.createStandardContextMenu()).data());
    QPlainTextEdit text;
    text.setPlainText(QStringLiteral("text"));
    surfaces[QStringLiteral("text edit menu")] =
        menuTexts(QScopedPointer<QMenu>(text.createStandardContextMenu()).data());
    QSpinBox spin;
    surfaces[QStringLiteral("spin box menu")] = contextMenuTexts(&spin);
    QScrollBar vertical(Qt::Vertical);
    vertical.setRange(0, 100);
    // The bar is given a range and a size, so that the right click at its centre lands on the bar
    // itself.
    vertical.resize(16, 200);
    surfaces[QStringLiteral("vertical scroll bar menu")] = contextMenuTexts(&vertical);
    QScrollBar horizontal(Qt::Horizontal);
    horizontal.setRange(0, 100);
    horizontal.resize(200, 16);
    surfaces[QStringLiteral("horizontal scroll bar menu")] = contextMenuTexts(&horizontal);
    return surfaces;
}

// Texts whose word in the language is the English one, as those languages' desktops write it.
bool sameWordInLanguage(const QString &suffix, const QString &english)
{
    // Allowed to stay English in every language.
    static const QSet<QString> everywhere = {QStringLiteral("&HTML:")};
    static const QMap<QString, QSet<QString>> byLanguage = {
        {QStringLiteral("_no"), {QStringLiteral("OK"), QStringLiteral("Type")}},
        {QStringLiteral("_pr"), {QStringLiteral("OK")}},
        {QStringLiteral("_sw"), {QStringLiteral("OK")}},
    };
    // For example, suffix "_no" with "OK" or "Type" passes as unchanged, while "_gr" with "OK"
    // does not.
    return everywhere.contains(english) || byLanguage.value(suffix).contains(english);
}

using Message = LinguistSource::Message;

QList<Message> readCatalogue(const QString &path, QString *language)
{
    const LinguistSource ts = LinguistSource::read(path);
    *language = ts.language;
    // A read error gives an empty list, which the more-than-100 check in cataloguesAreWhole
    // reports; the language is set either way.
    return ts.error.isEmpty() ? ts.messages : QList<Message>();
}

QStringList placeholders(const QString &text)
{
    QStringList found;
    // Matches %1 to %99, their %L forms and %n. Sorting lets a translation reorder arguments: "%2
    // of %L1" gives ["%2", "%L1"] whatever the order in the text.
    const QRegularExpression pattern(QStringLiteral("%(?:L)?[0-9]{1,2}|%n"));
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

// Accelerator marks: an '&' before a character, "&&" being a literal ampersand.
int accelerators(const QString &text)
{
    QString rest = text;
    // Pairs go first, so "Save && &Quit" becomes "Save  &Quit", which counts 1.
    rest.remove(QStringLiteral("&&"));
    return rest.count(QLatin1Char('&'));
}

} // namespace

// Qt's own texts (buttons, file and colour dialogs, context menus) in the languages whose Qt
// catalogue Debian does not ship: the program's own catalogues of them are loaded instead, so
// that those texts do not stay English in a translated window.
class QtCataloguesTest : public QObject
{
    Q_OBJECT

    QLocale initialLocale;
    QMap<QString, Texts> english;

    void useLocale(const QString &locale)
    {
        // The three translators are taken off before the default locale changes, and
        // installTranslators then installs them for the new locale.
        QCoreApplication::removeTranslator(languageTranslator);
        QCoreApplication::removeTranslator(updateTranslator);
        QCoreApplication::removeTranslator(qtTranslator);
        QLocale::setDefault(QLocale(locale));
        installTranslators();
        QCoreApplication::processEvents(); // the language change reaches the widgets
    }

private slots:
    void initTestCase()
    {
        initEmbeddedResources();
        // Kept so cleanupTestCase can give later tests the locale they started with.
        initialLocale = QLocale();
        useLocale(QStringLiteral("en_US"));
        // Taken once in English; every data row compares its own surfaces against this map.
        english = qtSurfaces();
        // Each surface was seen with its texts, or the comparisons below would hold for nothing.
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            QVERIFY2(it.value().size() >= 2, qPrintable(it.key()));
    }

    void cleanupTestCase()
    {
        QCoreApplication::removeTranslator(languageTranslator);
        QCoreApplication::removeTranslator(updateTranslator);
        QCoreApplication::removeTranslator(qtTranslator);
        QLocale::setDefault(initialLocale);
    }

    void qtTextsAreTranslated_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        // The row name is only a label; the locale and suffix columns drive the test, and the four
        // words are the buttons' expected texts.
        QTest::newRow("Greek") << "el_GR" << "_gr" << QString::fromUtf8("Εντάξει")
                               << QString::fromUtf8("Άκυρο") << QString::fromUtf8("&Ναι")
                               << QString::fromUtf8("&Όχι");
        QTest::newRow("Norwegian Bokmal")
            << "nb_NO" << "_no" << "OK" << "Avbryt" << "&Ja" << "&Nei";
        QTest::newRow("European Portuguese") << "pt_PT" << "_pr" << "OK" << "Cancelar" << "&Sim"
                                             << QString::fromUtf8("&Não");
        // pt_BR is served the "_pr" catalogue, so it expects European Portuguese words.
        QTest::newRow("Portuguese of Brazil gets Portugal's")
            << "pt_BR" << "_pr" << "OK" << "Cancelar" << "&Sim" << QString::fromUtf8("&Não");
        QTest::newRow("Swedish") << "sv_SE" << "_sw" << "OK" << "Avbryt" << "&Ja" << "&Nej";
    }

    void qtTextsAreTranslated()
    {
        QFETCH(QString, locale);
        QFETCH(QString, suffix);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        useLocale(locale);
        const QMap<QString, Texts> shown = qtSurfaces();

        const Texts &buttons = shown.value(QStringLiteral("message box"));
        // Looks up the numeric keys that qtSurfaces stored for each standard button.
        QCOMPARE(buttons.value(QString::number(QMessageBox::Ok)), ok);
        QCOMPARE(buttons.value(QString::number(QMessageBox::Cancel)), cancel);
        QCOMPARE(buttons.value(QString::number(QMessageBox::Yes)), yes);
        QCOMPARE(buttons.value(QString::number(QMessageBox::No)), no);

        // Every text of Qt's that English shows is another one in the language, but for the
        // few whose word is the English one.
        QStringList untranslated;
        for (auto surface = english.cbegin(); surface != english.cend(); ++surface) {
            const Texts &translated = shown.value(surface.key());
            // Equal key lists are required first, so a missing widget or a text that is blank in
            // only one language fails here, before any texts are compared.
            QCOMPARE(translated.keys(), surface.value().keys());
            for (auto text = surface.value().cbegin(); text != surface.value().cend(); ++text) {
                // A text counts as untranslated when it equals the English one and is not allowed
                // by sameWordInLanguage for this suffix.
                if (translated.value(text.key()) == text.value()
                    && !sameWordInLanguage(suffix, text.value()))
                    untranslated << surface.key() + QStringLiteral(": ") + text.value();
            }
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral("; "))));
    }

    // Each message of the four catalogues is translated, keeps its source's arguments,
    // accelerator, line breaks and edge spaces, and is what Qt gets from the embedded catalogue.
    void cataloguesAreWhole()
    {
        // The folder must hold exactly the four .ts files, named after ownCatalogues and in its
        // order.
        const QDir dir(QStringLiteral(LUMORA_SOURCE_DIR "/resources/translations/qt"));
        QStringList expected;
        for (const OwnCatalogue &own : ownCatalogues)
            expected << QStringLiteral("qt%1.ts").arg(QLatin1String(own.suffix));
        QCOMPARE(dir.entryList({QStringLiteral("*.ts")}, QDir::Files), expected);

        for (const OwnCatalogue &own : ownCatalogues) {
            const QString suffix = QLatin1String(own.suffix);
            QString language;
            const QList<Message> messages =
                readCatalogue(dir.filePath(QStringLiteral("qt%1.ts").arg(suffix)), &language);
            // More than 100 messages, so a truncated or unreadable catalogue fails here.
            QVERIFY2(messages.size() > 100, qPrintable(suffix));
            QCOMPARE(language, QLatin1String(own.locale));
            // The program's own mapping from the language to a resource name must point at this
            // catalogue, e.g. Swedish at ":/qt/qt_sw".
            QCOMPARE(qtCatalogueName(QLocale(language).language()),
                     QStringLiteral(":/qt/qt") + suffix);
            QTranslator compiled;
            // Loads the compiled form from the embedded resources, so the .ts source can be
            // compared with what Qt actually gets.
            QVERIFY(compiled.load(QStringLiteral(":/qt/qt") + suffix));

            for (const Message &message : messages) {
                const QString where = suffix + QLatin1Char(' ') + message.context
                                      + QStringLiteral(" / ") + message.source;
                // An empty type means the message is neither marked unfinished nor obsolete or
                // vanished.
                QVERIFY2(message.type.isEmpty(), qPrintable(where));
                QVERIFY2(!message.translation.trimmed().isEmpty(), qPrintable(where));
                QVERIFY2(message.translation != message.source, qPrintable(where));
                QVERIFY2(placeholders(message.translation) == placeholders(message.source),
                         qPrintable(where));
                QVERIFY2(accelerators(message.translation) == accelerators(message.source),
                         qPrintable(where));
                // The same number of line breaks, and a trailing space only where the source has
                // one.
                QVERIFY2(message.translation.count(QLatin1Char('\n'))
                             == message.source.count(QLatin1Char('\n')),
                         qPrintable(where));
                QVERIFY2(message.translation.endsWith(QLatin1Char(' '))
                             == message.source.endsWith(QLatin1Char(' ')),
                         qPrintable(where));
                const QByteArray context = message.context.toUtf8();
                const QByteArray source = message.source.toUtf8();
                const QByteArray comment = message.comment.toUtf8();
                // A null disambiguation is passed when the message has no comment, as for a
                // message looked up without one.
                QCOMPARE(compiled.translate(context.constData(), source.constData(),
                                            comment.isEmpty() ? nullptr : comment.constData()),
                         message.translation);
            }
        }
    }
};

LUMORA_TEST(QtCataloguesTest)
#include "tst_qtcatalogues.moc"
