// End-to-end: the real session and block transfers against the simulated unit over a pty.
#include "../support/SimulatedUnit.h"
#include "../support/SiteBuilder.h"
#include "TestHost.h"
#include "UnitReconnector.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

PortSettings savedAt(uint32_t baudRate)
{
    PortSettings saved;
    saved.baudRate = baudRate;
    return saved;
}

// Reads the nested "line" object's "baud" from an event the simulated unit logged; a missing field
// yields 0, which is how the connect table's "0 for none" compares.
int lineBaud(const QJsonObject& event)
{
    return event.value(QStringLiteral("line")).toObject().value(QStringLiteral("baud")).toInt();
}

// Each test gets a fresh fixture: a TestHost that records what the session tells, asks and calls,
// the real UnitSession bound to it, a timer that pumps pages, and a simulated unit replaced by
// each start().
class UnitSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives the host a pointer back to the session it serves.
        host_.session = &session_;
        // The timer only fires while the event loop runs, as inside waitUntil, QTest::qWait or a
        // QSignalSpy wait; that is when queued pages get pumped out.
        QObject::connect(&pump_, &QTimer::timeout, &session_, &UnitSession::PumpPages);
        pump_.start(50);
    }

    // Starts the unit and opens the console's port on it at the saved settings.
    void start(const QStringList& unitOptions, PortSettings saved = savedAt(9600))
    {
        // Assigning the unique_ptr destroys any unit from an earlier case before the new one is
        // used.
        unit_ = std::make_unique<SimulatedUnit>(unitOptions);
        // An ASSERT in a void helper only returns from the helper, so a caller keeps running after
        // a failure here.
        ASSERT_TRUE(unit_->started());
        // The saved settings point at the unit's own pseudo-terminal, and host_.saved keeps them
        // so a test can reopen the same port later.
        saved.port = unit_->path();
        host_.saved = saved;
        session_.openPort(saved);
        ASSERT_TRUE(session_.hasOpenPort()) << session_.port()->GetErrorText().toStdString();
    }

    // Opens the port at 9600 and connects; on failure the assertion prints every message the host
    // was told, joined with '|'.
    void startOnline(const QStringList& unitOptions = {})
    {
        start(unitOptions);
        session_.ConnectCommand();
        ASSERT_TRUE(session_.isOnline()) << host_.informed.join(u'|').toStdString();
    }

    // QTest::qWaitFor keeps processing events while it polls, so the page pump and the session's
    // own timers run; it returns false once timeoutMs passes, 10 s by default.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // The image the console holds, with something of its own in it.
    ConfigurationImage::Bytes markImage(uint16_t localId)
    {
        // Adds a pager to the console's image with the given local id and 1000 plus that id, so
        // markImage(42) adds pager(42, 1042), then refreshes the stored checksum to match the
        // edited contents. The returned copy lets a test compare the image after a transfer.
        SiteBuilder(host_.image).pager(localId, 1000 + localId);
        host_.image.setChecksum(host_.image.computeChecksum());
        return host_.image.bytes();
    }

    TestHost host_;
    // Declared after host_, so host_ is built before the session that takes it; unit_, declared
    // last, is destroyed first.
    UnitSession session_{host_};
    QTimer pump_;
    std::unique_ptr<SimulatedUnit> unit_;
};

} // namespace

