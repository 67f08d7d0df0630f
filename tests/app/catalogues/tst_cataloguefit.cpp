#include "support/testregistry.h"

#include "editing/modaldriver.h"

#include "app/iqguidedialog.h"
#include "app/iqwizardframe.h"
#include "app/startup.h"
#include "batch/iqbatchdialog.h"
#include "batch/iqbatchoptionframe.h"
#include "batch/iqimagebrowserframe.h"
#include "common/embeddedresources.h"
#include "editing/exportoptions.h"
#include "editing/iqeditingframe.h"
#include "editing/iqexportdialog.h"
#include "imageio/iqimagefile.h"
#include "services/downloader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

const QStringList allSuffixes = {"en", "ae", "cn", "da", "du", "fr", "de", "gr",
                                 "it", "jp", "no", "pr", "ru", "sp", "sw", "tk"};

bool isCjk(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return true;
    default:
        // CJK punctuation and full-width forms (the full-width colon among them).
        return (c.unicode() >= 0x3000 && c.unicode() <= 0x303f)
               || (c.unicode() >= 0xff00 && c.unicode() <= 0xffef);
    }
}

// The width a text takes in a font. A machine without a Chinese or Japanese font draws boxes
// for those glyphs, which says nothing about the width on a user's machine, so there every such
// glyph counts as one em, the width of the glyphs of the CJK fonts that the program falls back
// to; the rest is measured in the font itself.
int textWidth(const QFont &font, const QString &text, bool *counted = nullptr)
{
    static const bool cjkFont = !QFontDatabase().families(QFontDatabase::Japanese).isEmpty()
                                && !QFontDatabase().families(QFontDatabase::SimplifiedChinese).isEmpty();
    const QFontMetrics metrics(font);
    if (counted)
        *counted = false;
    if (cjkFont)
        return metrics.horizontalAdvance(text);
    const int em = QFontInfo(font).pixelSize();
    int width = 0;
    QString run;
    for (const QChar c : text) {
        if (isCjk(c)) {
            if (counted)
                *counted = true;
            width += metrics.horizontalAdvance(run) + em;
            run.clear();
        } else {
            run += c;
        }
    }
    return width + metrics.horizontalAdvance(run);
}

QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

struct Clipped
{
    QString where;
    QString text;
    int needed;
    int available;
};

// Every label, button and tab of a laid-out widget tree whose text is wider than the room its
// widget has for it. A widget hidden in the screen's present state (the frame duration while
// the format is not GIF, the percentage while the mode is not by percentage) is measured at its
// fixed width when it has one.
QList<Clipped> clippedTexts(QWidget *top)
{
    QList<Clipped> found;
    // A widget whose width the layout takes from its text was given room for the glyphs this
    // machine draws; where CJK glyphs were counted rather than measured, only a widget of fixed
    // width says whether they fit.
    auto check = [&](QWidget *w, const QString &text, int needed, int available) {
        bool counted = false;
        textWidth(w->font(), text, &counted);
        if (counted && w->maximumWidth() >= QWIDGETSIZE_MAX)
            return;
        if (needed > available)
            found.append({QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ')
                              + w->objectName(),
                          text, needed, available});
    };
    const QList<QWidget *> widgets = top->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        int box = w->width();
        if (!w->isVisibleTo(top)) {
            if (w->maximumWidth() >= QWIDGETSIZE_MAX || w->isWindow())
                continue;
            w->ensurePolished();
            box = w->maximumWidth();
        }
        const QMargins margins = w->contentsMargins();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || label->wordWrap() || !label->pixmap(Qt::ReturnByValue).isNull()
                || (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)))
                continue;
            const QFontMetrics metrics(label->font());
            int room = box - margins.left() - margins.right() - 2 * label->margin();
            if (label->indent() > 0)
                room -= label->indent();
            else if (label->indent() < 0 && label->frameWidth() > 0)
                room -= metrics.horizontalAdvance(QLatin1Char('x')) / 2;
            check(w, text, textWidth(label->font(), withoutMnemonic(text)), room);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            const QString text = withoutMnemonic(button->text());
            if (text.isEmpty())
                continue;
            auto *tool = qobject_cast<QToolButton *>(w);
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect.setWidth(box);
            option.text = button->text();
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            QStyle::SubElement element = QStyle::SE_PushButtonContents;
            if (qobject_cast<QCheckBox *>(w))
                element = QStyle::SE_CheckBoxContents;
            else if (qobject_cast<QRadioButton *>(w))
                element = QStyle::SE_RadioButtonContents;
            int room = 0;
            if (tool) {
                room = box - margins.left() - margins.right() - 6;
            } else {
                room = button->style()->subElementRect(element, &option, button).width();
                if (element != QStyle::SE_PushButtonContents)
                    room -= 1; // the focus frame around the text
            }
            int needed = textWidth(button->font(), text);
            if (!button->icon().isNull())
                needed += button->iconSize().width() + 4;
            check(w, text, needed, room);
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            if (!w->isVisibleTo(top))
                continue;
            const int padding = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
            for (int i = 0; i < tabs->count(); ++i)
                check(w, tabs->tabText(i), textWidth(tabs->font(), withoutMnemonic(tabs->tabText(i))),
                      tabs->tabRect(i).width() - padding);
        }
    }
    return found;
}

