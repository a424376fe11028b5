#pragma once

#include "DeviceWatcher.h"

#include <QObject>
#include <QString>
#include <QTimer>

class UnitSession;

// Brings the unit back after its line broke while it was online: watches the folder in which
// the port's name appears (a USB adapter's by-id link, a simulated unit's link) and, when the
// name is there again, opens the port anew and connects without a word to the user. A port whose
// name never went (the unit's cable pulled behind a fixed serial port) is tried now and then.
// Whatever the user does with the line meanwhile (connects, disconnects, chooses another port)
// ends the wait.
class UnitReconnector : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryMs = 5000;

    explicit UnitReconnector(UnitSession& session, QObject* parent = nullptr);

    // How often a port whose name stayed is tried (RetryMs unless set).
    void setRetryInterval(int ms) { retry_.setInterval(ms); }
    bool isWaiting() const { return !waitingFor_.isEmpty(); }
    void stop();

signals:
    // The line to the unit on port was lost; the console connects again when it is back.
    void waitingForPort(const QString& port);
    void reconnected(const QString& port);

private:
    void startWaiting();
    void tryNow();

    UnitSession& session_;
    DeviceWatcher devices_;
    QTimer retry_;
    QString waitingFor_;
};
