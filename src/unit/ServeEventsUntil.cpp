#include "ServeEventsUntil.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

bool serveEventsUntil(const std::function<bool()>& condition, QDeadlineTimer deadline,
                      QEventLoop::ProcessEventsFlags flags)
{
    constexpr int CheckIntervalMs = 10;
    if (condition())
        return true;
    QEventLoop loop;
    const auto check = [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    };
    // A condition that an event makes true (a worker's report) is seen as soon as the loop has
    // served that event, not at the next tick; the tick is for what other threads change
    // without an event, and for the deadline.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, check);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, check);
    tick.start(CheckIntervalMs);
    loop.exec(flags);
    return condition();
}
