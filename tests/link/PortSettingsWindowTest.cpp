/*
 * Tests the serial port settings window against a fake sys/ and dev/ tree and a pseudo-terminal.
 * The covered behaviour is how the window lists ports by their stable names, preselects stored or
 * running settings, opens the port on OK and stores what the line actually runs, follows adapters
 * plugged in and pulled, and shows or lowers the latency timer. Each test builds its tree under
 * the fixture's temporary root and hands it, with the shared port_ pointer, to a window. It then
 * drives the window's boxes and accept(). The window sets or clears port_ through that pointer, so
 * each test checks port_ afterwards. Stored settings and recorded messages are cleared around
 * every test so that none leaks into the next.
 */
#include "PortSettingsWindow.h"
#include "../support/FakeDeviceTree.h"
#include "../support/FileBytes.h"
#include "../support/PseudoTerminal.h"
#include "../support/UnprivilegedUser.h"
#include "MessageBox.h"
#include "SerialPort.h"
#include "SettingsStore.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One description of the adapter shared by every test, so the helpers and the expectations agree
// on its kernel name (ttyUSB0) and its by-id link name.
const FakeDeviceTree::UsbAdapter Ftdi = FakeDeviceTree::ftdi();

class PortSettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what SettingsStore keeps, so a window starts from the defaults (57600, 8, 1, no
        // parity) unless the test stores settings first.
        QSettings().clear();
        // Empties the recorded messages and beeps, so MessageBox::shown() and beeps() count only
        // what this test's windows produced.
        MessageBox::resetScript();
        // The pseudo-terminal is the only line that really opens; tests reach it through
        // dev/ttyUSB0 or by typing its slave path.
        ASSERT_TRUE(pty_.isOpen());
        ASSERT_TRUE(tree_.isValid());
    }
    // Cleared again on the way out, so a failing test cannot leave stored settings for whatever
    // runs next.
    void TearDown() override
    {
        QSettings().clear();
        MessageBox::resetScript();
    }

    // The FTDI adapter, its node leading to the pseudo-terminal so that it opens for real.
    void plugInFtdiOnThePty()
    {
        // addUsbAdapter makes dev/ttyUSB0 a plain node, which cannot be opened as a terminal.
        ASSERT_TRUE(tree_.addUsbAdapter(Ftdi));
        ASSERT_TRUE(tree_.remove(QStringLiteral("dev/ttyUSB0")));
        // The node becomes a link to the slave, so opening the by-id name, or dev/ttyUSB0, reaches
        // a terminal that answers tcsetattr.
        ASSERT_TRUE(tree_.makeLink(QStringLiteral("dev/ttyUSB0"), pty_.slavePath()));
    }
    // The absolute by-id path inside the fake tree: the stable name the window lists, selects and
    // stores for the adapter.
    QString ftdiById() const
    {
        return tree_.path(QStringLiteral("dev/serial/by-id/") + Ftdi.byIdName);
    }

    // Collects item data, not item text: the data is the name the window would open, while the
    // text adds descriptions and the kernel name.
    QStringList shownPorts(const PortSettingsWindow& window) const
    {
        QStringList names;
        for (int i = 0; i < window.portList()->count(); ++i)
            names << window.portList()->itemData(i).toString();
        return names;
    }

    PseudoTerminal pty_;
    FakeDeviceTree tree_;
    // Starts empty; the window receives it and holds a newly opened port in it after a successful
    // OK.
    std::unique_ptr<SerialPort> port_;
};

} // namespace

