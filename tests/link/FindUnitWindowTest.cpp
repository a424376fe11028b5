// Find Unit in the connection settings: the simulated unit behind one adapter of a machine's
// ports, a silent line behind another, with the console's own port held open meanwhile.
#include "../support/FakeDeviceTree.h"
#include "../support/PseudoTerminal.h"
#include "../support/SimulatedUnit.h"
#include "MessageBox.h"
#include "PortSettingsWindow.h"
#include "SerialPort.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const FakeDeviceTree::UsbAdapter Ftdi = FakeDeviceTree::ftdi();
const FakeDeviceTree::UsbAdapter Silent = FakeDeviceTree::cp210x();

class FindUnitWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().clear();
        MessageBox::resetScript();
        ASSERT_TRUE(unit_.started());
        ASSERT_TRUE(silentLine_.isOpen());
        // The adapters' nodes lead to the unit's line and to the silent one.
        ASSERT_TRUE(tree_.addUsbAdapter(Ftdi));
        ASSERT_TRUE(tree_.addUsbAdapter(Silent));
        ASSERT_TRUE(tree_.addUart(QStringLiteral("ttyS0"), 4));
        for (const auto& [name, target] : {std::pair{Ftdi.kernelName, unit_.path()},
                                           std::pair{Silent.kernelName, silentLine_.slavePath()}}) {
            ASSERT_TRUE(tree_.remove(QStringLiteral("dev/") + name));
            ASSERT_TRUE(tree_.makeLink(QStringLiteral("dev/") + name, target));
        }
    }
    void TearDown() override
    {
        QSettings().clear();
        MessageBox::resetScript();
    }

    QString byId(const FakeDeviceTree::UsbAdapter& adapter) const
    {
        return tree_.path(QStringLiteral("dev/serial/by-id/") + adapter.byIdName);
    }

    // The console holds its port on the unit, as it does while offline.
    void holdConsolePort(const QString& name)
    {
        port_ = std::make_unique<SerialPort>(name, 9600, 8, 0, 0, SerialPort::NoHandshake,
                                             SerialPort::NoFlowControl);
        ASSERT_TRUE(port_->IsOpen());
    }

    bool finishes(const PortSettingsWindow& window)
    {
        return QTest::qWaitFor([&] { return !window.isFinding(); }, 10000);
    }

    // The unit listens at 2400 until it is first connected.
    SimulatedUnit unit_{{QStringLiteral("--speed"), QStringLiteral("2400")}};
    PseudoTerminal silentLine_;
    FakeDeviceTree tree_;
    std::unique_ptr<SerialPort> port_;
};

} // namespace

TEST_F(FindUnitWindowTest, ChoosesThePortAndSpeedWhereTheUnitAnsweredAndGivesTheConsoleItsPortBack)
{
    holdConsolePort(byId(Ftdi));
    PortSettingsWindow window(port_, tree_.root(), nullptr);
    window.speedList()->setCurrentIndex(window.speedList()->findData(9600));
    window.portList()->setCurrentIndex(window.portList()->findData(byId(Silent)));

    window.findUnitButton()->click();
    EXPECT_FALSE(window.findUnitButton()->isEnabled());
    ASSERT_TRUE(finishes(window));
    EXPECT_EQ(window.portList()->currentData().toString(), byId(Ftdi));
    EXPECT_EQ(window.speedList()->currentText(), QStringLiteral("2400"));
    EXPECT_TRUE(window.findResult()->text().contains(QStringLiteral("answered")))
        << window.findResult()->text().toStdString();
    EXPECT_TRUE(window.findUnitButton()->isEnabled());
    // The console's port was let go for the search and is open again.
    ASSERT_TRUE(port_);
    EXPECT_TRUE(port_->IsOpen());
    EXPECT_FALSE(silentLine_.receive(4, 100).isEmpty());
}

TEST_F(FindUnitWindowTest, SaysWhenNoUnitAnsweredAndWhichPortsWereInUse)
{
    // The unit's adapter is held by another program; only the silent line can be tried.
    SerialPort other(byId(Ftdi), 9600, 8, 0, 0, SerialPort::NoHandshake, SerialPort::NoFlowControl);
    ASSERT_TRUE(other.IsOpen());
    PortSettingsWindow window(port_, tree_.root(), nullptr);
    const QString chosen = window.portList()->currentData().toString();
    window.findUnitButton()->click();
    ASSERT_TRUE(finishes(window));
    EXPECT_EQ(window.portList()->currentData().toString(), chosen);
    EXPECT_TRUE(window.findResult()->text().startsWith(QStringLiteral("No unit answered.")));
    EXPECT_TRUE(window.findResult()->text().contains(byId(Ftdi)))
        << window.findResult()->text().toStdString();
    EXPECT_TRUE(unit_.events(QStringLiteral("connect")).isEmpty());
}

TEST_F(FindUnitWindowTest, ClosingTheWindowEndsTheSearchAndLeavesNoPortHeld)
{
    holdConsolePort(byId(Ftdi));
    PortSettingsWindow window(port_, tree_.root(), nullptr);
    window.findUnitButton()->click();
    window.reject();
    EXPECT_FALSE(window.isFinding());
    EXPECT_TRUE(port_->IsOpen());
    // Nothing of the search holds the silent line: it opens at once.
    SerialPort again(silentLine_.slavePath(), 9600, 8, 0, 0, SerialPort::NoHandshake,
                     SerialPort::NoFlowControl);
    EXPECT_TRUE(again.IsOpen());
}
