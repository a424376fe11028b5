#include "GatewaySettingsWindow.h"
#include "../support/FileBytes.h"
#include "Credentials.h"
#include "Database.h"
#include "FileDialog.h"
#include "GatewayCredentialDialog.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "ModalRunner.h"
#include "SettingsStore.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class GatewaySettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { QSettings().clear(); }

    static std::unique_ptr<GatewaySettingsWindow> open()
    {
        auto window = std::make_unique<GatewaySettingsWindow>(GatewaySettings::load());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    static void retype(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        field->del();
        QTest::keyClicks(field, text);
    }
    // Add... with these entries; what the dialog said, and whether its OK closed it.
    struct Added {
        QStringList said;
        bool closed = false;
    };
    static Added addLogin(GatewaySettingsWindow& window, const QString& name,
                          const QString& password, const QString& repeat)
    {
        Added added;
        ModalRunner::setDriver([&](QDialog& dialog) {
            auto& entry = dynamic_cast<GatewayCredentialDialog&>(dialog);
            QTest::keyClicks(entry.nameEdit(), name);
            QTest::keyClicks(entry.passwordEdit(), password);
            QTest::keyClicks(entry.repeatEdit(), repeat);
            const qsizetype before = MessageBox::shown().size();
            entry.accept();
            for (qsizetype i = before; i < MessageBox::shown().size(); ++i)
                added.said << MessageBox::shown()[i].text;
            added.closed = !entry.isVisible();
        });
        window.addLogin();
        ModalRunner::setDriver([](QDialog&) {});
        return added;
    }
    // Create... for name: the token the window showed, and whether that field was read-only
    // and selected for copying.
    struct Created {
        QString token;
        bool readyToCopy = false;
    };
    static Created createToken(GatewaySettingsWindow& window, const QString& name)
    {
        Created created;
        ModalRunner::setDriver([&](QDialog& dialog) {
            if (auto* entry = dynamic_cast<GatewayCredentialDialog*>(&dialog)) {
                EXPECT_FALSE(entry->passwordEdit()->isVisible());
                QTest::keyClicks(entry->nameEdit(), name);
                entry->accept();
                return;
            }
            const auto* field = dialog.findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            created.token = field->text();
            created.readyToCopy = field->isReadOnly() && field->selectedText() == field->text();
        });
        window.createToken();
        ModalRunner::setDriver([](QDialog&) {});
        return created;
    }
    static QByteArray settingsFile() { return filebytes::readAll(QSettings().fileName()); }
};

} // namespace

TEST_F(GatewaySettingsWindowTest, OnlyMaintenanceOpensItAndOkHandsTheSavedSettingsToTheWindow)
{
    Database database;
    MainWindow main(database);
    QSignalSpy changed(&main, &MainWindow::gatewaySettingsChanged);
    int opened = 0;
    bool accept = false;
    ModalRunner::setDriver([&](QDialog& dialog) {
        auto* window = dynamic_cast<GatewaySettingsWindow*>(&dialog);
        ASSERT_NE(window, nullptr);
        ++opened;
        window->snppOnBox()->setChecked(true);
        retype(window->snppAddressEdit(), QStringLiteral("127.0.0.1:2444"));
        window->connectAtStartBox()->setChecked(true);
        if (accept)
            window->accept();
    });
    auto fileMenuHasIt = [&] {
        for (QAction* item : main.menuBar()->actions()[0]->menu()->actions())
            if (item->data().toInt() == GatewaySettingsCommand)
                return item->text() == QStringLiteral("Ga&teway Settings...");
        return false;
    };
    for (const char* password : {static_cast<const char*>(nullptr), ""}) {
        if (password)
            main.login(QString::fromLatin1(password));
        EXPECT_FALSE(fileMenuHasIt());
        main.runCommand(GatewaySettingsCommand);
        EXPECT_EQ(opened, 0);
    }
    main.login(QStringLiteral("482915"));
    EXPECT_TRUE(fileMenuHasIt());

    // Cancel: nothing saved, nothing to apply.
    main.runCommand(GatewaySettingsCommand);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_FALSE(SettingsStore::contains(SettingsStore::GatewaySnppOn));

    accept = true;
    main.runCommand(GatewaySettingsCommand);
    EXPECT_EQ(opened, 2);
    ASSERT_EQ(changed.size(), 1);
    const auto handed = changed[0][0].value<GatewaySettings>();
    EXPECT_TRUE(handed.snppOn);
    EXPECT_EQ(handed.snpp.text(), QStringLiteral("127.0.0.1:2444"));
    EXPECT_TRUE(handed.connectAtStart);
    const GatewaySettings stored = GatewaySettings::load();
    EXPECT_TRUE(stored.snppOn);
    EXPECT_EQ(stored.snpp.text(), QStringLiteral("127.0.0.1:2444"));
    EXPECT_TRUE(stored.connectAtStart);
}

