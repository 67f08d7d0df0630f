#pragma once

#include <QDialog>
#include <QStringList>

namespace Ui {
class IQBatchDialog;
}

// Chooses the output folder, format, JPEG quality, GIF frame duration and overwriting of a
// batch. Every control writes straight into the process-wide batch options as it changes;
// Convert accepts only when the output folder exists and can be written to.
class IQBatchDialog : public QDialog
{
    Q_OBJECT

public:
    explicit IQBatchDialog(QWidget *parent = nullptr);
    ~IQBatchDialog() override;

    void setFiles(const QStringList &files);
    QStringList files() const;

    // Sets the author text of the outputs; the form has no control for it.
    void on_authorEdit_textChanged(const QString &text);

private slots:
    void on_selectButton_clicked();
    void on_formatComboBox_currentIndexChanged(int index);
    void on_qualitySlider_valueChanged(int value);
    void on_durationSpinBox_valueChanged(int value);
    void on_overwriteCheck_stateChanged(int state);
    void on_convertButton_clicked();
    void on_cancelButton_clicked();

private:
    void init();
    void warn(const QString &text);
    void fitToContents();

    Ui::IQBatchDialog *ui;
    QStringList fileList;
    int fixedWidth = 0;
};
