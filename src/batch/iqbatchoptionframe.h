#pragma once

#include <QFrame>
#include <QList>

class IQBatchModuleFrame;
class IQBorderFrame;
class IQImageStampFrame;
class IQRenameFrame;
class IQResizeFrame;
class IQRotateFrame;
class IQTextFrame;
class QButtonGroup;

namespace Ui {
class IQBatchOptionFrame;
}

// The column at the right of the batch screen that holds the six edit panels and shows one of
// them at a time, chosen with the icon buttons at its right edge. The border and image
// watermark buttons stay hidden.
class IQBatchOptionFrame : public QFrame
{
    Q_OBJECT

public:
    explicit IQBatchOptionFrame(QWidget *parent = nullptr);
    ~IQBatchOptionFrame() override;

    void setCurrentModule(int index);
    int currentModule() const { return current; }
    QList<IQBatchModuleFrame *> modules() const { return moduleList; }

private:
    // Connected in init, not by name: the button group is no child of the form.
    void on_group_toggled(int id, bool status);
    void init();
    void showModule(int index);

    Ui::IQBatchOptionFrame *ui;
    QButtonGroup *group = nullptr;
    QList<IQBatchModuleFrame *> moduleList;
    IQResizeFrame *resizeFrame = nullptr;
    IQRenameFrame *renameFrame = nullptr;
    IQRotateFrame *rotateFrame = nullptr;
    IQBorderFrame *borderFrame = nullptr;
    IQTextFrame *textFrame = nullptr;
    IQImageStampFrame *stampFrame = nullptr;
    int current = 0;
};