TEST_F(GatewaySettingsWindowTest, WhatOkSavedReadsBackAndShowsNextTime)
{
    QTemporaryDir dir;
    const QString certificate = dir.filePath(QStringLiteral("site.crt"));
    const QString key = dir.filePath(QStringLiteral("site.key"));
    filebytes::writeAll(certificate, "-----BEGIN CERTIFICATE-----\n");
    filebytes::writeAll(key, "-----BEGIN PRIVATE KEY-----\n");
    {
        auto window = open();
        // The defaults: both off, on loopback, SNPP on its unprivileged port.
        EXPECT_FALSE(window->snppOnBox()->isChecked());
        EXPECT_EQ(window->snppAddressEdit()->text(), QStringLiteral("127.0.0.1:4444"));
        EXPECT_FALSE(window->httpOnBox()->isChecked());
        EXPECT_EQ(window->httpAddressEdit()->text(), QStringLiteral("127.0.0.1:4480"));
        EXPECT_FALSE(window->connectAtStartBox()->isChecked());

        window->snppOnBox()->setChecked(true);
        retype(window->snppAddressEdit(), QStringLiteral("*:4444"));
        window->httpOnBox()->setChecked(true);
        retype(window->httpAddressEdit(), QStringLiteral("[::1]:8080"));
        FileDialog::setNextFileName(certificate);
        window->chooseCertificate();
        // A typed path is kept as the file it names from here.
        const QString here = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        retype(window->keyEdit(), QStringLiteral("site.key"));
        window->accept();
        ASSERT_TRUE(QDir::setCurrent(here));
        ASSERT_EQ(GatewaySettings::load().keyFile, key);
        FileDialog::setNextFileName(key);
        window->chooseKey();
        ASSERT_EQ(FileDialog::requests().size(), 2);
        EXPECT_EQ(FileDialog::requests()[0].mode, FileDialog::Mode::OpenExisting);
        EXPECT_EQ(window->certificateEdit()->text(), certificate);
        window->connectAtStartBox()->setChecked(true);
        EXPECT_TRUE(
            addLogin(*window, QStringLiteral("desk"), QStringLiteral("pw1"), QStringLiteral("pw1"))
                .closed);
        EXPECT_FALSE(createToken(*window, QStringLiteral("till")).token.isEmpty());
        window->accept();
        EXPECT_EQ(window->result(), QDialog::Accepted);
        EXPECT_TRUE(MessageBox::shown().isEmpty());
    }
    const GatewaySettings stored = GatewaySettings::load();
    EXPECT_TRUE(stored.snppOn);
    EXPECT_EQ(stored.snpp.text(), QStringLiteral("*:4444"));
    EXPECT_TRUE(stored.httpOn);
    EXPECT_EQ(stored.http.text(), QStringLiteral("[::1]:8080"));
    EXPECT_EQ(stored.certificateFile, certificate);
    EXPECT_EQ(stored.keyFile, key);
    EXPECT_TRUE(stored.connectAtStart);

    auto again = open();
    EXPECT_TRUE(again->snppOnBox()->isChecked());
    EXPECT_EQ(again->snppAddressEdit()->text(), QStringLiteral("*:4444"));
    EXPECT_EQ(again->httpAddressEdit()->text(), QStringLiteral("[::1]:8080"));
    EXPECT_EQ(again->keyEdit()->text(), key);
    EXPECT_TRUE(again->connectAtStartBox()->isChecked());
    ASSERT_EQ(again->loginList()->count(), 1);
    EXPECT_EQ(again->loginList()->item(0)->text(), QStringLiteral("desk"));
    ASSERT_EQ(again->tokenList()->count(), 1);
    EXPECT_EQ(again->tokenList()->item(0)->text(), QStringLiteral("till"));
}