TEST_F(UnitSessionTest, ConnectPaths)
{
    struct Case {
        const char* what;
        QStringList unit;
        uint32_t saved;
        bool online;
        int connectsHeard;
        int answeredAt; // the line speed of the answered connect, 0 for none
        // Lower bound on how long ConnectCommand blocks; each unanswered try adds its wait, so two
        // silent tries need at least 2000 ms.
        qint64 atLeastMs;
    };
    // Traced: a unit at 115200 with 9600 saved hears nothing at 9600, answers the second try at
    // 115200, and the first wait costs at least 1000 ms; with 115200 saved only one try is made; a
    // unit at 4800 hears neither try.
    const Case cases[] = {
        {"answer at the saved speed", {}, 9600, true, 1, 9600, 0},
        {"unit still at 115200 answers the second try",
         {QStringLiteral("--speed"), QStringLiteral("115200")},
         9600,
         true,
         1,
         115200,
         1000},
        {"saved speed 115200 tries once",
         {QStringLiteral("--speed"), QStringLiteral("115200"), QStringLiteral("--ignore-connect")},
         115200,
         false,
         1,
         0,
         1000},
        {"no answer at either speed",
         {QStringLiteral("--speed"), QStringLiteral("4800")},
         9600,
         false,
         0,
         0,
         2000},
    };
    // One fixture serves every case: start() replaces the unit, the messages are cleared, and the
    // disconnect at the end leaves the session offline for the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host_.informed.clear();
        start(c.unit, savedAt(c.saved));
        SerialPort& port = *session_.port();
        // Taken before connecting so a failed connect can be shown to leave the read timeout as it
        // found it.
        const int32_t readTimeout = port.GetReadTimeout();

        QElapsedTimer clock;
        clock.start();
        session_.ConnectCommand();
        const qint64 took = clock.elapsed();

        EXPECT_EQ(session_.isOnline(), c.online);
        EXPECT_GE(took, c.atLeastMs);
        const QList<QJsonObject> connects = unit_->events(QStringLiteral("connect"));
        EXPECT_EQ(connects.size(), c.connectsHeard);
        // Once online the port stays at 115200 whatever speed was saved, and the last connect the
        // unit heard shows the speed it was answered at.
        if (c.online) {
            EXPECT_TRUE(host_.informed.isEmpty());
            EXPECT_EQ(port.GetBaudRate(), 115200u);
            ASSERT_FALSE(connects.isEmpty());
            EXPECT_EQ(lineBaud(connects.last()), c.answeredAt);
        } else {
            EXPECT_EQ(host_.informed, QStringList{QStringLiteral("No response from unit.")});
            EXPECT_EQ(port.GetBaudRate(), c.saved);
            EXPECT_EQ(port.GetReadTimeout(), readTimeout);
        }
        session_.DisconnectCommand();
    }
}

// No unit is started, so the session has no port at all; the second connect, after opening a path
// that does not exist, adds one more message whose text is not checked.
TEST_F(UnitSessionTest, ConnectWithoutAnOpenPort)
{
    session_.ConnectCommand();
    EXPECT_EQ(host_.informed,
              QStringList{QStringLiteral("Communications port not open, check configuration.")});
    PortSettings nowhere;
    nowhere.port = QStringLiteral("/dev/ttyNoSuchUnit");
    session_.openPort(nowhere);
    session_.ConnectCommand();
    EXPECT_EQ(host_.informed.size(), 2);
    EXPECT_FALSE(session_.isOnline());
}

TEST_F(UnitSessionTest, DisconnectGoesOfflineWithOrWithoutAnAnswer)
{
    // Either way the session goes offline at 9600 with no message; only the wait differs, under
    // 900 ms when the unit answers and at least 1000 ms when it does not.
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "unanswered");
        startOnline(answered ? QStringList{} : QStringList{QStringLiteral("--ignore-disconnect")});
        QElapsedTimer clock;
        clock.start();
        session_.DisconnectCommand();
        EXPECT_FALSE(session_.isOnline());
        EXPECT_EQ(session_.port()->GetBaudRate(), 9600u);
        if (answered)
            EXPECT_LT(clock.elapsed(), 900);
        else
            EXPECT_GE(clock.elapsed(), 1000);
        // The unit may log the disconnect after the console has already returned, so the test
        // waits for it before reading its "answered" flag.
        ASSERT_TRUE(unit_->waitForEvents(QStringLiteral("disconnect"), 1));
        EXPECT_EQ(unit_->events(QStringLiteral("disconnect"))
                      .first()
                      .value(QStringLiteral("answered"))
                      .toBool(),
                  answered);
        EXPECT_TRUE(host_.informed.isEmpty());
    }
}