TEST_F(PortSettingsWindowTest, ListsPortsByTheirStableNamesInNaturalOrderWithTheDefaultsPreselected)
{
    // Added out of order so that the list has to sort them; ttyS10 must come after ttyS2 by
    // number, not by characters.
    for (const char* uart : {"ttyS10", "ttyS1", "ttyS0", "ttyS2"})
        ASSERT_TRUE(tree_.addUart(QString::fromLatin1(uart), 4));
    ASSERT_TRUE(tree_.addUsbAdapter(Ftdi));
    FakeDeviceTree::UsbAdapter noLink = FakeDeviceTree::ch340();
    // Without a by-id link the adapter has no stable name, so it is listed and opened by its
    // kernel name, ttyUSB1.
    noLink.byIdName.clear();
    ASSERT_TRUE(tree_.addUsbAdapter(noLink));
    FakeDeviceTree::UsbAdapter silent = FakeDeviceTree::cp210x();
    // With neither manufacturer nor product the description is empty; the item text then holds
    // only the link name and the kernel name.
    silent.manufacturer.clear();
    silent.product.clear();
    ASSERT_TRUE(tree_.addUsbAdapter(silent));

    PortSettingsWindow window(port_, tree_.root(), nullptr);
    EXPECT_EQ(
        shownPorts(window),
        (QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyS1"), QStringLiteral("ttyS2"),
                     QStringLiteral("ttyS10"), ftdiById(), QStringLiteral("ttyUSB1"),
                     tree_.path(QStringLiteral("dev/serial/by-id/") + silent.byIdName)}));
    EXPECT_EQ(window.portList()->itemText(0), QStringLiteral("ttyS0"));
    // An item reads: link file name, an em dash, the description, a comma and the kernel name. The
    // data behind it is the full by-id path.
    EXPECT_EQ(window.portList()->itemText(4),
              QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 — FTDI FT232R USB UART "
                             "(A50285BI), ttyUSB0"));
    // Kernel-name items leave out the repeated kernel name and show only the description.
    EXPECT_EQ(window.portList()->itemText(5), QStringLiteral("ttyUSB1 — USB Serial"));
    EXPECT_EQ(window.portList()->itemText(6), silent.byIdName + QStringLiteral(" — ttyUSB2"));
    EXPECT_EQ(window.portList()->currentIndex(), 0);
    // These are the defaults, taken because SetUp cleared every stored setting.
    EXPECT_EQ(window.speedList()->currentText(), QStringLiteral("57600"));
    EXPECT_EQ(window.dataBitsList()->currentText(), QStringLiteral("8"));
    EXPECT_EQ(window.stopBitsList()->currentText(), QStringLiteral("1"));
    EXPECT_EQ(window.parityList()->currentIndex(), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Com Port Settings"));
}