TEST_F(GatewaySettingsWindowTest, OkRefusesWhatCannotBeListenedOnOrRead)
{
    QTemporaryDir dir;
    const QString certificate = dir.filePath(QStringLiteral("site.crt"));
    filebytes::writeAll(certificate, "-----BEGIN CERTIFICATE-----\n");
    struct Case {
        const char* what;
        QString snpp;
        QString http;
        QString certificate;
        QString key;
        QString said; // the start of the message box
        QLineEdit* (GatewaySettingsWindow::*field)() const;
    };
    const QString good = QStringLiteral("127.0.0.1:4444");
    const QString goodHttp = QStringLiteral("127.0.0.1:4480");
    const QString badSnpp = QStringLiteral("The SNPP address \"");
    const QString badHttp = QStringLiteral("The HTTP address \"");
    const Case cases[] = {
        {"empty", {}, goodHttp, {}, {}, badSnpp, &GatewaySettingsWindow::snppAddressEdit},
        {"port 0",
         QStringLiteral("localhost:0"),
         goodHttp,
         {},
         {},
         badSnpp,
         &GatewaySettingsWindow::snppAddressEdit},
        {"port too high",
         QStringLiteral("127.0.0.1:65536"),
         goodHttp,
         {},
         {},
         badSnpp,
         &GatewaySettingsWindow::snppAddressEdit},
        {"IPv6 without brackets",
         QStringLiteral("::1:4444"),
         goodHttp,
         {},
         {},
         badSnpp,
         &GatewaySettingsWindow::snppAddressEdit},
        {"a host name",
         QStringLiteral("till.example:4444"),
         goodHttp,
         {},
         {},
         badSnpp,
         &GatewaySettingsWindow::snppAddressEdit},
        {"no port",
         good,
         QStringLiteral("10.0.0.5"),
         {},
         {},
         badHttp,
         &GatewaySettingsWindow::httpAddressEdit},
        {"letters in the port",
         good,
         QStringLiteral("10.0.0.5:80a"),
         {},
         {},
         badHttp,
         &GatewaySettingsWindow::httpAddressEdit},
        {"one port for both",
         QStringLiteral("*:5000"),
         QStringLiteral("127.0.0.1:5000"),
         {},
         {},
         QStringLiteral("SNPP and HTTP cannot both listen on port 5000."),
         &GatewaySettingsWindow::httpAddressEdit},
        {"a certificate without its key",
         good,
         goodHttp,
         certificate,
         {},
         QStringLiteral("HTTPS needs both"),
         &GatewaySettingsWindow::keyEdit},
        {"a key that is not there", good, goodHttp, certificate,
         dir.filePath(QStringLiteral("no.key")),
         dir.filePath(QStringLiteral("no.key")) + QStringLiteral(" cannot be read."),
         &GatewaySettingsWindow::keyEdit},
        {"a folder for a certificate", good, goodHttp, dir.path(), certificate,
         dir.path() + QStringLiteral(" cannot be read."), &GatewaySettingsWindow::certificateEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBox::resetScript();
        auto window = open();
        QApplication::setActiveWindow(window.get());
        window->snppOnBox()->setChecked(true);
        window->httpOnBox()->setChecked(true);
        retype(window->snppAddressEdit(), c.snpp);
        retype(window->httpAddressEdit(), c.http);
        window->certificateEdit()->setText(c.certificate);
        window->keyEdit()->setText(c.key);
        window->accept();
        ASSERT_EQ(MessageBox::shown().size(), 1);
        EXPECT_TRUE(MessageBox::shown()[0].text.startsWith(c.said))
            << MessageBox::shown()[0].text.toStdString();
        EXPECT_EQ(MessageBox::shown()[0].icon, MessageBox::Icon::Warning);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), (window.get()->*c.field)());
        EXPECT_FALSE(SettingsStore::contains(SettingsStore::GatewaySnppOn));
    }
}

