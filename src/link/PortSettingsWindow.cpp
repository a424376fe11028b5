#include "PortSettingsWindow.h"

#include "MessageBox.h"
#include "SerialPort.h"
#include "SettingsStore.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <cerrno>

namespace {

// "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 — FTDI FT232R USB UART (A50285BI), ttyUSB0": the
// name that is stored first, then what the device says and the kernel's name for it.
QString shownText(const PortInfo& port)
{
    const QString name =
        port.byIdPath.isEmpty() ? port.kernelName : QFileInfo(port.byIdPath).fileName();
    QStringList details;
    if (!port.description().isEmpty())
        details << port.description();
    if (name != port.kernelName)
        details << port.kernelName;
    return details.isEmpty() ? name : name + QStringLiteral(" — ") + details.join(u", ");
}

// Where udev keeps an FTDI adapter's latency timer low from the moment it is plugged in.
const char* const LatencyRuleFile = "/etc/udev/rules.d/99-tavolux-ftdi.rules";

} // namespace

PortSettingsWindow::PortSettingsWindow(std::unique_ptr<SerialPort>& portSlot, QWidget* parent)
    : PortSettingsWindow(portSlot, QStringLiteral("/"), parent)
{}

PortSettingsWindow::PortSettingsWindow(std::unique_ptr<SerialPort>& portSlot, const QString& root,
                                       QWidget* parent)
    : QDialog(parent)
    , portSlot_(portSlot)
    , catalog_(root)
    , port_(new QComboBox(this))
    , speed_(new QComboBox(this))
    , dataBits_(new QComboBox(this))
    , stopBits_(new QComboBox(this))
    , parity_(new QComboBox(this))
    , latency_(new QLabel(this))
    , latencyHint_(new QLabel(this))
    , lowerLatency_(new QPushButton(tr("&Lower to 1 ms"), this))
    , findUnit_(new QPushButton(tr("&Find Unit"), this))
    , findResult_(new QLabel(this))
{
    setWindowTitle(tr("Com Port Settings"));

    // Any device path may be typed in: a pseudo-terminal, a simulated unit's link.
    port_->setEditable(true);
    port_->setInsertPolicy(QComboBox::NoInsert);
    // Room for a typed path of 40 characters; a listed port with its description widens it more.
    port_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    port_->setMinimumContentsLength(44);
    fillPorts();
    for (int speed : Speeds)
        speed_->addItem(QString::number(speed), speed);
    dataBits_->addItems({QStringLiteral("7"), QStringLiteral("8")});
    stopBits_->addItems({QStringLiteral("1"), QStringLiteral("2")});
    parity_->addItems({tr("None"), tr("Odd"), tr("Even")});
    latency_->setWordWrap(true);
    // The rule is to be copied into a file: selectable, and never wrapped.
    latencyHint_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow(tr("Port"), port_);
    form->addRow(tr("Speed"), speed_);
    form->addRow(tr("Data Bits"), dataBits_);
    form->addRow(tr("Stop Bits"), stopBits_);
    form->addRow(tr("Parity"), parity_);
    findResult_->setWordWrap(true);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(findUnit_);
    findRow->addWidget(findResult_, 1);
    auto* lowerRow = new QHBoxLayout;
    lowerRow->addWidget(lowerLatency_);
    lowerRow->addStretch();
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("&Ok"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("&Close"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(findRow);
    layout->addWidget(latency_);
    layout->addWidget(latencyHint_);
    layout->addLayout(lowerRow);
    layout->addWidget(buttons);

    preselect();
    showLatency();
    connect(port_, &QComboBox::currentIndexChanged, this, &PortSettingsWindow::showLatency);
    connect(port_, &QComboBox::editTextChanged, this, &PortSettingsWindow::showLatency);
    connect(lowerLatency_, &QPushButton::clicked, this, &PortSettingsWindow::lowerLatency);
    connect(findUnit_, &QPushButton::clicked, this, &PortSettingsWindow::findUnit);
    // Adapters plugged in or pulled while the window is open show at once.
    connect(&watcher_, &DeviceWatcher::devicesChanged, this, &PortSettingsWindow::refreshPorts);
    watcher_.setFolders(DeviceWatcher::serialFolders(catalog_.root() + QStringLiteral("dev")));
}

void PortSettingsWindow::fillPorts()
{
    ports_ = catalog_.ports();
    port_->clear();
    for (const PortInfo& port : ports_)
        port_->addItem(shownText(port), port.openName());
    fitDropDown();
}

void PortSettingsWindow::fitDropDown()
{
    // udev's names with the device's own words can be longer than the box may grow on a small
    // screen: the drop-down shows each of them whole all the same.
    QAbstractItemView* view = port_->view();
    view->setMinimumWidth(view->sizeHintForColumn(0) + 2 * view->frameWidth());
}

void PortSettingsWindow::preselect()
{
    dataBits_->setCurrentIndex(1);
    stopBits_->setCurrentIndex(0);
    parity_->setCurrentIndex(0);
    speed_->setCurrentIndex(speed_->findData(57600));
    port_->setCurrentIndex(port_->count() > 0 ? 0 : -1);

    const SerialPort* port = portSlot_.get();
    if (port && port->IsOpen()) {
        selectPort(port->GetName());
    } else if (const auto stored = SettingsStore::text(SettingsStore::ComPort);
               stored && !stored->isEmpty()) {
        selectPort(*stored);
    }
    if (!port)
        return;
    const int bits = port->GetByteSize();
    dataBits_->setCurrentIndex(bits == 7 || bits == 8 ? bits - 7 : -1);
    stopBits_->setCurrentIndex(port->GetStopBits() != 0 ? 1 : 0);
    const int parity = port->GetParity();
    parity_->setCurrentIndex(parity >= 0 && parity < parity_->count() ? parity : -1);
    speed_->setCurrentIndex(speed_->findData(static_cast<int>(port->GetBaudRate())));
}

void PortSettingsWindow::selectPort(const QString& name)
{
    int index = port_->findData(name);
    if (index < 0) {
        for (const PortInfo& port : ports_) {
            if (port.answersTo(name))
                index = port_->findData(port.openName());
        }
    }
    if (index >= 0) {
        port_->setCurrentIndex(index);
        return;
    }
    // Something the catalogue does not list, such as a pseudo-terminal, stands as it was typed.
    const QString path =
        name.contains(u'/') ? name : catalog_.root() + QStringLiteral("dev/") + name;
    if (QFileInfo::exists(path)) {
        port_->setEditText(name);
        return;
    }
    port_->addItem(tr("%1 (not plugged in)").arg(name), name);
    port_->setCurrentIndex(port_->count() - 1);
    fitDropDown();
}

void PortSettingsWindow::refreshPorts()
{
    const int index = port_->currentIndex();
    const bool typed = index < 0 || port_->itemText(index) != port_->currentText();
    const QString choice = typed ? port_->currentText() : port_->itemData(index).toString();
    {
        const QSignalBlocker quiet(port_);
        fillPorts();
        if (!typed)
            selectPort(choice);
        else if (!choice.isEmpty())
            port_->setEditText(choice);
    }
    showLatency();
}

std::optional<PortInfo> PortSettingsWindow::chosenPort() const
{
    const QString name = chosenPortName();
    for (const PortInfo& port : ports_) {
        if (port.answersTo(name))
            return port;
    }
    return std::nullopt;
}

void PortSettingsWindow::showLatency()
{
    const std::optional<PortInfo> port = chosenPort();
    const int ms = port ? port->latencyTimerMs : -1;
    latency_->setVisible(ms >= 0);
    latencyHint_->setVisible(ms > 1);
    lowerLatency_->setVisible(ms > 1);
    if (ms < 0)
        return;
    latency_->setText(
        tr("Latency timer: %1 ms. Transfers wait up to this long for each answer of the unit.")
            .arg(ms));
    const QString rule =
        QStringLiteral(R"(ACTION=="add", SUBSYSTEM=="usb-serial", DRIVER=="%1", )"
                       R"(ATTR{latency_timer}="1")")
            .arg(port->driver.isEmpty() ? QStringLiteral("ftdi_sio") : port->driver);
    latencyHint_->setText(tr("To keep it at 1 ms for good, put this line in %1:")
                              .arg(QString::fromLatin1(LatencyRuleFile)) +
                          u'\n' + rule);
    lowerLatency_->setEnabled(QFileInfo(port->latencyTimerPath).isWritable());
}

void PortSettingsWindow::lowerLatency()
{
    const std::optional<PortInfo> port = chosenPort();
    if (!port)
        return;
    QString why;
    if (!PortCatalog::setLatencyTimer(*port, 1, &why))
        MessageBox::warning(this, tr("The latency timer could not be lowered: %1").arg(why));
    refreshPorts();
}

QString PortSettingsWindow::chosenPortName() const
{
    const int index = port_->currentIndex();
    if (index >= 0 && port_->itemText(index) == port_->currentText())
        return port_->itemData(index).toString();
    const QString typed = port_->currentText().trimmed();
    return typed.isEmpty() ? QStringLiteral("COM1") : typed;
}

void PortSettingsWindow::findUnit()
{
    if (finding_)
        return;
    QStringList names;
    for (const PortInfo& port : ports_)
        names << port.openName();
    // A port typed in (a pseudo-terminal, a link) is tried first; one that is not there fails
    // its opening and costs nothing.
    if (const QString chosen = chosenPortName(); !names.contains(chosen))
        names.prepend(chosen);
    const uint32_t speed = speed_->currentIndex() >= 0 ? speed_->currentData().toUInt() : 0;

    reopenAfterFinding_ = portSlot_ && portSlot_->IsOpen();
    if (reopenAfterFinding_)
        portSlot_->Close();
    stopFinding_ = false;
    findUnit_->setEnabled(false);
    findResult_->setText(tr("Looking for the unit..."));
    auto outcomes = std::make_shared<QList<UnitFinder::PortOutcome>>();
    finding_ = QThread::create([this, names, speed, outcomes] {
        *outcomes = UnitFinder::find(names, speed, &stopFinding_);
    });
    connect(finding_, &QThread::finished, this, [this, outcomes] {
        if (!finding_)
            return;
        stopFinding();
        showFound(*outcomes);
    });
    finding_->start();
}

void PortSettingsWindow::stopFinding()
{
    if (!finding_)
        return;
    stopFinding_ = true;
    // Every try ends within a fraction of a second, so this wait is short.
    finding_->wait();
    delete finding_;
    finding_ = nullptr;
    if (reopenAfterFinding_ && portSlot_)
        portSlot_->Reopen();
    reopenAfterFinding_ = false;
    findUnit_->setEnabled(true);
}

void PortSettingsWindow::showFound(const QList<UnitFinder::PortOutcome>& outcomes)
{
    QStringList busy;
    for (const UnitFinder::PortOutcome& outcome : outcomes) {
        if (outcome.verdict == UnitFinder::Verdict::Busy)
            busy << outcome.port;
        if (outcome.verdict != UnitFinder::Verdict::Answered)
            continue;
        selectPort(outcome.port);
        // A unit still at the connected speed from before is found there; the console's
        // connect tries that speed after the saved one, so the saved speed stays as it is.
        if (const int index = speed_->findData(static_cast<int>(outcome.baudRate)); index >= 0)
            speed_->setCurrentIndex(index);
        findResult_->setText(tr("The unit answered on %1 at %2 baud.")
                                 .arg(port_->currentText(), QString::number(outcome.baudRate)));
        return;
    }
    QString text = tr("No unit answered. Check that the unit is switched on and its cable is "
                      "plugged in.");
    if (!busy.isEmpty())
        text += u' ' + tr("In use by another program, not tried: %1.").arg(busy.join(u", "));
    findResult_->setText(text);
}

void PortSettingsWindow::done(int result)
{
    stopFinding();
    QDialog::done(result);
}

void PortSettingsWindow::accept()
{
    // The search must let go of the ports before the chosen one is opened.
    stopFinding();
    PortSettings chosen;
    chosen.port = chosenPortName();
    chosen.baudRate = speed_->currentIndex() >= 0 ? speed_->currentData().toUInt() : 0;
    chosen.dataBits = dataBits_->currentIndex() >= 0 ? dataBits_->currentIndex() + 7 : 8;
    chosen.stopBits = stopBits_->currentIndex() == 1 ? 2 : 0;
    chosen.parity = std::max(parity_->currentIndex(), 0);

    if (!portSlot_)
        portSlot_ = std::make_unique<SerialPort>();
    SerialPort& port = *portSlot_;
    port.Close();
    // The framing follows the opening at 8N1, so that a device that takes only part of it
    // still opens, and says below what it did not take. A setting that fails outright leaves
    // a line that does not run as chosen: that port is not kept.
    if (port.Open(chosen.port, chosen.baudRate, 8, LineSettings::NoParity, LineSettings::OneStopBit,
                  SerialPort::KeepMode, SerialPort::KeepMode) &&
        port.SetLineSetup({0, chosen.dataBits, chosen.parity, chosen.stopBits})) {
        port.SetReadTimeout(SerialPort::ShortReadTimeoutMs);
        port.SetWriteTimeout(Channel::NoTimeLimit);
        port.PurgeInput();
        port.PurgeOutput();
        // Stored as the line runs, so that this window and the next start show what it does.
        const QString refusal = port.TakeRefusal();
        if (!refusal.isEmpty()) {
            chosen.dataBits = port.GetByteSize();
            chosen.parity = port.GetParity();
            chosen.stopBits = port.GetStopBits();
            if (chosen.baudRate != 0)
                chosen.baudRate = port.GetBaudRate();
            MessageBox::information(this, refusal);
        }
        // A path typed relative to where the console runs now must lead to the same port
        // when it is started from somewhere else.
        if (chosen.port.contains(u'/'))
            chosen.port = port.GetName();
        SettingsStore::setPortSettings(chosen);
    } else {
        const uint32_t error = port.TakeError();
        portSlot_.reset();
        MessageBox::beep();
        MessageBox::message(this, openFailureText(error));
    }
    QDialog::accept();
}

QString PortSettingsWindow::openFailureText(uint32_t errorNumber)
{
    QString text = tr("Error: Cannot open port!");
    QString reason;
    switch (errorNumber) {
    case 0:
        break;
    case EBUSY:
        reason = tr("The port is in use by another program.");
        break;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        reason = tr("The port does not exist.");
        break;
    case EACCES:
    case EPERM:
        reason = tr("You are not allowed to use the port. Add your user to the \"dialout\" group "
                    "(sudo usermod -aG dialout $USER), then log out and log in again.");
        break;
    case ENOTTY:
        reason = tr("This is not a serial port.");
        break;
    default:
        reason = qt_error_string(static_cast<int>(errorNumber));
        break;
    }
    if (!reason.isEmpty())
        text += u'\n' + reason;
    return text;
}
