/*
 * Keeps the form's caption, preview, red/green/blue spin boxes, hue slider and colour square in
 * step, with the colour square holding the one colour the others are read from and written back
 * to. A user edit in the spin boxes or hue slider reaches onRGBChanged() or onHSVChanged(), which
 * set the square and then run onColorChanged(); a pick in the square goes to onColorChanged()
 * directly. Every write into the other parts runs while blockAllSignals() holds the chooser and
 * its children, so the parts' own valueChanged signals cannot loop back into these slots.
 */
#include "widgets/qcolorwidget.h"

#include "ui_qcolorwidget.h"

#include <QSignalBlocker>

QColorWidget::QColorWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::QColorWidget)
{
    ui->setupUi(this);
    connectParts();
}

QColorWidget::~QColorWidget()
{
    delete ui;
}

void QColorWidget::connectParts()
{
    connect(ui->rSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onRGBChanged()));
    connect(ui->gSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onRGBChanged()));
    connect(ui->bSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onRGBChanged()));
    connect(ui->hueSlider, SIGNAL(valueChanged(int)), this, SLOT(onHSVChanged()));

    // Seven stops, at 0, 60, 120, 180, 240 and 300 degrees and then red again, so the groove runs
    // once round the hue circle and both ends show the same red.
    QVector<QColor> hues;
    for (int degrees = 0; degrees < 360; degrees += 60)
        hues.append(QColor::fromHsv(degrees, 255, 255));
    hues.append(QColor::fromHsv(0, 255, 255));
    ui->hueSlider->setColors(hues);
    ui->hueSlider->setMaximum(359);
    ui->hueSlider->setValue(0);

    connect(ui->colorSquareWidget, SIGNAL(colorSelected(QColor)), this, SLOT(onColorChanged()));

    // Nothing emits until the user acts, so the preview is given the square's starting colour
    // here.
    ui->colorPreviewWidget->setColor(ui->colorSquareWidget->color());
}

void QColorWidget::setLabelText(const QString &text)
{
    ui->colorDescLabel->setText(text);
    ui->colorDescLabel->setVisible(!text.isEmpty());
}

QColor QColorWidget::color() const
{
    return ui->colorSquareWidget->color();
}

std::vector<QSignalBlocker> QColorWidget::blockAllSignals()
{
    const QList<QObject *> children = findChildren<QObject *>();
    std::vector<QSignalBlocker> blockers;
    // One blocker per child plus one for the chooser; each QSignalBlocker restores its object's
    // earlier blocked state when the vector is destroyed.
    blockers.reserve(size_t(children.size()) + 1);
    blockers.emplace_back(this);
    for (QObject *child : children)
        blockers.emplace_back(child);
    return blockers;
}

void QColorWidget::setColor(const QColor &color)
{
    {
    const auto blockers = blockAllSignals();
    const int hue = color.hsvHue();
    // hsvHue() is -1 for an achromatic colour such as grey, black or white, and then the slider
    // goes to its minimum.
    ui->hueSlider->setValue(hue >= 0 ? hue : ui->hueSlider->minimum());
    ui->colorSquareWidget->setColor(color);
    ui->colorPreviewWidget->setColor(color);
    ui->rSpinBox->setValue(color.red());
    ui->gSpinBox->setValue(color.green());
    ui->bSpinBox->setValue(color.blue());
    }
}

void QColorWidget::onRGBChanged()
{
    // Returns while setColor() or another holder of blockAllSignals() has this chooser blocked.
    if (signalsBlocked())
        return;
    ui->colorSquareWidget->setColor(
        QColor(ui->rSpinBox->value(), ui->gSpinBox->value(), ui->bSpinBox->value()));
    onColorChanged();
}

void QColorWidget::onHSVChanged()
{
    if (signalsBlocked())
        return;
    const QColor current = ui->colorSquareWidget->color();
    ui->colorSquareWidget->setColor(
        QColor::fromHsv(ui->hueSlider->value(), current.hsvSaturation(), current.value(), 255));
    onColorChanged();
}

void QColorWidget::onColorChanged()
{
    const QColor color = ui->colorSquareWidget->color();
    {
        const auto blockers = blockAllSignals();
        ui->rSpinBox->setValue(color.red());
        ui->gSpinBox->setValue(color.green());
        ui->bSpinBox->setValue(color.blue());
        ui->colorPreviewWidget->setColor(color);
    }
    // Emitted after the blockers went out of scope, since a blocked chooser would drop the signal.
    emit colorChanged(color);
}