TEST_F(PortSettingsWindowTest, APathOfFortyCharactersAndAListedPortShowWhole)
{
    const QString path = QStringLiteral("/home/operator/tavolux/demo/unit-ttyS0ab");
    // Guards the premise in the test's name, so a later edit of the path cannot quietly test
    // something shorter.
    ASSERT_EQ(path.size(), 40);
    FakeDeviceTree::UsbAdapter prolific = FakeDeviceTree::cp210x();
    prolific.manufacturer = QStringLiteral("Prolific Technology Inc.");
    prolific.product = QStringLiteral("USB-Serial Controller D");
    // Built on the cp210x description, so the kernel name stays ttyUSB2 and the serial number
    // stays 0001, as the expected text shows.
    prolific.byIdName =
        QStringLiteral("usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0");
    ASSERT_TRUE(tree_.addUsbAdapter(prolific));
    struct Case {
        const char* what;
        QString stored;
        QString shown;
    };
    const Case cases[] = {
        {"stored path, not plugged in", path, path + QStringLiteral(" (not plugged in)")},
        {"listed port with its description", QStringLiteral("ttyUSB2"),
         prolific.byIdName +
             QStringLiteral(" — Prolific Technology Inc. USB-Serial Controller D (0001), ttyUSB2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore::setText(SettingsStore::ComPort, c.stored);
        PortSettingsWindow window(port_, tree_.root(), nullptr);
        // Shown so that the layout gives the line edit its real width; an unshown window has no
        // meaningful size.
        window.show();
        ASSERT_EQ(window.portList()->currentText(), c.shown);
        QLineEdit* edit = window.portList()->lineEdit();
        // The edit must be at least as wide as the text in its own font, so that the whole name
        // shows without scrolling.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(c.shown));
    }
}

// A stored port that is not there is shown as such and stays chosen: OK then tries it (and says
// it is not there) and leaves the stored settings as they were. One that is there under another
// of its names is chosen by its stable name.
TEST_F(PortSettingsWindowTest, AStoredPortThatIsNotPluggedInIsShownAsMissingAndKept)
{
    ASSERT_TRUE(tree_.addUart(QStringLiteral("ttyS0"), 4));
    FakeDeviceTree::UsbAdapter pulled = FakeDeviceTree::ch340();
    ASSERT_TRUE(tree_.addUsbAdapter(pulled));
    // After unplugging, the catalogue no longer lists this adapter, so its by-id path is as
    // unknown to the window as the other two names.
    ASSERT_TRUE(tree_.unplug(pulled.kernelName));
    const QString pulledById = tree_.path(QStringLiteral("dev/serial/by-id/") + pulled.byIdName);
    for (const QString& stored :
         {QStringLiteral("/dev/serial/by-id/usb-unit"), QStringLiteral("ttyUSB7"), pulledById}) {
        SCOPED_TRACE(stored.toStdString());
        // Reset on each pass, so the single message expected below belongs to this window.
        MessageBox::resetScript();
        const PortSettings settings{stored, 9600, 8, 0, 0};
        SettingsStore::setPortSettings(settings);
        PortSettingsWindow window(port_, tree_.root(), nullptr);
        // A stored name that is not listed is appended after the real ports as its own item. Its
        // data is the name exactly as stored.
        EXPECT_EQ(shownPorts(window), (QStringList{QStringLiteral("ttyS0"), stored}));
        EXPECT_EQ(window.portList()->currentText(), stored + QStringLiteral(" (not plugged in)"));
        EXPECT_EQ(window.portList()->currentData().toString(), stored);

        // OK still tries the missing port: it fails, port_ stays empty, one message says why, and
        // the stored settings are untouched.
        window.accept();
        EXPECT_FALSE(port_);
        ASSERT_EQ(MessageBox::shown().size(), 1);
        EXPECT_EQ(MessageBox::shown()[0].text,
                  QStringLiteral("Error: Cannot open port!\nThe port does not exist."));
        EXPECT_EQ(SettingsStore::portSettings(), settings);
    }

    // Stored by its kernel name before the window knew stable names: chosen by its by-id name.
    plugInFtdiOnThePty();
    // A kernel name stored by an older window.
    SettingsStore::setText(SettingsStore::ComPort, QStringLiteral("ttyUSB0"));
    PortSettingsWindow window(port_, tree_.root(), nullptr);
    EXPECT_EQ(window.portList()->currentData().toString(), ftdiById());
    // Two items, ttyS0 and the adapter: the stored kernel name was matched to the adapter rather
    // than being added as a missing entry.
    EXPECT_EQ(window.portList()->count(), 2);
}

TEST_F(PortSettingsWindowTest, PreselectsWhatTheOpenPortRuns)
{
    // Asked for 7 data bits and even parity, a pseudo-terminal runs 8 and none: the window shows
    // what the line runs, not what was asked for.
    plugInFtdiOnThePty();
    ASSERT_TRUE(tree_.addUart(QStringLiteral("ttyS0"), 4));
    // Asks for 19200 baud, 7 data bits, parity 2 (even) and 2 stop bits. The pty keeps the rate
    // and the stop bits but runs 8 data bits and no parity.
    port_ = std::make_unique<SerialPort>(ftdiById(), 19200, 7, 2, 2, 1, 1);
    ASSERT_TRUE(port_->IsOpen());
    // Stored as ttyS0, but an open port wins: the window preselects what port_ is running.
    SettingsStore::setText(SettingsStore::ComPort, QStringLiteral("ttyS0"));
    PortSettingsWindow window(port_, tree_.root(), nullptr);
    EXPECT_EQ(window.portList()->currentData().toString(), ftdiById());
    EXPECT_EQ(window.speedList()->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(window.dataBitsList()->currentText(), QStringLiteral("8"));
    EXPECT_EQ(window.stopBitsList()->currentText(), QStringLiteral("2"));
    EXPECT_EQ(window.parityList()->currentText(), QStringLiteral("None"));

    // Not among the listed ports, but there: its path stands in the port box as typed.
    port_ = std::make_unique<SerialPort>(pty_.slavePath(), 19200, 8, 0, 0, 1, 1);
    ASSERT_TRUE(port_->IsOpen());
    // The open port's path matches no listed port, so it goes into the editable text and no item
    // is added; the count stays at two.
    PortSettingsWindow unlisted(port_, tree_.root(), nullptr);
    EXPECT_EQ(unlisted.portList()->currentText(), pty_.slavePath());
    EXPECT_EQ(unlisted.portList()->count(), 2);
}

TEST_F(PortSettingsWindowTest, OkOpensThePortAndStoresWhatTheLineRuns)
{
    ASSERT_TRUE(tree_.addUart(QStringLiteral("ttyS0"), 4));
    plugInFtdiOnThePty();
    PortSettingsWindow window(port_, tree_.root(), nullptr);
    window.show();
    window.portList()->setCurrentIndex(window.portList()->findData(ftdiById()));
    window.speedList()->setCurrentIndex(window.speedList()->findText(QStringLiteral("38400")));
    // Index 0 is 7 data bits, index 1 of the stop bits is 2 and index 2 of parity is even, as the
    // message below spells out.
    window.dataBitsList()->setCurrentIndex(0);
    window.stopBitsList()->setCurrentIndex(1);
    window.parityList()->setCurrentIndex(2);
    window.accept();

    // The pseudo-terminal takes the speed and the stop bits, but runs 8 data bits without
    // parity: that is what the port records and what is stored, and the user is told once.
    ASSERT_TRUE(port_);
    EXPECT_TRUE(port_->IsOpen());
    EXPECT_EQ(port_->GetName(), ftdiById());
    EXPECT_EQ(port_->GetByteSize(), 8);
    EXPECT_EQ(port_->GetParity(), 0);
    EXPECT_EQ(port_->GetStopBits(), 2);
    EXPECT_EQ(port_->GetHandshakeMode(), 1);
    EXPECT_EQ(port_->GetFlowMode(), 1);
    // The window sets these timeouts itself when it opens; they are not among the boxes.
    EXPECT_EQ(port_->GetReadTimeout(), 50);
    EXPECT_EQ(port_->GetWriteTimeout(), Channel::NoTimeLimit);
    // The master side shows what the slave actually took: two stop bits and 38400 on output.
    const termios t = pty_.masterSettings();
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B38400));

    const PortSettings stored = SettingsStore::portSettings();
    // By its by-id name, which leads to it whichever socket it is plugged into next time.
    EXPECT_EQ(stored.port, ftdiById());
    // The rate chosen is stored, while the data bits and parity are what the line ran, not what
    // was asked for.
    EXPECT_EQ(stored.baudRate, 38400u);
    EXPECT_EQ(stored.dataBits, 8);
    EXPECT_EQ(stored.stopBits, 2);
    EXPECT_EQ(stored.parity, 0);
    // Exactly one message names both the framing that was asked for and the framing the line runs.
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].text,
              QStringLiteral("The port does not take 7 data bits, even parity; it runs with 8 "
                             "data bits, no parity."));
    // A successful OK closes the window; failures elsewhere leave it open.
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PortSettingsWindowTest, ARateNotInTheListIsKeptAndStoredAsZero)
{
    port_ = std::make_unique<SerialPort>(pty_.slavePath(), 115200, 8, 0, 0, 1, 1);
    ASSERT_TRUE(port_->IsOpen());
    PortSettingsWindow window(port_, tree_.root(), nullptr);
    // 115200 is not in the speed list, so no entry is selected rather than a wrong one.
    EXPECT_EQ(window.speedList()->currentIndex(), -1);
    window.accept();
    ASSERT_TRUE(port_);
    EXPECT_EQ(port_->GetBaudRate(), 115200u);
    // The port keeps running at 115200, but the rate is stored as 0 because the list had no entry
    // for it.
    EXPECT_EQ(SettingsStore::portSettings().baudRate, 0u);
    EXPECT_EQ(SettingsStore::portSettings().port, pty_.slavePath());
}