// A screen of the program, built fresh in whatever language is installed.
struct Screen
{
    const char *name;
    std::function<QWidget *(std::vector<std::shared_ptr<void>> &keep)> make;
};

const QSize windowSize(1171, 644); // the main window's size in its form
// The room a page has in the main window at its smallest (800 x 560 in its form), under the
// menu bar.
const QSize smallestPage(800, 530);

std::vector<Screen> screens()
{
    std::vector<Screen> list;
    list.push_back({"start", [](auto &) {
                        auto *w = new IQWizardFrame;
                        w->resize(windowSize);
                        return w;
                    }});
    // The batch screen with each of its six edit panels.
    static const char *const panelNames[] = {"batch-resize", "batch-rename", "batch-rotate",
                                             "batch-border", "batch-text",   "batch-stamp"};
    for (int module = 0; module < 6; ++module) {
        list.push_back({panelNames[module], [module](auto &) {
                            auto *w = new IQImageBrowserFrame;
                            w->resize(windowSize);
                            auto *options = w->findChild<IQBatchOptionFrame *>();
                            if (options)
                                options->setCurrentModule(module);
                            return w;
                        }});
    }
    list.push_back({"batch-dialog", [](auto &) { return new IQBatchDialog; }});
    // With GIF chosen the dialog shows the frame duration instead of the quality.
    list.push_back({"batch-dialog-gif", [](auto &) {
                        auto *w = new IQBatchDialog;
                        if (auto *format = w->findChild<QComboBox *>(QStringLiteral("formatComboBox")))
                            format->setCurrentIndex(format->findText(QStringLiteral("GIF")));
                        return w;
                    }});
    list.push_back({"viewing", [](auto &) {
                        auto *w = new IQEditingFrame;
                        w->resize(windowSize);
                        return w;
                    }});
    static const char *const exportNames[] = {"export-dialog", "export-animation"};
    for (int option : {0, 2}) {
        list.push_back({exportNames[option / 2], [option](auto &keep) {
                            auto file = std::make_unique<IQImageFile>(
                                LumoraTest::dataPath(QStringLiteral("collection-primary-first.heic")));
                            file->setKind(2);
                            ExportOptions options;
                            options.quality = 80;
                            options.duration = 150;
                            options.name = QStringLiteral("IMG_0001");
                            auto *w = new IQExportDialog(file.get(), options);
                            keep.push_back(std::shared_ptr<IQImageFile>(std::move(file)));
                            // The animation is exported as GIF, with its frame duration.
                            if (auto *what = w->findChild<QComboBox *>(QStringLiteral("optionComboBox")))
                                what->setCurrentIndex(option);
                            return w;
                        }});
    }
    list.push_back({"guide", [](auto &) { return new IQGuideDialog; }});
    return list;
}

} // namespace