TEST_F(UnitSessionTest, PagesGoOutInOrderEachAfterThePreviousIsConfirmed)
{
    startOnline();
    // The texts cover plain ASCII, accented letters that become single Latin-1 bytes on the wire,
    // and a 150-character page.
    const QStringList texts{QStringLiteral("Table 4 ready"),
                            QStringLiteral("Señor Núñez, reception"), QString(150, u'x')};
    for (int i = 0; i < texts.size(); ++i)
        session_.QueuePage(UnitSession::pageRecord(static_cast<uint16_t>(12 + i), texts[i]), {});
    // All three are still queued here, since nothing is sent until the event loop runs the pump.
    EXPECT_EQ(session_.pageQueue().size(), 3);
    ASSERT_TRUE(
        waitUntil([&] { return session_.pageQueue().isEmpty() && !session_.isPageBusy(); }));

    const QList<QJsonObject> pages = unit_->events(QStringLiteral("page"));
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QByteArray wire =
            QByteArray::fromHex(pages[i].value(QStringLiteral("bytes")).toString().toLatin1());
        // Each page on the wire is the decimal local id, a 0x1E byte, the text in Latin-1, and a
        // closing 0x1E; page 0 is "12", 0x1E, "Table 4 ready", 0x1E.
        EXPECT_EQ(wire, QByteArray::number(12 + i) + '\x1e' + texts[i].toLatin1() + '\x1e');
        EXPECT_TRUE(pages[i].value(QStringLiteral("acknowledged")).toBool());
        EXPECT_EQ(lineBaud(pages[i]), 115200);
        if (i > 0) {
            // The unit's "t" stamps show the pause between pages: each starts at least 295 ms
            // after the one before it.
            const qint64 gap = pages[i].value(QStringLiteral("t")).toInteger() -
                               pages[i - 1].value(QStringLiteral("t")).toInteger();
            EXPECT_GE(gap, 295) << "page " << i;
        }
    }
    EXPECT_TRUE(session_.isOnline());
}

TEST_F(UnitSessionTest, AFailedPageDropsTheQueueAndGoesOffline)
{
    // The unit refuses every checksum, so the first page fails.
    startOnline({QStringLiteral("--nak-checksum"), QStringLiteral("always"),
                 QStringLiteral("--fault-type"), QStringLiteral("4")});
    for (int i = 0; i < 3; ++i)
        session_.QueuePage(UnitSession::pageRecord(7, QStringLiteral("page %1").arg(i)), {});
    ASSERT_TRUE(waitUntil([&] { return !session_.isOnline(); }));
    EXPECT_TRUE(session_.pageQueue().isEmpty());
    EXPECT_FALSE(session_.isPageBusy());
    EXPECT_EQ(host_.informed, QStringList{QStringLiteral("Error: Bad Checksum!")});
    // Waiting longer than the pump interval and the page gap shows the dropped pages never went
    // out: the unit saw only the first.
    QTest::qWait(400);
    EXPECT_EQ(unit_->events(QStringLiteral("page")).size(), 1);
    EXPECT_EQ(session_.port()->GetBaudRate(), 9600u);
}

// Before any port is open, queueing a page and starting a download are both refused with an alert.
TEST_F(UnitSessionTest, RefusalsOfferedToTheUser)
{
    session_.QueuePage(UnitSession::pageRecord(1, QStringLiteral("hello")), {});
    session_.DownloadCommand();
    EXPECT_EQ(
        host_.alerted,
        (QStringList{QStringLiteral("Message not sent.  Not Connected!"),
                     QStringLiteral("ERROR: You must specify a communications port first!")}));

    host_.alerted.clear();
    // With a port open but no connect, upload and status are refused alike.
    start({QStringLiteral("--silent-after"), QStringLiteral("0"), QStringLiteral("--fault-type"),
           QStringLiteral("4")});
    session_.UploadCommand();
    session_.StatusCommand();
    EXPECT_EQ(host_.alerted, QStringList(2, QStringLiteral("You must be Connected.")));

    // A page the unit never confirms keeps the port busy: transfers and status must wait.
    host_.alerted.clear();
    // The unit accepts the connect, but by the comment above it never confirms the page.
    session_.ConnectCommand();
    ASSERT_TRUE(session_.isOnline());
    session_.QueuePage(UnitSession::pageRecord(1, QStringLiteral("hello")), {});
    ASSERT_TRUE(waitUntil([&] { return session_.isPageBusy(); }));
    session_.DownloadCommand();
    session_.StatusCommand();
    session_.VoicePromptUpdateCommand();
    EXPECT_EQ(host_.alerted,
              QStringList(3, QStringLiteral("Please wait for all message to be sent.")));
    // No refused command reached the host: no save and no transfer were made.
    EXPECT_TRUE(host_.calls.isEmpty());

    // Going offline first: No keeps everything, Yes disconnects (stopping the stuck page).
    host_.confirmAnswer = false;
    // The confirmation is asked before any change; answering no leaves the session online, and
    // only a yes goes offline, clears the stuck page and opens the settings.
    session_.ConnectionSettingsCommand();
    EXPECT_EQ(host_.asked,
              QStringList{QStringLiteral("Communications will be placed offline, continue?")});
    EXPECT_TRUE(session_.isOnline());
    host_.confirmAnswer = true;
    session_.ConnectionSettingsCommand();
    EXPECT_FALSE(session_.isOnline());
    EXPECT_FALSE(session_.isPageBusy());
    EXPECT_EQ(host_.calls, QStringList{QStringLiteral("settings")});
}