TEST_F(PortSettingsWindowTest, APortThatCannotBeOpenedLeavesNoPortAndStoresNothing)
{
    struct Case {
        const char* what;
        bool busy;
        QString expected;
    };
    const Case cases[] = {
        {"missing", false, QStringLiteral("Error: Cannot open port!\nThe port does not exist.")},
        {"busy", true,
         QStringLiteral("Error: Cannot open port!\nThe port is in use by another program.")},
    };
    for (const Case& c : cases) {
        MessageBox::resetScript();
        SettingsStore::setPortSettings({QStringLiteral("ttyS3"), 4800, 8, 0, 0});
        // An existing but unopened port: a failed OK must clear it, not leave it in place.
        port_ = std::make_unique<SerialPort>();
        SerialPort other; // another program on the line
        if (c.busy) {
            // Holding the slave open makes the window's own open report the port as busy.
            ASSERT_TRUE(other.Open(pty_.slavePath(), 9600, 8, 0, 0, 1, 1));
        }

        PortSettingsWindow window(port_, tree_.root(), nullptr);
        window.portList()->setEditText(c.busy ? pty_.slavePath()
                                              : QStringLiteral("/dev/ttyNoSuchPort9"));
        window.accept();

        EXPECT_FALSE(port_) << c.what;
        ASSERT_EQ(MessageBox::shown().size(), 1) << c.what;
        EXPECT_EQ(MessageBox::shown()[0].text, c.expected) << c.what;
        // Failures show a message with no icon, paired with exactly one beep.
        EXPECT_EQ(MessageBox::shown()[0].icon, MessageBox::Icon::None);
        EXPECT_EQ(MessageBox::beeps().size(), 1);
        // The previously stored settings survive every failed open.
        EXPECT_EQ(SettingsStore::portSettings(),
                  (PortSettings{QStringLiteral("ttyS3"), 4800, 8, 0, 0}))
            << c.what;
    }
}

