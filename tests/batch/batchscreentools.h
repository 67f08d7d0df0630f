#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ScreenTools {

// Waits, inside whatever event loop runs, for a modal widget of type T to become active and
// hands it to act once. The result turns true once act has run; when the caller drops it, or
// after timeoutMs, the wait ends, so a test fails instead of hanging.
template <typename T>
std::shared_ptr<bool> whenModal(std::function<void(T *)> act, int timeoutMs = 60000)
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
