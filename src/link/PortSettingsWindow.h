#pragma once

#include "DeviceWatcher.h"
#include "PortCatalog.h"
#include "PortSettings.h"
#include "UnitFinder.h"

#include <QDialog>
#include <QList>

#include <atomic>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QThread;
class SerialPort;

// "Com Port Settings": the port the unit is on and the line's speed, data bits, stop bits and
// parity. OK reopens the console's port with the choice and stores it; Close changes nothing.
// The window works on the owner's port slot, which may hold no port and may be left empty when
// the chosen port cannot be opened.
//
// The ports are those of this machine's catalogue, named as udev names them (the by-id name,
// which stays the same when an adapter is plugged into another socket) and kept up to date while
// the window is open. A stored port that is not there is shown as not plugged in, never replaced.
class PortSettingsWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr const auto& Speeds = PortSettings::OfferedSpeeds;

    PortSettingsWindow(std::unique_ptr<SerialPort>& portSlot, QWidget* parent = nullptr);
    // With the ports of a tree below root instead of "/" (tests, pictures).
    PortSettingsWindow(std::unique_ptr<SerialPort>& portSlot, const QString& root, QWidget* parent);

    // The message for a port that cannot be opened, with the reason where it helps.
    static QString openFailureText(uint32_t errorNumber);

    QComboBox* portList() const { return port_; }
    QComboBox* speedList() const { return speed_; }
    QComboBox* dataBitsList() const { return dataBits_; }
    QComboBox* stopBitsList() const { return stopBits_; }
    QComboBox* parityList() const { return parity_; }
    QLabel* latencyLine() const { return latency_; }
    QLabel* latencyHint() const { return latencyHint_; }
    QPushButton* lowerLatencyButton() const { return lowerLatency_; }
    QPushButton* findUnitButton() const { return findUnit_; }
    QLabel* findResult() const { return findResult_; }
    // Whether a search that Find Unit started is under way.
    bool isFinding() const { return finding_ != nullptr; }

public slots:
    void accept() override;
    // Reads the ports again, keeping the choice.
    void refreshPorts();
    // Sets the chosen port's latency timer to 1 ms.
    void lowerLatency();
    // Looks for the unit on every listed port (and the one typed in) without blocking the
    // window; the port and speed where it answered are then chosen.
    void findUnit();
    void done(int result) override;

private:
    void preselect();
    void fillPorts();
    void fitDropDown();
    // Selects the port of this name; one that is not there is shown as typed when something
    // answers to the name, else as not plugged in.
    void selectPort(const QString& name);
    QString chosenPortName() const;
    std::optional<PortInfo> chosenPort() const;
    void showLatency();
    // Ends a search under way (within one try) and gives the console its port back.
    void stopFinding();
    void showFound(const QList<UnitFinder::PortOutcome>& outcomes);

    std::unique_ptr<SerialPort>& portSlot_;
    PortCatalog catalog_;
    QList<PortInfo> ports_;
    DeviceWatcher watcher_;
    QComboBox* port_;
    QComboBox* speed_;
    QComboBox* dataBits_;
    QComboBox* stopBits_;
    QComboBox* parity_;
    QLabel* latency_;
    QLabel* latencyHint_;
    QPushButton* lowerLatency_;
    QPushButton* findUnit_;
    QLabel* findResult_;
    QThread* finding_ = nullptr;
    std::atomic_bool stopFinding_{false};
    // The console's own port, closed while the search runs so that it is not taken for busy.
    bool reopenAfterFinding_ = false;
};
