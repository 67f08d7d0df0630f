#pragma once

#include "support/testregistry.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the modal windows that the code under test opens: every few milliseconds the
// handler sees the active modal widget (or none) and returns true once it has dealt with the
// one it waited for. The driver gives up after LumoraTest::Patience, closing whatever modal
// window is up, so that a test whose dialog never comes (or never goes) fails within seconds;
// a handler that never finished is reported through done().
class ModalDriver : public QObject
{
public:
    using Handler = std::function<bool(QWidget *)>;

    // An interval of 0 looks at every turn of the event loop, so that even a short modal wait
    // is seen.
    explicit ModalDriver(Handler handler, int giveUpMs = LumoraTest::Patience, int intervalMs = 5)
        : handler(std::move(handler))
        , giveUpMs(giveUpMs)
    {
        clock.start();
        timer.setInterval(intervalMs);
        connect(&timer, &QTimer::timeout, this, &ModalDriver::poll);
        timer.start();
    }

    bool done() const { return finished; }

    // A handler that closes the first message box and keeps its text.
    static Handler closeMessageBox(QString *text)
    {
        return [text](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return false;
            if (text)
                *text = box->text();
            box->accept();
            return true;
        };
    }

private:
    void poll()
    {
        if (finished)
            return;
        if (handler(QApplication::activeModalWidget())) {
            finished = true;
            timer.stop();
            return;
        }
        if (clock.elapsed() > giveUpMs) {
            timer.stop();
            // Close whatever is up so that the test can fail instead of hanging.
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        }
    }

    Handler handler;
    int giveUpMs;
    bool finished = false;
    QTimer timer;
    QElapsedTimer clock;
};
