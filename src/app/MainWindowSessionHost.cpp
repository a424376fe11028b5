/*
 * Carries out the unit session's requests over the console's main window. Messages and questions
 * come up as message boxes on that window. Each unit operation runs a modal window on the
 * session's port, given the session's answer timeout where that window takes one, and its result
 * becomes the answer to the session. The host creates the session itself, so the session's first
 * call can already reach every member.
 */
#include "MainWindowSessionHost.h"

#include "BlockTransfer.h"
#include "CommandTable.h"
#include "Database.h"
#include "DatabaseCommands.h"
#include "DownloadCompareDialog.h"
#include "FirmwareUpdateWindow.h"
#include "ImageDiff.h"
#include "MessageBox.h"
#include "ModalRunner.h"
#include "PortSettingsWindow.h"
#include "SerialPort.h"
#include "SettingsStore.h"
#include "TavoluxApp.h"
#include "TransferWindow.h"
#include "UnitBackup.h"
#include "UnitSession.h"
#include "UnitStatusWindow.h"
#include "VoiceUpdateWindow.h"

#include <QDateTime>

// session_ is declared last, so the window, database, commands and callback are all set before the
// session gets this host.
MainWindowSessionHost::MainWindowSessionHost(QWidget& window, Database& database,
                                             DatabaseCommands& commands,
                                             std::function<void()> imageReplaced)
    : window_(window)
    , database_(database)
    , commands_(commands)
    , imageReplaced_(std::move(imageReplaced))
    , session_(new UnitSession(*this, &window))
{}

void MainWindowSessionHost::inform(const QString& text)
{
    MessageBox::information(&window_, text);
}

void MainWindowSessionHost::alert(const QString& text)
{
    MessageBox::beep();
    MessageBox::message(&window_, text);
}

bool MainWindowSessionHost::confirm(const QString& text)
{
    // Anything but Yes counts as no, and No is the default button.
    return MessageBox::question(&window_, text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

PortSettings MainWindowSessionHost::savedPortSettings()
{
    return SettingsStore::portSettings();
}

void MainWindowSessionHost::saveDatabase()
{
    commands_.fileSave();
}

bool MainWindowSessionHost::runImageTransfer(uint8_t type)
{
    // The console's image is transferred in the direction the type names; true only when the
    // window was accepted.
    TransferWindow window(*session_->port(), database_.image(), type, &window_);
    window.setAnswerTimeout(session_->answerTimeoutMs());
    return window.exec() == QDialog::Accepted;
}

UnitSessionHost::DownloadCheck MainWindowSessionHost::checkBeforeDownload()
{
    // With the option off, the download goes ahead without fetching anything from the unit.
    if (!CommandTable::isChecked(*CommandTable::find(CompareBeforeDownloadCommand)))
        return DownloadCheck::Send;
    // The unit's configuration goes into a buffer of its own: the console's stays as it is.
    ConfigurationImage unitImage;
    {
        // Scoped so that the transfer window is gone before the backup is written and the
        // comparison opens.
        TransferWindow window(*session_->port(), unitImage, BlockTransfer::ImageFromUnit, &window_);
        window.setAnswerTimeout(session_->answerTimeoutMs());
        window.keepUnitBytes();
        if (window.exec() != QDialog::Accepted)
            return DownloadCheck::LineFailed;
    }
    // A backup that cannot be written does not stop the check: its error goes to the dialog along
    // with the path.
    QString backupError;
    const QString backupPath = UnitBackup::write(commands_.currentPath(), unitImage,
                                                 QDateTime::currentDateTime(), &backupError);
    // The unit keeps no names: the console's stand beside the local IDs.
    const std::vector<ImageDifference> differences =
        ImageDiff::compare(unitImage, database_.image(), nullptr, &database_.names(), {});
    DownloadCompareDialog dialog(differences, backupPath, backupError, &window_);
    // Accepting sends the download; any other close cancels it.
    return ModalRunner::run(dialog) == QDialog::Accepted ? DownloadCheck::Send
                                                         : DownloadCheck::Cancel;
}

bool MainWindowSessionHost::runStatusWindow()
{
    UnitStatusWindow window(*session_->port(), &window_);
    window.setAnswerTimeout(session_->answerTimeoutMs());
    window.exec();
    // The window's own result code is ignored: only a failed request counts as failure.
    return !window.requestFailed();
}

void MainWindowSessionHost::runFirmwareUpdate()
{
    FirmwareUpdateWindow window(*session_->port(), &window_);
    window.exec();
}

void MainWindowSessionHost::runVoicePromptUpdate()
{
    VoiceUpdateWindow window(*session_->port(), TavoluxApp::programDirectory(), &window_);
    window.setAnswerTimeout(session_->answerTimeoutMs());
    window.exec();
}

void MainWindowSessionHost::runConnectionSettings()
{
    PortSettingsWindow window(session_->portSlot(), &window_);
    window.exec();
}

void MainWindowSessionHost::imageReplaced()
{
    // The unit's configuration is in no file yet: the save question must protect it.
    database_.markModified();
    // The window is rebuilt only after the database is marked modified.
    imageReplaced_();
}