// Every screen in every language, laid out with the program's own font, style and style sheet:
// no text of a label, button or tab is wider than its widget, and a page of the main window
// fits the window at its smallest as well as at its first size. With LUMORA_GRAB_DIR set, each
// screen is also written there as <language>-<screen>.png, to be looked at.
class CatalogueFitTest : public QObject
{
    Q_OBJECT

private:
    QString previousSheet;
    QString previousStyle;
    QFont previousFont;
    QPalette previousPalette;

private slots:
    void initTestCase()
    {
        initEmbeddedResources();
        previousSheet = qApp->styleSheet();
        previousStyle = QApplication::style()->objectName();
        previousFont = QApplication::font();
        previousPalette = QApplication::palette();

        // The program's own set-up, without the catalogue of this machine's language.
        configureApplication();
        QCoreApplication::removeTranslator(languageTranslator);
        QCoreApplication::removeTranslator(updateTranslator);
        // The style sheet as the main window loads it.
        QFile sheet(QStringLiteral(":/qss/psblack.css"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(sheet.readAll());
        const QColor background(text.mid(20, 7));
        QVERIFY(background.isValid());
        QApplication::setPalette(QPalette(background));
        qApp->setStyleSheet(text);
        QCOMPARE(QApplication::font().pixelSize(), 13);
    }

    void cleanupTestCase()
    {
        qApp->setStyleSheet(previousSheet);
        QApplication::setStyle(QStyleFactory::create(previousStyle));
        QApplication::setFont(previousFont);
        QApplication::setPalette(previousPalette);
    }

    void measuresWithTheApplicationFont()
    {
        // Liberation Sans stands in for Arial with the same widths.
        QLabel label;
        label.ensurePolished();
        QCOMPARE(label.font().pixelSize(), 13);
        QCOMPARE(QFontInfo(label.font()).family(), QStringLiteral("Liberation Sans"));
        const int colon = QFontMetrics(label.font()).horizontalAdvance(QLatin1Char(':'));
        QVERIFY(colon > 0 && colon < 6);
        // The full-width colon takes an em, the half-width one a few pixels: "オプション：" did
        // not fit the export dialog's 72-pixel label, "オプション:" does.
        bool counted = false;
        const int fullWidth =
            textWidth(label.font(), QStringLiteral("\u30aa\u30d7\u30b7\u30e7\u30f3\uff1a"), &counted);
        const int halfWidth = textWidth(label.font(), QStringLiteral("\u30aa\u30d7\u30b7\u30e7\u30f3:"));
        if (counted) {
            QCOMPARE(fullWidth, 6 * 13);
            QCOMPARE(halfWidth, 5 * 13 + colon);
        }
        QVERIFY(halfWidth < fullWidth);
    }

    void downloaderTextsFit_data() { everyTextFits_data(); }

    // The updater's download window keeps one size while it is up, but its lines change as the
    // download runs: each line it shows fits, in every language, with the largest counts.
    void downloaderTextsFit()
    {
        QFETCH(QString, suffix);
        QTranslator catalogue;
        QVERIFY(catalogue.load(QStringLiteral(":/update/update_") + suffix));
        QCoreApplication::installTranslator(&catalogue);

        QMap<QString, QString> problems;
        auto measure = [&](QWidget *window, const QString &state) {
            // A changed line is laid out from its own frame up to the window, one level a turn.
            for (int level = 0; level < 4; ++level)
                QCoreApplication::processEvents();
            for (const Clipped &c : clippedTexts(window))
                problems.insert(c.where + QLatin1Char(' ') + c.text,
                                QStringLiteral("%1: %2 \"%3\" needs %4 px, has %5")
                                    .arg(state, c.where, c.text)
                                    .arg(c.needed)
                                    .arg(c.available));
        };
        Downloader window;
        window.setUseCustomInstallProcedures(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        measure(&window, QStringLiteral("start"));
        // Sizes below a kilobyte, in kilobytes and in megabytes, and the time left in seconds,
        // minutes and hours (the start time lies far back, so the estimates run long).
        const QList<QPair<qlonglong, qlonglong>> progress = {
            {999, 1023 * 1024}, {1023 * 1024, 999 * 1024 * 1024LL}, {1, 999 * 1024 * 1024LL},
            {998 * 1024 * 1024LL, 999 * 1024 * 1024LL}};
        for (const auto &step : progress) {
            QVERIFY(QMetaObject::invokeMethod(&window, "calculateSizes", Q_ARG(qlonglong, step.first),
                                              Q_ARG(qlonglong, step.second)));
            QVERIFY(QMetaObject::invokeMethod(&window, "calculateTimeRemaining",
                                              Q_ARG(qlonglong, step.first), Q_ARG(qlonglong, step.second)));
            measure(&window, QStringLiteral("progress %1 of %2").arg(step.first).arg(step.second));
        }
        // The download is complete and the user declines to install it now: the window stays
        // with its Open button.
        ModalDriver decline([](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return false;
            box->done(QMessageBox::Cancel);
            return true;
        });
        QVERIFY(QMetaObject::invokeMethod(&window, "installUpdate"));
        QVERIFY(decline.done());
        QVERIFY(window.findChild<QPushButton *>(QStringLiteral("openButton"))->isVisible());
        measure(&window, QStringLiteral("declined"));
        const QString grabs = qEnvironmentVariable("LUMORA_GRAB_DIR");
        if (!grabs.isEmpty()) {
            QDir().mkpath(grabs);
            const QString path = QDir(grabs).filePath(suffix + QStringLiteral("-downloader.png"));
            QVERIFY2(window.grab().save(path), qPrintable(path));
        }

        QCoreApplication::removeTranslator(&catalogue);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.values().join(QLatin1Char('\n'))));
    }

    void everyTextFits_data()
    {
        QTest::addColumn<QString>("suffix");
        for (const QString &suffix : allSuffixes)
            QTest::newRow(qPrintable(suffix)) << suffix;
    }

    void everyTextFits()
    {
        QFETCH(QString, suffix);
        QTranslator catalogue;
        QVERIFY(catalogue.load(QStringLiteral(":/qm/language_") + suffix));
        QCoreApplication::installTranslator(&catalogue);
        const QString grabs = qEnvironmentVariable("LUMORA_GRAB_DIR");
        if (!grabs.isEmpty())
            QDir().mkpath(grabs);

        // One line per widget and text: the batch screen is built once for each panel.
        QMap<QString, QString> problems;
        int measured = 0;
        for (const Screen &screen : screens()) {
            std::vector<std::shared_ptr<void>> keep;
            std::unique_ptr<QWidget> widget(screen.make(keep));
            widget->show();
            QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
            QCoreApplication::processEvents();
            const auto measure = [&](const QString &where) {
                for (const Clipped &c : clippedTexts(widget.get())) {
                    const QString key = c.where + QLatin1Char(' ') + c.text;
                    if (!problems.contains(key))
                        problems.insert(key, QStringLiteral("%1: %2 \"%3\" needs %4 px, has %5")
                                                 .arg(where, c.where, c.text)
                                                 .arg(c.needed)
                                                 .arg(c.available));
                }
            };
            measure(QString::fromLatin1(screen.name));
            measured += widget->findChildren<QLabel *>().size();
            if (!grabs.isEmpty()) {
                const QString path = QDir(grabs).filePath(
                    QStringLiteral("%1-%2.png").arg(suffix, QString::fromLatin1(screen.name)));
                QVERIFY2(widget->grab().save(path), qPrintable(path));
            }
            // A page of the main window also fits the window at its smallest.
            if (widget->size() == windowSize) {
                const QSize needed = widget->minimumSizeHint();
                if (needed.width() > smallestPage.width() || needed.height() > smallestPage.height())
                    problems.insert(QString::fromLatin1(screen.name),
                                    QStringLiteral("%1: needs %2 x %3 px, the smallest window has %4 x %5")
                                        .arg(QString::fromLatin1(screen.name))
                                        .arg(needed.width())
                                        .arg(needed.height())
                                        .arg(smallestPage.width())
                                        .arg(smallestPage.height()));
                widget->resize(smallestPage);
                QCoreApplication::processEvents();
                measure(QString::fromLatin1(screen.name) + QStringLiteral(" (smallest window)"));
            }
        }
        QCoreApplication::removeTranslator(&catalogue);
        QVERIFY(measured > 50);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.values().join(QLatin1Char('\n'))));
    }
};

LUMORA_TEST(CatalogueFitTest)
#include "tst_cataloguefit.moc"
