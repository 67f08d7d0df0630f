#pragma once

#include "common/embeddedresources.h"
#include "convert/batchoptions.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <functional>
#include <memory>

namespace PanelsTest {

// Every panel test starts from the record's defaults.
inline void resetOptions()
{
    *batchOptions() = BatchOptions();
}

// Installs the English catalogue for the lifetime of the object.
class EnglishCatalogue
{
public:
    EnglishCatalogue()
    {
        initEmbeddedResources();
        m_loaded = m_translator.load(QStringLiteral(":/qm/language_en"));
        if (m_loaded)
            QCoreApplication::installTranslator(&m_translator);
    }
    ~EnglishCatalogue()
    {
        if (m_loaded)
            QCoreApplication::removeTranslator(&m_translator);
    }
    bool isLoaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

// Runs `act` on the next modal widget once it is shown. Polls the event loop, so it works
// from inside the modal loop that the code under test starts. Gives up after 20 s; `done`
// tells whether it ran. A modal widget that `act` leaves open is rejected a while later, so
// that a failing test ends instead of hanging.
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(QWidget *)> act)
        : m_act(std::move(act))
        , m_timer(new QTimer)
    {
        m_timer->setInterval(20);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this]() {
            ++m_ticks;
            QWidget *modal = QApplication::activeModalWidget();
            if (m_done) {
                if (!modal || ++m_leftOpen > 250) {
                    m_timer->stop();
                    if (modal)
                        modal->close();
                }
            } else if (modal && modal->isVisible()) {
                m_done = true;
                m_act(modal);
            } else if (m_ticks > 1000) {
                m_timer->stop();
            }
        });
        m_timer->start();
    }
    bool done() const { return m_done; }

private:
    std::function<void(QWidget *)> m_act;
    std::unique_ptr<QTimer> m_timer;
    int m_ticks = 0;
    int m_leftOpen = 0;
    bool m_done = false;
};

} // namespace PanelsTest