TEST_F(UnitSessionTest, DownloadAndUploadRoundTripByteForByte)
{
    startOnline({QStringLiteral("--garbage")});
    const ConfigurationImage::Bytes sent = markImage(42);
    session_.DownloadCommand();
    EXPECT_TRUE(session_.isOnline()) << host_.informed.join(u'|').toStdString();
    // The host saves first and then moves the transfer, in that order.
    EXPECT_EQ(host_.calls, (QStringList{QStringLiteral("save"), QStringLiteral("transfer 2")}));
    const QList<QJsonObject> images = unit_->events(QStringLiteral("image"));
    ASSERT_EQ(images.size(), 1);
    // The unit received the whole image, ConfigurationImage::Size bytes, exactly as the console
    // held it after markImage(42).
    EXPECT_EQ(QByteArray::fromHex(images[0].value(QStringLiteral("bytes")).toString().toLatin1()),
              QByteArray(reinterpret_cast<const char*>(sent.data()), ConfigurationImage::Size));

    // A page queued while the image moves waits until the transfer is over.
    markImage(43);
    host_.calls.clear();
    // duringTransfer runs inside the upload, so this page is queued while the block transfer is
    // still going.
    host_.duringTransfer = [this] {
        session_.QueuePage(UnitSession::pageRecord(9, QStringLiteral("after")), {});
    };
    session_.UploadCommand();
    host_.duringTransfer = nullptr;
    ASSERT_TRUE(waitUntil([&] { return session_.pageQueue().isEmpty() && !session_.isPageBusy(); }))
        << session_.pageQueue().size() << " queued, busy " << session_.isPageBusy() << ", online "
        << session_.isOnline() << ", unit saw " << unit_->events().size() << " events";
    const QList<QJsonObject> all = unit_->events();
    // Position of the first event with that name in the unit's log, or all.size() when there is
    // none.
    const auto indexOf = [&](const QString& name) {
        return std::find_if(all.begin(), all.end(),
                            [&](const QJsonObject& e) {
                                return e.value(QStringLiteral("event")).toString() == name;
                            }) -
               all.begin();
    };
    EXPECT_LT(indexOf(QStringLiteral("upload")), indexOf(QStringLiteral("page")));
    EXPECT_TRUE(session_.isOnline());
    EXPECT_EQ(host_.calls,
              (QStringList{QStringLiteral("transfer 3"), QStringLiteral("imageReplaced")}));
    // The console's image is again the one it downloaded, so the upload replaced the 43 edit.
    EXPECT_EQ(host_.image.bytes(), sent);

    session_.StatusCommand();
    // The unit counts the one page that followed the upload.
    EXPECT_TRUE(host_.statusText.contains("Pages received: 1"));
    EXPECT_TRUE(host_.informed.isEmpty());
}

