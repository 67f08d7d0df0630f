/*
 * Builds the six edit panels and adds them, hidden, to the sub-frame layout in a fixed order. Each
 * icon button gets as its group id the index of its panel in moduleList, so a toggled id picks the
 * panel directly. A toggle in the exclusive group reaches showModule through on_group_toggled.
 * showModule hides and deactivates the panel shown so far, then activates and shows the chosen
 * one.
 */
#include "batch/iqbatchoptionframe.h"

#include "ui_iqbatchoptionframe.h"

#include "batch/iqbatchmoduleframe.h"
#include "batch/iqborderframe.h"
#include "batch/iqimagestampframe.h"
#include "batch/iqrenameframe.h"
#include "batch/iqresizeframe.h"
#include "batch/iqrotateframe.h"
#include "batch/iqtextframe.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace {

// The word picks both pictures of a selector: "resize" gives icon_resize.png unchecked and
// icon_resize_highlight.png checked.
QString selectorStyle(const QString &word)
{
    return QStringLiteral("QRadioButton::indicator {width:24px;height:24px;border-radius:0px}"
                          "QRadioButton::indicator:checked {image: url(:/wc/icon/icon_%1_highlight.png);}"
                          "QRadioButton::indicator:unchecked {image: url(:/wc/icon/icon_%1.png);}")
        .arg(word);
}

} // namespace

IQBatchOptionFrame::IQBatchOptionFrame(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::IQBatchOptionFrame)
{
    ui->setupUi(this);
    init();
}

IQBatchOptionFrame::~IQBatchOptionFrame()
{
    delete ui;
}

void IQBatchOptionFrame::init()
{
    ui->line->setStyleSheet(QStringLiteral("background-color: black;"));
    ui->line_control->setStyleSheet(QStringLiteral("background-color: black;"));

    resizeFrame = new IQResizeFrame(this);
    renameFrame = new IQRenameFrame(this);
    rotateFrame = new IQRotateFrame(this);
    borderFrame = new IQBorderFrame(this);
    textFrame = new IQTextFrame(this);
    stampFrame = new IQImageStampFrame(this);
    const QList<IQBatchModuleFrame *> panels = {resizeFrame, renameFrame, rotateFrame,
                                                borderFrame, textFrame,   stampFrame};
    for (IQBatchModuleFrame *panel : panels) {
        panel->hide();
        ui->subFrameLayout->addWidget(panel);
        moduleList.append(panel);
    }

    const struct
    {
        QRadioButton *button;
        const char *word;
        QString tip;
    } selectors[] = {
        {ui->resizeRadio, "resize", tr("IDS_RESIZE")},
        {ui->renameRadio, "rename", tr("IDS_RENAME")},
        {ui->rotateRadio, "rotate", tr("IDS_ROTATE")},
        {ui->borderRadio, "border", tr("IDS_BORDER")},
        {ui->textRadio, "text", tr("IDS_TEXT_STAMP")},
        {ui->stampRadio, "stamp", tr("IDS_IMAGE_STAMP")},
    };
    for (const auto &selector : selectors) {
        selector.button->setStyleSheet(selectorStyle(QLatin1String(selector.word)));
        selector.button->setToolTip(selector.tip);
    }

    group = new QButtonGroup(this);
    group->setExclusive(true);
    // Ids follow the order of the selectors array, which matches the order of panels above;
    // reordering one list without the other would show the wrong panel for a button.
    int id = 0;
    for (const auto &selector : selectors)
        group->addButton(selector.button, id++);

    // The hidden buttons keep their ids in the group, and their panels are still built and kept in
    // moduleList.
    ui->borderRadio->hide();
    ui->stampRadio->hide();

    // Checked before the connection is made, so no slot runs here; the explicit showModule(0)
    // below shows the first panel.
    group->button(0)->setChecked(true);
    connect(group, &QButtonGroup::idToggled, this, &IQBatchOptionFrame::on_group_toggled);

    if (!moduleList.isEmpty())
        showModule(0);
}

void IQBatchOptionFrame::showModule(int index)
{
    if (index < 0 || index >= moduleList.size())
        return;
    // The previous panel is read before current changes. When index equals current, the same panel
    // is hidden, deactivated, activated and shown again.
    IQBatchModuleFrame *previous = moduleList.at(current);
    current = index;
    previous->hide();
    previous->deactivate();
    IQBatchModuleFrame *next = moduleList.at(index);
    next->activate();
    next->show();
}

void IQBatchOptionFrame::setCurrentModule(int index)
{
    // A negative index is turned away inside showModule.
    if (index < moduleList.size())
        showModule(index);
}

void IQBatchOptionFrame::on_group_toggled(int id, bool status)
{
    // The group also reports the button that loses its check, with status false; only the newly
    // checked one switches panels.
    if (status && id < moduleList.size())
        showModule(id);
}
