/*
 * A push button that, when checked, opens ColorPickerPopup below itself, takes the colour picked
 * there as its current colour and shows it as a small icon swatch beside the colour's name. The
 * popup's selected signal feeds setCurrentColor(), its hid signal unchecks the button, and
 * checking the button positions and shows the popup. The swatch pixmap is rebuilt in paintEvent()
 * only while m_dirty is set. getColor() runs a separate modal popup filled with the standard
 * colours, apart from any button.
 */
#include "widgets/qtcolorpicker.h"

#include "widgets/colorpickeritem.h"
#include "widgets/colorpickerpopup.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include <utility>
#include <vector>

namespace {

// Seventeen Qt named colours; tr() runs on every call, so the names come from whatever translator
// is installed at that moment.
std::vector<std::pair<QColor, QString>> standardColors()
{
    return {
        {Qt::black, QtColorPicker::tr("Black")},
        {Qt::white, QtColorPicker::tr("White")},
        {Qt::red, QtColorPicker::tr("Red")},
        {Qt::darkRed, QtColorPicker::tr("Dark red")},
        {Qt::green, QtColorPicker::tr("Green")},
        {Qt::darkGreen, QtColorPicker::tr("Dark green")},
        {Qt::blue, QtColorPicker::tr("Blue")},
        {Qt::darkBlue, QtColorPicker::tr("Dark blue")},
        {Qt::cyan, QtColorPicker::tr("Cyan")},
        {Qt::darkCyan, QtColorPicker::tr("Dark cyan")},
        {Qt::magenta, QtColorPicker::tr("Magenta")},
        {Qt::darkMagenta, QtColorPicker::tr("Dark magenta")},
        {Qt::yellow, QtColorPicker::tr("Yellow")},
        {Qt::darkYellow, QtColorPicker::tr("Dark yellow")},
        {Qt::gray, QtColorPicker::tr("Gray")},
        {Qt::darkGray, QtColorPicker::tr("Dark gray")},
        {Qt::lightGray, QtColorPicker::tr("Light gray")},
    };
}

} // namespace

QtColorPicker::QtColorPicker(QWidget *parent, int columns, bool enableColorDialog)
    : QPushButton(parent)
    , m_color(Qt::black)
    , m_withColorDialog(enableColorDialog)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setAutoDefault(false);
    setAutoFillBackground(true);
    setCheckable(true);
    // The text matches the starting black, though the popup has no cells yet.
    setText(tr("Black"));

    m_popup = new ColorPickerPopup(columns, m_withColorDialog, this);

    connect(m_popup, SIGNAL(selected(const QColor &)), this, SLOT(setCurrentColor(const QColor &)));
    connect(m_popup, SIGNAL(hid()), this, SLOT(popupClosed()));
    connect(this, SIGNAL(toggled(bool)), this, SLOT(buttonPressed(bool)));
}

QtColorPicker::~QtColorPicker() = default;

ColorPickerPopup *QtColorPicker::popup() const
{
    return m_popup;
}

void QtColorPicker::buttonPressed(bool toggled)
{
    // Unchecking, including the one popupClosed() causes, does nothing here.
    if (!toggled)
        return;

    // The popup opens under the button on the button's own screen and stays inside that
    // screen's available area.
    QScreen *buttonScreen = screen();
    if (!buttonScreen)
        buttonScreen = QGuiApplication::primaryScreen();
    const QRect area = buttonScreen ? buttonScreen->availableGeometry() : QRect();

    // The popup's top-left corner starts at the button's bottom row. Clamping example: an area
    // 1920 wide starting at 0 and a hint 300 wide move x = 1800 to 1620. The left and top checks
    // come last, so a popup larger than the area keeps its top-left corner inside it.
    QPoint pos = mapToGlobal(QPoint(0, height() - 1));
    const QSize hint = m_popup->sizeHint();
    if (area.isValid()) {
        if (pos.x() + hint.width() > area.right() + 1)
            pos.setX(area.right() + 1 - hint.width());
        if (pos.y() + hint.height() > area.bottom() + 1)
            pos.setY(area.bottom() + 1 - hint.height());
        if (pos.x() < area.left())
            pos.setX(area.left());
        if (pos.y() < area.top())
            pos.setY(area.top());
    }
    m_popup->move(pos);

    // The cell of the current colour is shown selected when the popup opens.
    if (ColorPickerItem *item = m_popup->find(m_color)) {
        item->setSelected(true);
        item->update();
    }

    clearFocus();
    update();
    m_popup->setFocus();
    m_popup->show();
}

