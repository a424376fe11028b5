/*
 * Turns a menu command number into the editor that it opens and runs that editor modally over the
 * database. It returns false only for a command that it does not handle, or when an import ends
 * without a preview. The Pagers and Groups editors also receive a callback that queues a test page
 * through the unit session.
 */
#include "EditorLauncher.h"

#include "AlarmsDialog.h"
#include "CommandId.h"
#include "CommonMessagesDialog.h"
#include "FunctionKeysDialog.h"
#include "GroupsDialog.h"
#include "ImportPreviewDialog.h"
#include "ModalRunner.h"
#include "PagersDialog.h"
#include "ReminderMessagesDialog.h"
#include "SettingsSheet.h"
#include "UnitSession.h"

bool EditorLauncher::open(int command, QWidget* parent, Database& database, UnitSession& session)
{
    // A test page carries the ten digits, so that the pager shows whether it displays them all.
    auto testPage = [&session](uint16_t localId) {
        // The page goes to the given Local ID, and its origin is marked as a test page with no
        // further details.
        session.QueuePage(UnitSession::pageRecord(localId, QStringLiteral("0123456789")),
                          {PageOrigin::Source::TestPage, {}, {}});
    };
    switch (command) {
    case PagersCommand: {
        PagersDialog dialog(database, testPage, parent);
        ModalRunner::run(dialog);
        return true;
    }
    case GroupsCommand: {
        GroupsDialog dialog(database, testPage, parent);
        ModalRunner::run(dialog);
        return true;
    }
    case AlarmsCommand: {
        AlarmsDialog dialog(database, parent);
        ModalRunner::run(dialog);
        return true;
    }
    case ReminderMessagesCommand: {
        ReminderMessagesDialog dialog(database, parent);
        ModalRunner::run(dialog);
        return true;
    }
    case CommonMessagesCommand: {
        CommonMessagesDialog dialog(database, parent);
        ModalRunner::run(dialog);
        return true;
    }
    case FunctionKeysCommand: {
        FunctionKeysDialog dialog(database, parent);
        ModalRunner::run(dialog);
        return true;
    }
    // This gives false when no file is chosen or the file cannot be read, and true once its
    // preview has been shown.
    case ImportPagersCommand:
        return ImportPreviewDialog::chooseAndImport(parent, database);
    case SettingsCommand: {
        SettingsSheet sheet(database, parent);
        ModalRunner::run(sheet);
        return true;
    }
    // Any other command opens nothing.
    default:
        return false;
    }
}