// A device that opens and then fails the framing (it went away in between) leaves a line that
// does not run as chosen: the port is not kept and nothing is stored, as when it cannot be opened.
TEST_F(PortSettingsWindowTest, ALineThatCannotBeSetUpIsNotKept)
{
    class GoneAfterOpening : public SerialPort {
    public:
        // Fails with EIO any Configure made while the port is open with a rate of 0, and passes
        // every other call on to SerialPort. The EIO message expected below shows accept() goes
        // down this path.
        bool Configure(uint32_t baudRate, int byteSize, int parity, int stopBits, int handshakeMode,
                       int flowMode) override
        {
            if (IsOpen() && baudRate == 0) {
                SetError(EIO);
                return false;
            }
            return SerialPort::Configure(baudRate, byteSize, parity, stopBits, handshakeMode,
                                         flowMode);
        }
    };
    SettingsStore::setPortSettings({QStringLiteral("ttyS3"), 4800, 8, 0, 0});
    // The window opens through the object it is given, so this override is what accept() reaches.
    port_ = std::make_unique<GoneAfterOpening>();
    plugInFtdiOnThePty();
    PortSettingsWindow window(port_, tree_.root(), nullptr);
    window.portList()->setCurrentIndex(0);
    window.speedList()->setCurrentIndex(window.speedList()->findText(QStringLiteral("9600")));
    // Both the adapter and 9600 are chosen, so only the override can make this OK fail.
    window.accept();

    // A port that opened but could not be set up is dropped, just like one that never opened.
    EXPECT_FALSE(port_);
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].text,
              QStringLiteral("Error: Cannot open port!\n") + qt_error_string(EIO));
    EXPECT_EQ(MessageBox::beeps().size(), 1);
    EXPECT_EQ(SettingsStore::portSettings(),
              (PortSettings{QStringLiteral("ttyS3"), 4800, 8, 0, 0}));
}

TEST_F(PortSettingsWindowTest, ATypedRelativePathOpensFromTheWorkingFolderAndIsStoredWhole)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("unit"));
    // A symlink to the slave, so the stored name can be told apart from the terminal it leads to.
    ASSERT_TRUE(QFile::link(pty_.slavePath(), link));
    const QFileInfo folder(dir.path());
    struct Case {
        QString workingFolder;
        QString typed;
    };
    // One case types a path relative to the folder itself, the other a path relative to its
    // parent; both must lead to the same link.
    const Case cases[] = {
        {folder.filePath(), QStringLiteral("./unit")},
        {folder.path(), folder.fileName() + QStringLiteral("/unit")},
    };
    const QString before = QDir::currentPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(QDir::setCurrent(c.workingFolder));
        // Clears the port of the previous case, so each case proves its own open.
        port_.reset();
        PortSettingsWindow window(port_, tree_.root(), nullptr);
        window.portList()->setEditText(c.typed);
        window.accept();
        // Stored whole: the console may be started from another folder next time.
        ASSERT_TRUE(port_);
        EXPECT_TRUE(port_->IsOpen());
        // The name is made absolute against the working folder but is not resolved through the
        // link.
        EXPECT_EQ(port_->GetName(), link);
        EXPECT_EQ(SettingsStore::portSettings().port, link);
        EXPECT_TRUE(MessageBox::shown().isEmpty());
    }
    // Restores the working folder so that later tests resolve paths as before.
    QDir::setCurrent(before);
}

