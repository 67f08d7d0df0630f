#pragma once

#include "editing/exportoptions.h"

#include <QDialog>

class IQImageFile;

namespace Ui {
class IQExportDialog;
}

// Chooses what the viewing page exports: the current frame, all frames or an animation, the
// format with its quality or frame duration, the name, the folder (the shared exportFolder)
// and whether the edit chain is applied. Accepted only when the folder exists and is writable
// and the export would not replace the file it is made from.
class IQExportDialog : public QDialog
{
    Q_OBJECT

public:
    IQExportDialog(IQImageFile *file, const ExportOptions &options, QWidget *parent = nullptr);
    ~IQExportDialog() override;

    ExportOptions options() const;

private slots:
    void on_optionComboBox_currentIndexChanged(int index);
    void on_formatComboBox_currentIndexChanged(int index);
    void on_qualitySlider_valueChanged(int value);
    void on_durationSpinBox_valueChanged(int value);
    void on_nameEdit_textChanged(const QString &text);
    void on_applyCheckBox_stateChanged(int state);
    void on_selectButton_clicked();
    void on_convertButton_clicked();
    void on_cancelButton_clicked();

private:
    void initUi();
    void updateFormatOptions();
    void warn(const QString &text);
    // Any file the export would write is the file it is made from, under whatever name.
    bool replacesSource() const;

    Ui::IQExportDialog *ui;
    IQImageFile *file;
    ExportOptions exportOptions;
};