TEST_F(UnitSessionTest, FailedOrAbortedTransfersGoOfflineAndKeepTheImage)
{
    struct Case {
        const char* what;
        bool download;
        QStringList unit;
        // message and abortMs go together: a case with a message sets abortMs to -1, and a case
        // without one has the user abort after abortMs.
        QString message; // empty: the user aborts after abortMs
        int abortMs;
        // The unit event that shows the unit has read the console's last byte for that case.
        const char* unitSaw;
    };
    const Case cases[] = {
        {"length refused",
         true,
         {QStringLiteral("--refuse-length"), QStringLiteral("f9")},
         QStringLiteral("Invalid data length received for sent data"),
         -1,
         "length-refused"},
        {"out of memory",
         true,
         {QStringLiteral("--refuse-length"), QStringLiteral("f8")},
         QStringLiteral("Out of memory received for sent data"),
         -1,
         "length-refused"},
        {"download NAKed",
         true,
         {QStringLiteral("--nak-checksum"), QStringLiteral("once")},
         QStringLiteral("Error: Bad Checksum!"),
         -1,
         "image"},
        {"upload of the wrong length",
         false,
         {QStringLiteral("--upload-length"), QStringLiteral("7737")},
         QStringLiteral("Invalid length for received data"),
         -1,
         "upload"},
        {"upload with a bad checksum",
         false,
         {QStringLiteral("--corrupt-checksum")},
         QStringLiteral("Error: Bad Checksum!"),
         -1,
         "upload"},
        {"upload falls silent",
         false,
         {QStringLiteral("--silent-after"), QStringLiteral("100")},
         {},
         500,
         "silent"},
        {"download falls silent",
         true,
         {QStringLiteral("--silent-after"), QStringLiteral("130")},
         {},
         500,
         "silent"},
        {"line hung up mid-download",
         true,
         {QStringLiteral("--hangup-after"), QStringLiteral("1000")},
         QStringLiteral("The connection to the unit was lost."),
         -1,
         "hangup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host_.informed.clear();
        // Armed again for each case, so only the two silent cases abort.
        host_.abortTransferAfterMs = c.abortMs;
        // The user reads a message until the unit has read the console's last byte. Going
        // offline changes the line's speed at once, and the unit judges a byte by the speed
        // the line has when it reads it; the console lets its bytes go out first, but a
        // pseudo-terminal has nothing to drain, so on it only the unit's reading tells.
        host_.whileMessageShows = [&] {
            static_cast<void>(unit_->waitForEvents(QString::fromLatin1(c.unitSaw), 1));
        };
        // Started after the hook is set, so it is already in place for this case.
        startOnline(c.unit);
        // Kept to show a failed or aborted transfer leaves the console's image untouched.
        const ConfigurationImage::Bytes before = markImage(77);

        c.download ? session_.DownloadCommand() : session_.UploadCommand();

        EXPECT_FALSE(session_.isOnline());
        // Aborted cases tell the user nothing; every other case tells exactly its own message.
        EXPECT_EQ(host_.informed, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(host_.image.bytes(), before);
        EXPECT_TRUE(session_.pageQueue().isEmpty());
        EXPECT_TRUE(unit_->waitForEvents(QString::fromLatin1(c.unitSaw), 1));
    }
    // The hook captures the loop's case by reference, which ends with the loop, so it is cleared
    // before the test returns.
    host_.whileMessageShows = {};
}

TEST_F(UnitSessionTest, AUnitThatGoesQuietOrALineThatBreaksEndsTheExchangeAndGoesOffline)
{
    // A short answer timeout keeps the silent-unit cases quick.
    constexpr int TimeoutMs = 500;
    enum Exchange { Page, Download, Upload, Status };
    const QString noResponse = QStringLiteral("No response from unit.");
    const QString lost = QStringLiteral("The connection to the unit was lost.");
    struct Case {
        const char* what;
        QStringList unit;
        int killAfterMs; // -1: the unit stays
        QString message;
    };
    const Case faults[] = {
        {"silent after 5 data bytes",
         {QStringLiteral("--silent-after"), QStringLiteral("5")},
         -1,
         noResponse},
        {"hangs up after 5 data bytes",
         {QStringLiteral("--hangup-after"), QStringLiteral("5")},
         -1,
         lost},
        {"killed 0.3 s in", {QStringLiteral("--wire-time")}, 300, lost},
    };
    for (const Case& fault : faults) {
        for (const Exchange exchange : {Page, Download, Upload, Status}) {
            // Only a download lasts long enough at 115200 baud to be killed 0.3 s into it.
            if (fault.killAfterMs >= 0 && exchange != Download)
                continue;
            SCOPED_TRACE(testing::Message() << fault.what << ", exchange " << exchange);
            host_.informed.clear();
            // Set before connecting in every pass, so each exchange waits at most 500 ms for an
            // answer.
            session_.setAnswerTimeout(TimeoutMs);
            startOnline(fault.unit);
            const ConfigurationImage::Bytes before = markImage(31);
            if (fault.killAfterMs >= 0)
                QTimer::singleShot(fault.killAfterMs, [this] { unit_->kill(); });

            QElapsedTimer clock;
            clock.start();
            switch (exchange) {
            // The second page checks that a failure on the first drops the rest of the queue
            // unsent.
            case Page:
                session_.QueuePage(
                    UnitSession::pageRecord(5, QStringLiteral("Table 4 is ready, please")), {});
                session_.QueuePage(UnitSession::pageRecord(6, QStringLiteral("never sent")), {});
                EXPECT_TRUE(waitUntil([&] { return !session_.isOnline(); }));
                break;
            case Download:
                session_.DownloadCommand();
                break;
            case Upload:
                session_.UploadCommand();
                break;
            case Status:
                session_.StatusCommand();
                break;
            }
            const qint64 took = clock.elapsed();

            EXPECT_EQ(host_.informed, QStringList{fault.message});
            EXPECT_FALSE(session_.isOnline());
            EXPECT_FALSE(session_.isPageBusy());
            EXPECT_TRUE(session_.pageQueue().isEmpty());
            EXPECT_EQ(host_.image.bytes(), before);
            // The bound is the kill time, if any, plus the answer timeout plus 1500 ms of slack:
            // under 2000 ms for a silent unit and under 2300 ms for the killed one.
            EXPECT_LT(took, (fault.killAfterMs >= 0 ? fault.killAfterMs : 0) + TimeoutMs + 1500);
            // Only a silent unit makes the console wait out the full timeout; a hang-up or a kill
            // must end the exchange without waiting for it.
            if (fault.message == noResponse) {
                EXPECT_GE(took, TimeoutMs);
            }
        }
    }
}

TEST_F(UnitSessionTest, ALineThatBreaksWhileConnectingEndsTheWaitAtOnce)
{
    // The unit ignores the connect, so without the broken line the console would sit out its whole
    // wait.
    start({QStringLiteral("--ignore-connect")});
    // The connect holds this thread for its whole wait.
    std::thread killer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        unit_->kill();
    });
    QElapsedTimer clock;
    clock.start();
    session_.ConnectCommand();
    killer.join();
    // Under 900 ms means the kill at 300 ms ended the wait, well before the at least 1000 ms an
    // unanswered try takes.
    EXPECT_LT(clock.elapsed(), 900);
    EXPECT_FALSE(session_.isOnline());
    EXPECT_EQ(host_.informed, QStringList{QStringLiteral("The connection to the unit was lost.")});
    // The port is left at the saved 9600.
    EXPECT_EQ(session_.port()->GetBaudRate(), 9600u);
}

