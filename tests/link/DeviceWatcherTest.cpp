// The device watcher on a fake /dev tree: what udev does when adapters come and go, done with
// files in a temporary folder.
#include "DeviceWatcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DeviceWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        dev_ = root_.path() + QStringLiteral("/dev");
        ASSERT_TRUE(QDir().mkpath(dev_));
        watcher_.setFolders(DeviceWatcher::serialFolders(dev_));
    }

    // Waits for one report, and makes sure a burst of changes gave only that one.
    void expectOneReport(QSignalSpy& spy)
    {
        ASSERT_TRUE(spy.wait(DeviceWatcher::SettleMs + 3000));
        QTest::qWait(DeviceWatcher::SettleMs + 200);
        EXPECT_EQ(spy.count(), 1);
        spy.clear();
    }

    static void touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // What udev does for an FTDI adapter: the node, then its by-id link.
    void plugIn(const QString& kernelName, const QString& byIdName)
    {
        touch(dev_ + u'/' + kernelName);
        ASSERT_TRUE(QDir().mkpath(dev_ + QStringLiteral("/serial/by-id")));
        ASSERT_TRUE(QFile::link(QStringLiteral("../../") + kernelName,
                                dev_ + QStringLiteral("/serial/by-id/") + byIdName));
    }

    // And when it is pulled: the last adapter takes /dev/serial with it.
    void pullOut(const QString& kernelName)
    {
        ASSERT_TRUE(QDir(dev_ + QStringLiteral("/serial")).removeRecursively());
        ASSERT_TRUE(QFile::remove(dev_ + u'/' + kernelName));
    }

    QTemporaryDir root_;
    QString dev_;
    DeviceWatcher watcher_;
};

const QString ByIdName = QStringLiteral("usb-FTDI_FT232R_USB_UART_A10KZP45-if00-port0");

TEST_F(DeviceWatcherTest, PluggingInAndPullingOutAreEachToldOnceAndAgainEveryTime)
{
    QSignalSpy changed(&watcher_, &DeviceWatcher::devicesChanged);
    // Before any adapter there is no /dev/serial: /dev stands in for its by-id folder.
    EXPECT_EQ(watcher_.watchedFolders(), QStringList{dev_});

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        plugIn(QStringLiteral("ttyUSB0"), ByIdName);
        expectOneReport(changed);
        EXPECT_TRUE(watcher_.watchedFolders().contains(dev_ + QStringLiteral("/serial/by-id")));

        pullOut(QStringLiteral("ttyUSB0"));
        expectOneReport(changed);
        EXPECT_EQ(watcher_.watchedFolders(), QStringList{dev_});
    }
}

TEST_F(DeviceWatcherTest, ASecondAdapterIsSeenInTheByIdFolderAlone)
{
    plugIn(QStringLiteral("ttyUSB0"), ByIdName);
    QSignalSpy changed(&watcher_, &DeviceWatcher::devicesChanged);
    ASSERT_TRUE(changed.wait(DeviceWatcher::SettleMs + 3000));
    changed.clear();

    // Only the link changes, as when an adapter comes back under the same kernel name.
    ASSERT_TRUE(QFile::remove(dev_ + QStringLiteral("/serial/by-id/") + ByIdName));
    expectOneReport(changed);
    ASSERT_TRUE(QFile::link(QStringLiteral("../../ttyUSB0"),
                            dev_ + QStringLiteral("/serial/by-id/") + ByIdName));
    expectOneReport(changed);
}

TEST_F(DeviceWatcherTest, APortsFolderIsTheFolderOfItsNameNotOfItsTarget)
{
    EXPECT_EQ(DeviceWatcher::folderOf(QStringLiteral("/dev/serial/by-id/") + ByIdName),
              QStringLiteral("/dev/serial/by-id"));
    EXPECT_EQ(DeviceWatcher::folderOf(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev"));

    // A simulated unit's link replaced by a new one in its folder.
    const QString folder = root_.path() + QStringLiteral("/demo");
    ASSERT_TRUE(QDir().mkpath(folder));
    watcher_.setFolders({DeviceWatcher::folderOf(folder + QStringLiteral("/unit"))});
    EXPECT_EQ(watcher_.watchedFolders(), QStringList{folder});
    QSignalSpy changed(&watcher_, &DeviceWatcher::devicesChanged);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), folder + QStringLiteral("/unit")));
    expectOneReport(changed);
}

} // namespace