TEST_F(GatewaySettingsWindowTest, ALoginIsKeptOnlyAsASlowHashAndCancelDropsIt)
{
    auto window = open();
    struct Case {
        const char* name;
        const char* password;
        const char* repeat;
        const char* said; // empty: added
    };
    const Case cases[] = {
        {"front desk", "pw", "pw", "A name is 1 to 32 letters, digits, '.', '_', '-' or '@'."},
        {"", "pw", "pw", "A name is 1 to 32 letters, digits, '.', '_', '-' or '@'."},
        {"desk", "", "", "Please enter a password."},
        {"desk", "Correct horse", "Correct hose",
         "The two passwords differ. Please type the same one twice."},
        {"desk", "Correct horse 7", "Correct horse 7", ""},
        {"desk", "other", "other", "There is a login named desk already."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox::resetScript();
        const Added added = addLogin(*window, QString::fromUtf8(c.name),
                                     QString::fromUtf8(c.password), QString::fromUtf8(c.repeat));
        const QString said = QString::fromUtf8(c.said);
        EXPECT_EQ(added.said, said.isEmpty() ? QStringList() : QStringList{said});
        EXPECT_EQ(added.closed, said.isEmpty());
    }
    ASSERT_EQ(window->loginList()->count(), 1);
    EXPECT_EQ(window->loginList()->item(0)->text(), QStringLiteral("desk"));

    // Cancel: the new login goes with the window.
    window->reject();
    EXPECT_TRUE(GatewaySettings::load().logins.isEmpty());

    window = open();
    ASSERT_TRUE(addLogin(*window, QStringLiteral("desk"), QStringLiteral("Correct horse 7"),
                         QStringLiteral("Correct horse 7"))
                    .closed);
    ASSERT_TRUE(addLogin(*window, QStringLiteral("kitchen"), QStringLiteral("K1tchen"),
                         QStringLiteral("K1tchen"))
                    .closed);
    window->accept();
    const QList<Credential> logins = GatewaySettings::load().logins;
    ASSERT_EQ(logins.size(), 2);
    EXPECT_EQ(logins[0].iterations, Credentials::Iterations);
    EXPECT_TRUE(Credentials::verifyLogin(logins, QStringLiteral("desk"), "Correct horse 7"));
    EXPECT_FALSE(Credentials::verifyLogin(logins, QStringLiteral("desk"), "K1tchen"));
    EXPECT_TRUE(Credentials::verifyLogin(logins, QStringLiteral("kitchen"), "K1tchen"));
    const QByteArray file = settingsFile();
    EXPECT_TRUE(file.contains("desk"));
    EXPECT_FALSE(file.contains("Correct horse"));
    EXPECT_FALSE(file.contains("Correct%20horse"));
    EXPECT_FALSE(file.contains("K1tchen"));

    // Remove takes the selected one; the other still logs in.
    window = open();
    window->loginList()->setCurrentRow(0);
    window->removeLogin();
    window->accept();
    const QList<Credential> left = GatewaySettings::load().logins;
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].name, QStringLiteral("kitchen"));
}

TEST_F(GatewaySettingsWindowTest, ANewTokenIsShownOnceToCopyAndKeptOnlyAsItsHash)
{
    auto window = open();
    const Created first = createToken(*window, QStringLiteral("till"));
    EXPECT_TRUE(first.readyToCopy);
    EXPECT_GE(first.token.size(), 43);
    // The name is taken: nothing new is made or shown.
    MessageBox::resetScript();
    EXPECT_TRUE(createToken(*window, QStringLiteral("till")).token.isEmpty());
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].text, QStringLiteral("There is a token named till already."));
    const Created second = createToken(*window, QStringLiteral("kds"));
    EXPECT_NE(second.token, first.token);
    window->accept();

    const QList<Credential> tokens = GatewaySettings::load().tokens;
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_TRUE(Credentials::verifyToken(tokens, first.token.toLatin1()));
    EXPECT_TRUE(Credentials::verifyToken(tokens, second.token.toLatin1()));
    const QByteArray file = settingsFile();
    EXPECT_FALSE(file.contains(first.token.toLatin1()));
    EXPECT_FALSE(file.contains(second.token.toLatin1()));

    window = open();
    ASSERT_EQ(window->tokenList()->count(), 2);
    window->tokenList()->setCurrentRow(0);
    window->removeToken();
    window->accept();
    const QList<Credential> left = GatewaySettings::load().tokens;
    EXPECT_FALSE(Credentials::verifyToken(left, first.token.toLatin1()));
    EXPECT_TRUE(Credentials::verifyToken(left, second.token.toLatin1()));
}