TEST_F(UnitSessionTest, AfterTheLineBrokeConnectOpensThePortAgain)
{
    // The unit is switched off in the middle of a page and on again (or an adapter is pulled
    // and plugged back in): the old descriptor will never carry a byte again.
    QTemporaryDir linkFolder;
    // A link in a temporary folder gives a fixed port name that a second unit can take over.
    const QString link = linkFolder.filePath(QStringLiteral("unit"));
    unit_ = std::make_unique<SimulatedUnit>(
        QStringList{QStringLiteral("--hangup-after"), QStringLiteral("2"),
                    QStringLiteral("--fault-type"), QStringLiteral("4")},
        link);
    ASSERT_TRUE(unit_->started());
    PortSettings saved = savedAt(9600);
    saved.port = link;
    host_.saved = saved;
    session_.openPort(saved);
    // Shortened so a hang-up that went unseen would still end the wait quickly.
    session_.setAnswerTimeout(500);
    session_.ConnectCommand();
    ASSERT_TRUE(session_.isOnline());
    session_.QueuePage(UnitSession::pageRecord(5, QStringLiteral("lost with the line")), {});
    ASSERT_TRUE(waitUntil([&] { return !session_.isOnline(); }));
    EXPECT_EQ(host_.informed, QStringList{QStringLiteral("The connection to the unit was lost.")});

    // The old unit goes first, so its link is gone before the new one makes its own at the same
    // name.
    unit_.reset();
    unit_ = std::make_unique<SimulatedUnit>(QStringList{}, link);
    ASSERT_TRUE(unit_->started());
    host_.informed.clear();
    // The same command that failed on the broken descriptor now reaches the new unit, and no
    // message follows.
    session_.ConnectCommand();
    ASSERT_TRUE(session_.isOnline()) << host_.informed.join(u'|').toStdString();
    session_.QueuePage(UnitSession::pageRecord(5, QStringLiteral("after the unit came back")), {});
    EXPECT_TRUE(unit_->waitForEvents(QStringLiteral("page"), 1));
    EXPECT_TRUE(host_.informed.isEmpty()) << host_.informed.join(u'|').toStdString();
}

