#pragma once

#include "support/testregistry.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ScreenTools {

// Waits, inside whatever event loop runs, for a modal widget of type T to become active and
// hands it to act once. The result turns true once act has run; when the caller drops it the
// wait ends. After timeoutMs it ends too; with the default time it then closes whatever modal
// window is up (one the test did not expect), so a test fails within seconds instead of hanging
// until Qt Test's watchdog. A shorter time of its own makes a watcher that only looks (for a
// window that should not come) and closes nothing.
template <typename T>
std::shared_ptr<bool> whenModal(std::function<void(T *)> act, int timeoutMs = LumoraTest::Patience)
{
    auto done = std::make_shared<bool>(false);
    std::weak_ptr<bool> watch = done;
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, watch, timeoutMs]() {
        std::shared_ptr<bool> flag = watch.lock();
        if (!flag || clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (flag && timeoutMs >= LumoraTest::Patience) {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    dialog->reject();
                else if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            }
            return;
        }
        T *widget = qobject_cast<T *>(QApplication::activeModalWidget());
        if (widget && widget->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(widget);
            *flag = true;
        }
    });
    timer->start();
    return done;
}

} // namespace ScreenTools
