/*
 * Brings the session back after a lost line. startWaiting records the port's name, watches its
 * folder and starts the retry timer. tryNow, run by that timer and by folder changes, goes online
 * once the name exists and a quiet connect succeeds. The session going online by any way ends the
 * wait.
 */
#include "UnitReconnector.h"

#include "SerialPort.h"
#include "UnitSession.h"

#include <QFileInfo>

UnitReconnector::UnitReconnector(UnitSession& session, QObject* parent)
    : QObject(parent)
    , session_(session)
{
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, &UnitReconnector::tryNow);
    connect(&devices_, &DeviceWatcher::devicesChanged, this, &UnitReconnector::tryNow);
    connect(&session_, &UnitSession::lineLost, this, &UnitReconnector::startWaiting);
    connect(&session_, &UnitSession::onlineChanged, this, [this](bool online) {
        if (online)
            stop();
    });
}

void UnitReconnector::startWaiting()
{
    const SerialPort* port = session_.port();
    if (!port || port->GetName().isEmpty())
        return;
    waitingFor_ = port->GetName();
    devices_.setFolders({DeviceWatcher::folderOf(waitingFor_)});
    retry_.start();
    emit waitingForPort(waitingFor_);
}

void UnitReconnector::stop()
{
    waitingFor_.clear();
    devices_.setFolders({});
    retry_.stop();
}

void UnitReconnector::tryNow()
{
    if (!isWaiting())
        return;
    // The user has chosen another port since, or has none now: this wait is over.
    const SerialPort* port = session_.port();
    if (!port || port->GetName() != waitingFor_) {
        stop();
        return;
    }
    // A failed quiet connect leaves the wait running for the next tick or folder change.
    if (!QFileInfo::exists(waitingFor_) || !session_.ConnectQuietly(nullptr))
        return;
    // The name is copied because stop clears waitingFor_.
    const QString name = waitingFor_;
    stop();
    session_.GoOnline();
    emit reconnected(name);
}
