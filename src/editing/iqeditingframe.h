#pragma once

#include "editing/iqimageframev2.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QThreadPool>

class IQIconReadThread;
class IQImageFile;
class QLabel;
class QMovieProxy;
class QPixmap;

namespace Ui {
class IQEditingFrame;
}

// The viewing and editing page: a strip of thumbnails of the batch screen's files, the selected
// file read off the GUI thread and shown as a still or a playing sequence, the live preview of
// the batch edits, and the export of what is shown.
class IQEditingFrame : public IQImageFrameV2
{
    Q_OBJECT

public:
    explicit IQEditingFrame(QWidget *parent = nullptr);
    ~IQEditingFrame() override;

    // The main window's View menu actions, which the page enables and disables from then on.
    void setZoomActions(QAction *actualSize, QAction *fitIn, QAction *zoomIn, QAction *zoomOut);

    void setItems(const QStringList &paths, int index);
    void clearItems();
    bool exportCurrentFile();

    // The per-frame hook of the view: applies the batch edits to a sequence frame while
    // apply-settings is on. context is the page.
    static bool convertFrame(QPixmap *frame, void *context);

    // The record at the current row, or null.
    IQImageFile *currentFile() const;
    void updatePlayControls(IQImageFile *file);
    // index is handed to the read worker, which only keeps it.
    void readImageFile(IQImageFile *file, int index);
    // Receivers of the workers' results. A result for a file other than the current one comes
    // too late and is dropped (its movie freed).
    // shownImage is what the screen shows (IQImageReadThread::readStaticFinished).
    void onReadStaticFinished(IQImageFile *imageFile, QImage image, QImage convertedImage,
                              bool update, QImage shownImage = QImage());
    // Takes the movie over; the view frees a movie it refuses.
    void onReadAnimationFinished(IQImageFile *imageFile, QMovieProxy *movie);
    // Puts a thumbnail on the tile whose task has this serial number; none may have it any more.
    void onIconReadFinished(quint64 taskSerial, QIcon tileIcon, QSize originalSize);
    void onConvertFinished(QImage convertedImage, QImage shownImage = QImage());
    void onSaveFinished(IQImageFile *imageFile, QString file, bool successed);
    void showSourceImage();

signals:
    void imageChanged(const QImage *image);
    void editFinished();

private slots:
    void on_fileListWidget_currentRowChanged(int currentRow);
    void on_backButton_clicked();
    void animationPaused(bool paused);
    void frameChanged(int frame, QImage image);
    void durationChanged(int duration, int frames);
    void on_exportButton_clicked();
    void on_applyCheckBox_stateChanged(int state);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initUi();
    // The Back arrow and the preview switch, drawn for the layout direction.
    void updateDirectionalPictures();
    void stopSequence();
    void setSizeLabel(const QImage &image);
    // Export writes the picture shown: without one there is nothing to offer.
    void updateExportButton();
    // Says so beside the size when the file shown is a sequence of which only the cover
    // image can be shown.
    void showSequenceNote(const IQImageFile *file);
    // The file's name between the Back and Export buttons, given way in its middle when it is
    // wider than the room there.
    void showName(const QString &name);
    void fitName();
    void retireTask(IQIconReadThread *task);
    void disposeRetiredTasks();

    Ui::IQEditingFrame *ui;
    QLabel *sequenceNoteLabel = nullptr;
    QString shownName;
    int currentRow;
    bool playing;
    QImage sourceImage;
    bool applySettings;
    QList<IQImageFile *> files;
    // The strip's row of each thumbnail task, by its serial number: rows are only ever added at
    // the end, and the strip is emptied as a whole.
    QHash<quint64, int> stripRows;
    QThreadPool pool;

    // Thumbnail tasks that were running or done when the strip was emptied; deleted once the
    // pool has nothing left to run.
    QList<IQIconReadThread *> retiredTasks;
    // The frame on screen as the movie gave it, kept while the hook edits frames, so that an
    // export applies the edits once.
    QImage uneditedFrame;
    bool frameEdited = false;
};