// Adapters plugged in and pulled while the window is open: the list follows without being asked,
// and the user's choice stays chosen; a chosen adapter that is pulled stays chosen as missing,
// and is itself again when it comes back.
TEST_F(PortSettingsWindowTest, TheListFollowsAdaptersPluggedInAndPulledKeepingTheChoice)
{
    ASSERT_TRUE(tree_.addUart(QStringLiteral("ttyS0"), 4));
    PortSettingsWindow window(port_, tree_.root(), nullptr);
    window.show();
    QComboBox* list = window.portList();
    ASSERT_EQ(shownPorts(window), QStringList{QStringLiteral("ttyS0")});
    // The watcher settles udev's bursts before it tells; a few seconds more is plenty.
    const auto waitFor = [&](const QStringList& ports) {
        // Polls while processing events, so the window's watcher can refresh the list before the
        // five-second limit.
        return QTest::qWaitFor([&] { return shownPorts(window) == ports; }, 5000);
    };

    ASSERT_TRUE(tree_.addUsbAdapter(Ftdi));
    ASSERT_TRUE(waitFor({QStringLiteral("ttyS0"), ftdiById()}))
        << shownPorts(window).join(u' ').toStdString();
    // A new adapter shows up in the list without moving the current choice off ttyS0.
    EXPECT_EQ(list->currentData().toString(), QStringLiteral("ttyS0"));

    // Chooses the adapter, so that pulling it tests a chosen port going missing.
    list->setCurrentIndex(1);
    const auto missing = [&] {
        return list->currentText().endsWith(QStringLiteral(" (not plugged in)"));
    };
    ASSERT_TRUE(tree_.unplug(Ftdi.kernelName));
    ASSERT_TRUE(QTest::qWaitFor(missing, 5000)) << list->currentText().toStdString();
    EXPECT_EQ(shownPorts(window), (QStringList{QStringLiteral("ttyS0"), ftdiById()}));
    EXPECT_EQ(list->currentText(), ftdiById() + QStringLiteral(" (not plugged in)"));
    // The pulled adapter keeps its place and its item, now marked missing, rather than vanishing
    // from the list.
    EXPECT_EQ(list->currentIndex(), 1);

    ASSERT_TRUE(tree_.addUsbAdapter(Ftdi));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !missing(); }, 5000));
    EXPECT_EQ(shownPorts(window), (QStringList{QStringLiteral("ttyS0"), ftdiById()}));
    EXPECT_EQ(list->currentData().toString(), ftdiById());
    // When it comes back the item shows its full description again, the same as item 1.
    EXPECT_EQ(list->currentText(), list->itemText(1));

    // A typed name stays as typed.
    list->setEditText(pty_.slavePath());
    ASSERT_TRUE(tree_.addUsbAdapter(FakeDeviceTree::cp210x()));
    // A refresh caused by another adapter must leave the typed edit text alone.
    ASSERT_TRUE(waitFor(
        {QStringLiteral("ttyS0"), ftdiById(),
         tree_.path(QStringLiteral("dev/serial/by-id/") + FakeDeviceTree::cp210x().byIdName)}));
    EXPECT_EQ(list->currentText(), pty_.slavePath());
}