void QtColorPicker::paintEvent(QPaintEvent *event)
{
    if (m_dirty) {
        // Drawn in the screen's pixels: a swatch stretched from 100 % to 125 % or 150 % gets
        // frame lines of uneven thickness.
        const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        const qreal ratio = devicePixelRatioF();
        const int side = qRound(size * ratio);
        const int margin = qRound(2 * ratio);
        const int line = qMax(1, qRound(ratio));
        QPixmap swatch(side, side);
        swatch.fill(palette().button().color());
        QPainter p(&swatch);
        const QRect frame(margin, margin, side - 2 * margin, side - 2 * margin);
        p.fillRect(frame, Qt::gray);
        // The grey rectangle left around this inner fill is the swatch's frame, line pixels thick.
        p.fillRect(frame.adjusted(line, line, -line, -line), m_color);
        p.end();
        swatch.setDevicePixelRatio(ratio);
        m_dirty = false;
        setIcon(QIcon(swatch));
    }
    QPushButton::paintEvent(event);
}

void QtColorPicker::popupClosed()
{
    // Unchecking triggers buttonPressed(false), which returns at once; focus goes back to the
    // button.
    setChecked(false);
    setFocus();
}

QColor QtColorPicker::currentColor() const
{
    return m_color;
}

QColor QtColorPicker::colorAt(int index) const
{
    return m_popup->colorAt(index);
}

void QtColorPicker::insertColor(const QColor &color, const QString &text, int index)
{
    m_popup->insertColor(color, text, index);
    // Only the first inserted colour becomes current, without emitting colorChanged().
    if (!m_firstInserted) {
        m_color = color;
        setText(text);
        m_firstInserted = true;
    }
}

void QtColorPicker::setCurrentColor(const QColor &color)
{
    // Invalid colours and the current colour itself are ignored, so no signal is emitted for them.
    if (!color.isValid() || color == m_color)
        return;

    // A colour without a cell gets one appended with empty text, and the lookup is repeated; item
    // can still be null after it.
    ColorPickerItem *item = m_popup->find(color);
    if (!item) {
        insertColor(color, QString());
        item = m_popup->find(color);
    }

    m_color = color;
    setText(item ? item->text() : QString());
    // repaint() paints at once, so the swatch is rebuilt from the new colour before colorChanged()
    // is emitted.
    m_dirty = true;
    m_popup->hide();
    repaint();
    if (item) {
        item->setSelected(true);
        item->update();
    }
    emit colorChanged(color);
}

void QtColorPicker::setColorDialogEnabled(bool enabled)
{
    m_withColorDialog = enabled;
}

bool QtColorPicker::colorDialogEnabled() const
{
    return m_withColorDialog;
}

void QtColorPicker::setStandardColors()
{
    for (const auto &[color, name] : standardColors())
        insertColor(color, name);
}

QColor QtColorPicker::getColor(const QPoint &point, bool allowCustomColors)
{
    // A popup on the stack, tied to no picker; exec() blocks until it closes, then the last
    // selected colour is returned.
    ColorPickerPopup popup(-1, allowCustomColors);
    int index = 0;
    for (const auto &[color, name] : standardColors())
        popup.insertColor(color, name, index++);
    popup.move(point);
    popup.exec();
    return popup.lastSelectedColor();
}
