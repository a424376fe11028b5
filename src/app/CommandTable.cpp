/*
 * Holds one static table of command rows and one of menu titles, and answers the main window's
 * questions about them. The window walks commands() and menus() to build its menus, accelerators
 * and picture buttons, and calls find() with an id from a menu action, shortcut or button to get
 * that row's levels and greying rule back. A row's checked state is never stored here. isChecked()
 * and toggle() read and write it in SettingsStore under the row's checkedBy key, so the state
 * survives restarts and every caller sees the same value. Both tables are fixed for the whole run,
 * so any pointer or span taken from them stays valid.
 */
#include "CommandTable.h"

#include <QtGlobal>

#include <algorithm>

namespace CommandTable {

namespace {

// The rows in menu order; the buttons stand in the order of their places.
const Command Commands[] = {
    {NewCommand, QT_TRANSLATE_NOOP("MainWindow", "&New"), Menu::File, 0, Maintenance},
    {OpenCommand, QT_TRANSLATE_NOOP("MainWindow", "&Open"), Menu::File, 0, Everyone},
    {SaveCommand, QT_TRANSLATE_NOOP("MainWindow", "&Save"), Menu::File, 1, AtALevel},
    {SaveAsCommand, QT_TRANSLATE_NOOP("MainWindow", "Save &As"), Menu::File, 1, AtALevel},
    {ImportPagersCommand, QT_TRANSLATE_NOOP("MainWindow", "I&mport Pagers..."), Menu::File, 1,
     AtALevel},
    {LoginCommand, QT_TRANSLATE_NOOP("MainWindow", "&Login"), Menu::File, 2, Everyone},
    {LogoutCommand, QT_TRANSLATE_NOOP("MainWindow", "Lo&gout"), Menu::File, 2, Everyone, nullptr,
     Enabled::LoggedIn},
    {UploadCommand, QT_TRANSLATE_NOOP("MainWindow", "&Upload From Tavolux"), Menu::File, 3,
     AtALevel, nullptr, Enabled::Online},
    {DownloadCommand, QT_TRANSLATE_NOOP("MainWindow", "&Download To Tavolux"), Menu::File, 3,
     AtALevel, nullptr, Enabled::Online},
    {CompareBeforeDownloadCommand,
     QT_TRANSLATE_NOOP("MainWindow", "Compare &Before Download"),
     Menu::File,
     3,
     AtALevel,
     nullptr,
     Enabled::Always,
     {},
     &SettingsStore::CompareBeforeDownload,
     true},
    {ConnectCommand, QT_TRANSLATE_NOOP("MainWindow", "&Connect To Tavolux"), Menu::File, 4,
     Everyone, nullptr, Enabled::Offline},
    {DisconnectCommand, QT_TRANSLATE_NOOP("MainWindow", "D&isconnect From Tavolux"), Menu::File, 4,
     Everyone, nullptr, Enabled::Online},
    {ConnectionSettingsCommand, QT_TRANSLATE_NOOP("MainWindow", "Conn&ection Settings"), Menu::File,
     4, Everyone},
    {GatewaySettingsCommand, QT_TRANSLATE_NOOP("MainWindow", "Ga&teway Settings..."), Menu::File, 4,
     Maintenance},
    {UpdateTavoluxCommand, QT_TRANSLATE_NOOP("MainWindow", "U&pdate Tavolux"), Menu::File, 5,
     Maintenance, nullptr, Enabled::Offline},
    {UpdateVoicePromptsCommand, QT_TRANSLATE_NOOP("MainWindow", "Update &Voice Prompts"),
     Menu::File, 5, Maintenance, nullptr, Enabled::Online},
    {ExitCommand, QT_TRANSLATE_NOOP("MainWindow", "E&xit"), Menu::File, 6, Everyone},

    {PagersCommand,
     QT_TRANSLATE_NOOP("MainWindow", "&Pagers"),
     Menu::Edit,
     0,
     AtALevel,
     QT_TRANSLATE_NOOP("MainWindow", "Ctrl+P"),
     Enabled::Always,
     {QT_TRANSLATE_NOOP("MainWindow", "Pagers"), "pagers", 2}},
    {GroupsCommand,
     QT_TRANSLATE_NOOP("MainWindow", "&Groups"),
     Menu::Edit,
     0,
     AtALevel,
     QT_TRANSLATE_NOOP("MainWindow", "Ctrl+G"),
     Enabled::Always,
     {QT_TRANSLATE_NOOP("MainWindow", "Groups"), "groups", 3}},
    {AlarmsCommand,
     QT_TRANSLATE_NOOP("MainWindow", "&Alarms"),
     Menu::Edit,
     1,
     Maintenance,
     QT_TRANSLATE_NOOP("MainWindow", "Ctrl+A"),
     Enabled::Always,
     {QT_TRANSLATE_NOOP("MainWindow", "Alarms"), "alarms", 0}},
    {ReminderMessagesCommand,
     QT_TRANSLATE_NOOP("MainWindow", "&Reminder Messages"),
     Menu::Edit,
     2,
     AtALevel,
     QT_TRANSLATE_NOOP("MainWindow", "Ctrl+I"),
     Enabled::Always,
     {QT_TRANSLATE_NOOP("MainWindow", "Reminders"), "reminders", 1}},
    {CommonMessagesCommand,
     QT_TRANSLATE_NOOP("MainWindow", "&Common Messages"),
     Menu::Edit,
     2,
     AtALevel,
     QT_TRANSLATE_NOOP("MainWindow", "Ctrl+C"),
     Enabled::Always,
     {QT_TRANSLATE_NOOP("MainWindow", "Common"), "common", 4}},
    {FunctionKeysCommand,
     QT_TRANSLATE_NOOP("MainWindow", "&Function Keys"),
     Menu::Edit,
     2,
     AtALevel,
     QT_TRANSLATE_NOOP("MainWindow", "Ctrl+F"),
     Enabled::Always,
     {QT_TRANSLATE_NOOP("MainWindow", "Function"), "function", 5}},
    {SettingsCommand,
     QT_TRANSLATE_NOOP("MainWindow", "&Settings"),
     Menu::Edit,
     3,
     Maintenance,
     QT_TRANSLATE_NOOP("MainWindow", "Ctrl+S"),
     Enabled::Always,
     {QT_TRANSLATE_NOOP("MainWindow", "Settings"), "settings", 6}},

    {ViewPagersCommand, QT_TRANSLATE_NOOP("MainWindow", "&Pagers"), Menu::View, 0, Everyone},
    {ViewGroupsCommand, QT_TRANSLATE_NOOP("MainWindow", "&Groups"), Menu::View, 0, Everyone},
    {ViewAlarmsCommand, QT_TRANSLATE_NOOP("MainWindow", "&Alarms"), Menu::View, 0, Everyone},
    {ViewPageHistoryCommand, QT_TRANSLATE_NOOP("MainWindow", "Page &History"), Menu::View, 0,
     Everyone},
    {StatusCommand, QT_TRANSLATE_NOOP("MainWindow", "&Status"), Menu::View, 0, Everyone, nullptr,
     Enabled::Online},

    {AboutCommand, QT_TRANSLATE_NOOP("MainWindow", "&About"), Menu::Bar, 0, Everyone},
};

// Menu::Bar is left out of this table on purpose. Its rows become items on the menu bar itself,
// added after these three menus.
const MenuTitle Menus[] = {
    {Menu::File, QT_TRANSLATE_NOOP("MainWindow", "&File")},
    {Menu::Edit, QT_TRANSLATE_NOOP("MainWindow", "&Edit")},
    {Menu::View, QT_TRANSLATE_NOOP("MainWindow", "&View")},
};

} // namespace

// The span covers the whole static array in table order, and menu order comes from that order. A
// new row shows up in menus, shortcuts and buttons with no further registration.
std::span<const Command> commands()
{
    return Commands;
}

// This is a linear search over the rows, which is cheap for a table of about thirty. Ids with no
// row, such as the message-box buttons' ids or the common-message actions' ids, give null. Callers
// such as runCommand and greyMenu treat null as "no level or greying rule".
const Command* find(int id)
{
    // The projection compares each row's id with the given int. If two rows shared an id, the
    // first one in table order would win.
    const auto row = std::ranges::find(Commands, id, &Command::id);
    // On a plain array the found position is already a pointer into the static table, so it can be
    // returned as it is and stays valid for the whole run.
    return row == std::ranges::end(Commands) ? nullptr : row;
}

// The span follows the order of the menu bar: File, Edit, View.
std::span<const MenuTitle> menus()
{
    return Menus;
}

// A row without checkedBy is never checked. For a checkable row, a value that was never set counts
// as the row's default. For example, Compare Before Download defaults to true, so an unset value
// is read as 1 and the item shows ticked.
bool isChecked(const Command& command)
{
    // Any nonzero stored value counts as checked, not just 1.
    return command.checkedBy &&
           SettingsStore::integer(*command.checkedBy, command.checkedByDefault ? 1 : 0) != 0;
}

// Writes the opposite of the value as isChecked reads it. An unset value with a true default
// therefore becomes 0 on the first toggle. Rows without checkedBy are ignored.
void toggle(const Command& command)
{
    if (command.checkedBy)
        SettingsStore::setInteger(*command.checkedBy, isChecked(command) ? 0 : 1);
}

} // namespace CommandTable