TEST_F(PortSettingsWindowTest, TheLatencyTimerIsShownAndCanBeLowered)
{
    ASSERT_TRUE(tree_.addUsbAdapter(Ftdi));
    ASSERT_TRUE(tree_.addUsbAdapter(FakeDeviceTree::cp210x()));
    const QString latencyFile =
        tree_.path(QStringLiteral("sys/bus/usb-serial/devices/ttyUSB0/latency_timer"));
    PortSettingsWindow window(port_, tree_.root(), nullptr);
    window.show();
    QComboBox* list = window.portList();
    ASSERT_EQ(list->currentData().toString(), ftdiById());
    // Only a shown window can report visible children, hence the show() above.
    EXPECT_TRUE(window.latencyLine()->isVisible());
    EXPECT_EQ(window.latencyLine()->text(),
              QStringLiteral("Latency timer: 16 ms. Transfers wait up to this long for each "
                             "answer of the unit."));
    EXPECT_TRUE(window.latencyHint()->isVisible());
    EXPECT_EQ(window.latencyHint()->text(),
              QStringLiteral("To keep it at 1 ms for good, put this line in "
                             "/etc/udev/rules.d/99-tavolux-ftdi.rules:\n"
                             "ACTION==\"add\", SUBSYSTEM==\"usb-serial\", DRIVER==\"ftdi_sio\", "
                             "ATTR{latency_timer}=\"1\""));
    EXPECT_TRUE(window.lowerLatencyButton()->isVisible());
    ASSERT_TRUE(window.lowerLatencyButton()->isEnabled());

    // An adapter without one, and a typed path: nothing about latency.
    list->setCurrentIndex(1);
    EXPECT_FALSE(window.latencyLine()->isVisible());
    EXPECT_FALSE(window.lowerLatencyButton()->isVisible());
    list->setEditText(pty_.slavePath());
    EXPECT_FALSE(window.latencyLine()->isVisible());
    // Typed as the kernel names it: the same adapter.
    list->setEditText(QStringLiteral("ttyUSB0"));
    EXPECT_TRUE(window.latencyLine()->isVisible());
    list->setCurrentIndex(0);

    // The click writes 1 to the attribute and the window re-reads it; on success no message is
    // shown.
    QTest::mouseClick(window.lowerLatencyButton(), Qt::LeftButton);
    EXPECT_EQ(filebytes::readAll(latencyFile), "1\n");
    EXPECT_TRUE(MessageBox::shown().isEmpty());
    EXPECT_EQ(window.latencyLine()->text(),
              QStringLiteral("Latency timer: 1 ms. Transfers wait up to this long for each "
                             "answer of the unit."));
    // Once the timer is at 1 there is nothing left to lower, so the hint and the button go away.
    EXPECT_FALSE(window.latencyHint()->isVisible());
    EXPECT_FALSE(window.lowerLatencyButton()->isVisible());
    EXPECT_EQ(list->currentData().toString(), ftdiById());

    // A timer the driver will not take: the window says why and shows what the timer is.
    ASSERT_TRUE(tree_.writeBytes(QStringLiteral("sys/bus/usb-serial/devices/ttyUSB0/latency_timer"),
                                 "16\n"));
    // Re-reads the tree so the window sees 16 again and offers the button once more.
    window.refreshPorts();
    ASSERT_TRUE(window.lowerLatencyButton()->isVisible());
    ASSERT_TRUE(QFile::remove(latencyFile));
    // A folder in place of the attribute makes the write fail with EISDIR.
    ASSERT_TRUE(QDir().mkpath(latencyFile));
    QTest::mouseClick(window.lowerLatencyButton(), Qt::LeftButton);
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].text,
              QStringLiteral("The latency timer could not be lowered: ") + qt_error_string(EISDIR));
    // Re-read after the failure, the attribute gives no timer, so the latency line is hidden
    // rather than showing a stale value.
    EXPECT_FALSE(window.latencyLine()->isVisible());
}

// Only root may write sysfs attributes: for anyone else the button stays, greyed, beside the rule
// that lowers the timer for good.
TEST_F(PortSettingsWindowTest, ALatencyTimerThisUserMayNotWriteCannotBeLowered)
{
    ASSERT_TRUE(tree_.addUsbAdapter(Ftdi));
    const QString latencyFile =
        tree_.path(QStringLiteral("sys/bus/usb-serial/devices/ttyUSB0/latency_timer"));
    // Read-only to everyone but the owner, so the unprivileged user in the child cannot write it.
    ASSERT_TRUE(QFile::setPermissions(latencyFile, QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ReadGroup | QFile::ReadOther));
    const QString root = tree_.root();
    const int outcome = runAsUnprivilegedUser([&] {
        std::unique_ptr<SerialPort> noPort;
        PortSettingsWindow window(noPort, root, nullptr);
        window.show();
        if (!window.latencyHint()->isVisible() || !window.lowerLatencyButton()->isVisible())
            return 1;
        // The hint and the button are still shown, but the button is disabled: 0 for pass, 1 or 2
        // for the checks that failed.
        return window.lowerLatencyButton()->isEnabled() ? 2 : 0;
    });
    EXPECT_EQ(outcome, 0) << "1: hint or button not shown, 2: button enabled";
    // The child could not have changed the timer.
    EXPECT_EQ(filebytes::readAll(latencyFile), "16\n");
}

TEST(PortSettingsMessages, PermissionTroubleSaysHowToFixIt)
{
    // EACCES adds advice that mentions the dialout group after the common first line.
    const QString text = PortSettingsWindow::openFailureText(EACCES);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Error: Cannot open port!\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("dialout")));
    // An errno of 0 gives only the first line, with no newline or reason after it.
    EXPECT_EQ(PortSettingsWindow::openFailureText(0), QStringLiteral("Error: Cannot open port!"));
}