// A USB adapter pulled in the middle of each errand on the line, or the unit's line closed
// under the console while it stands idle, and then back: the errand ends at once with the loss
// said, and the console connects again by itself once the port's name is back, with no message.
TEST_F(UnitSessionTest, APulledAdapterEndsTheErrandAtOnceAndIsConnectedAgainWhenItIsBack)
{
    // An errand that waited out the answer time instead of seeing the broken line would show.
    constexpr int TimeoutMs = 20000;
    enum Errand { Page, Download, Upload, Status, Idle };
    QTemporaryDir linkFolder;
    const QString link = linkFolder.filePath(QStringLiteral("unit"));
    for (const Errand errand : {Page, Download, Upload, Status, Idle}) {
        SCOPED_TRACE(testing::Message() << "errand " << errand);
        // Pulled: the unit hangs up in its first block, removes its link and makes a new line
        // there a moment later. Idle: the unit is gone at once and another takes its link.
        const QStringList pulled{QStringLiteral("--hangup-after"), QStringLiteral("5"),
                                 QStringLiteral("--replug-after"), QStringLiteral("500")};
        unit_.reset();
        // Every errand except Idle gets a unit that hangs up in its first block and brings the
        // link back 500 ms later.
        unit_ = std::make_unique<SimulatedUnit>(errand == Idle ? QStringList{} : pulled, link);
        ASSERT_TRUE(unit_->started());
        PortSettings saved = savedAt(9600);
        saved.port = link;
        host_.saved = saved;
        host_.informed.clear();
        session_.openPort(saved);
        // A 20 s answer time makes any wait for an answer stand out against the TimeoutMs / 4
        // bound below.
        session_.setAnswerTimeout(TimeoutMs);
        session_.ConnectCommand();
        ASSERT_TRUE(session_.isOnline());
        // Watches the session for a lost line; it is destroyed, and stops watching, at the end of
        // each pass.
        UnitReconnector reconnector(session_);
        // Only the port's name coming back can bring the unit back within the test's wait.
        reconnector.setRetryInterval(600000);
        QSignalSpy waiting(&reconnector, &UnitReconnector::waitingForPort);
        QSignalSpy reconnected(&reconnector, &UnitReconnector::reconnected);

        QElapsedTimer clock;
        clock.start();
        switch (errand) {
        case Page:
            session_.QueuePage(UnitSession::pageRecord(5, QStringLiteral("lost on the way")), {});
            EXPECT_TRUE(waitUntil([&] { return !session_.isOnline(); }, TimeoutMs));
            break;
        case Download:
            session_.DownloadCommand();
            break;
        case Upload:
            session_.UploadCommand();
            break;
        case Status:
            session_.StatusCommand();
            break;
        case Idle:
            unit_->kill();
            EXPECT_TRUE(waitUntil([&] { return !session_.isOnline(); }, TimeoutMs));
            break;
        }
        // The errand must end within 5000 ms, a quarter of the answer time, so the loss was seen
        // rather than waited out.
        EXPECT_LT(clock.elapsed(), TimeoutMs / 4);
        EXPECT_FALSE(session_.isOnline());
        EXPECT_EQ(host_.informed,
                  errand == Idle
                      ? QStringList{}
                      : QStringList{QStringLiteral("The connection to the unit was lost.")});
        // The reconnector reports once that it is waiting, naming the port the session had open.
        ASSERT_EQ(waiting.size(), 1);
        EXPECT_EQ(waiting[0][0].toString(), session_.port()->GetName());
        // For Idle the new unit is made only after the wait has begun, so its link appearing is
        // what brings the console back.
        if (errand == Idle) {
            unit_.reset();
            unit_ = std::make_unique<SimulatedUnit>(QStringList{}, link);
            ASSERT_TRUE(unit_->started());
        }

        // Spins the event loop until the reconnector reports success, or fails after 10 s.
        ASSERT_TRUE(reconnected.wait(10000));
        EXPECT_TRUE(session_.isOnline());
        EXPECT_FALSE(reconnector.isWaiting());
        // Connecting again adds no message of its own.
        EXPECT_EQ(host_.informed.size(), errand == Idle ? 0 : 1);
        // A shorter answer time for the check page; the next pass sets 20 s again before
        // connecting.
        session_.setAnswerTimeout(2000);
        session_.QueuePage(UnitSession::pageRecord(5, QStringLiteral("after the replug")), {});
        EXPECT_TRUE(unit_->waitForEvents(QStringLiteral("page"), 1));
        session_.DisconnectCommand();
    }
}