TEST_F(GatewaySettingsWindowTest, AWarningWhileOtherMachinesWouldAllBeRefused)
{
    struct Case {
        const char* what;
        bool snppOn;
        const char* snpp;
        bool httpOn;
        const char* http;
        bool login;
        bool token;
        QStringList warned;
    };
    const QString snppWarning =
        QStringLiteral("SNPP refuses every page from another machine until a login is added.");
    const QString httpWarning =
        QStringLiteral("HTTP refuses every page from another machine until a token is created.");
    const Case cases[] = {
        {"loopback", true, "127.0.0.1:4444", true, "[::1]:4480", false, false, {}},
        {"every address, no login", true, "*:4444", false, "*:4480", false, false, {snppWarning}},
        {"a LAN address, no token",
         false,
         "10.0.0.2:4444",
         true,
         "10.0.0.2:4480",
         false,
         false,
         {httpWarning}},
        {"both open",
         true,
         "10.0.0.2:4444",
         true,
         "*:4480",
         false,
         false,
         {snppWarning, httpWarning}},
        {"each has its way in", true, "10.0.0.2:4444", true, "*:4480", true, true, {}},
        {"off", false, "*:4444", false, "*:4480", false, false, {}},
        {"not an address yet", true, "10.0.", false, "", false, false, {}},
    };
    GatewaySettings withAccess;
    withAccess.logins << Credential{QStringLiteral("desk"), QByteArray(16, 'a'),
                                    QByteArray(32, 'b'), Credentials::Iterations};
    withAccess.tokens << Credentials::makeToken(QStringLiteral("till")).stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GatewaySettings settings;
        if (c.login)
            settings.logins = withAccess.logins;
        if (c.token)
            settings.tokens = withAccess.tokens;
        GatewaySettingsWindow window(settings);
        window.show();
        window.snppOnBox()->setChecked(c.snppOn);
        retype(window.snppAddressEdit(), QString::fromLatin1(c.snpp));
        window.httpOnBox()->setChecked(c.httpOn);
        retype(window.httpAddressEdit(), QString::fromLatin1(c.http));
        EXPECT_EQ(window.warningLine()->text(), c.warned.join(u'\n'));
        EXPECT_EQ(window.warningLine()->isVisible(), !c.warned.isEmpty());
    }

    // Adding the login that was missing takes the warning away at once.
    GatewaySettingsWindow window{GatewaySettings{}};
    window.show();
    window.snppOnBox()->setChecked(true);
    retype(window.snppAddressEdit(), QStringLiteral("*:4444"));
    EXPECT_EQ(window.warningLine()->text(), snppWarning);
    ASSERT_TRUE(addLogin(window, QStringLiteral("desk"), QStringLiteral("pw"), QStringLiteral("pw"))
                    .closed);
    EXPECT_TRUE(window.warningLine()->text().isEmpty());
}

TEST_F(GatewaySettingsWindowTest, ASettingsFileThatCannotBeWrittenKeepsTheWindowOpen)
{
    // A folder where the settings file should be: even root cannot write it.
    const QString path = QSettings().fileName();
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkdir(path));
    auto window = open();
    window->snppOnBox()->setChecked(true);
    window->accept();
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].text,
              QStringLiteral("The gateway settings could not be saved."));
    EXPECT_TRUE(window->isVisible());
    QDir(path).removeRecursively();
}