// A line found broken while the user disconnects is no loss to recover from.
TEST_F(UnitSessionTest, TheUsersOwnDisconnectIsNoLossToRecoverFrom)
{
    startOnline();
    UnitReconnector reconnector(session_);
    QSignalSpy waiting(&reconnector, &UnitReconnector::waitingForPort);
    // The unit is gone, but the console has not yet had a chance to notice.
    unit_->kill();
    // The line is broken, but the user disconnects before the console has noticed.
    session_.DisconnectCommand();
    EXPECT_FALSE(session_.isOnline());
    // Waits past the session's idle line check, so a check would have run and found the broken
    // line if anything were still watching.
    QTest::qWait(UnitSession::IdleLineCheckMs + 300);
    EXPECT_TRUE(waiting.isEmpty());
    EXPECT_FALSE(reconnector.isWaiting());
}

TEST_F(UnitSessionTest, RandomFaultsComeBackTheSameForTheSameSeed)
{
    // Every page gets a fault; after each failure the console opens the line again (a hang-up
    // gives the unit a new one) and reconnects.
    session_.setAnswerTimeout(200);
    session_.setPagePause(0);
    // Runs one seeded unit through six pages and returns its fault log as "kind after" strings.
    const auto faultsMade = [this](const QString& seed) {
        start({QStringLiteral("--fault-rate"), QStringLiteral("1"), QStringLiteral("--seed"), seed,
               QStringLiteral("--fault-type"), QStringLiteral("4"), QStringLiteral("--speed"),
               QStringLiteral("115200")},
              savedAt(115200));
        // Each pass needs the session online first, because the previous page's fault may have
        // left it offline or with its port closed.
        for (int page = 0; page < 6; ++page) {
            // The condition reopens the port and connects as a side effect; qWaitFor calls it
            // again and again until the session is online.
            EXPECT_TRUE(waitUntil([&] {
                if (!session_.hasOpenPort())
                    session_.openPort(host_.saved);
                if (session_.hasOpenPort() && !session_.isOnline())
                    session_.ConnectCommand();
                return session_.isOnline();
            }));
            session_.QueuePage(UnitSession::pageRecord(1, QStringLiteral("page %1").arg(page)), {});
            // Ends either when the page went through or when its fault took the session offline.
            EXPECT_TRUE(waitUntil([&] {
                return !session_.isOnline() ||
                       (session_.pageQueue().isEmpty() && !session_.isPageBusy());
            }));
            // After a failure the port is reopened, since a hang-up leaves the unit on a new line.
            if (!session_.isOnline())
                session_.openPort(host_.saved);
        }
        QStringList made;
        for (const QJsonObject& fault : unit_->events(QStringLiteral("fault")))
            made << fault.value(QStringLiteral("kind")).toString() + u' ' +
                        QString::number(fault.value(QStringLiteral("after")).toInt());
        return made;
    };
    const QStringList first = faultsMade(QStringLiteral("11"));
    // With a fault rate of 1 each of the six pages yields one fault.
    EXPECT_EQ(first.size(), 6);
    // The same seed must give the same faults at the same points, and another seed a different
    // list.
    EXPECT_EQ(faultsMade(QStringLiteral("11")), first);
    EXPECT_NE(faultsMade(QStringLiteral("12")), first);
}
