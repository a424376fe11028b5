/*
 * Edits group records on top of RecordListEditor, which is given ConfigurationImage::findGroup to
 * look up groups by Local ID. For one group slot, showRecord, prepareNew and clearRecord fill the
 * rotary box, the visible members list and a hidden list of candidates. MembersDialog moves
 * entries between the two lists. checkFields refuses a group that has no members. writeRecord then
 * stores the Local ID, the rotary flag and the members, in list order, into the slot.
 */
#include "GroupsDialog.h"

#include "Database.h"
#include "MembersDialog.h"
#include "MessageBox.h"
#include "RecordRules.h"
#include "ModalRunner.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

GroupsDialog::GroupsDialog(Database& database, TestPage testPage, QWidget* parent)
    : RecordListEditor(database, std::move(testPage), &ConfigurationImage::findGroup, parent)
    , members_(new QListWidget)
    , candidates_(new QListWidget(this))
    , edit_(new QPushButton(tr("&Edit")))
    , rotary_(new QCheckBox(tr("&Rotary Group")))
{
    setWindowTitle(tr("Groups"));
    // The Members dialog's source of candidates; never shown.
    candidates_->hide();
    // Not auto-default, so this button never becomes the one that Enter presses while a field has
    // focus.
    edit_->setAutoDefault(false);
    // The members are shown only; they are changed through Edit.
    members_->setSelectionMode(QAbstractItemView::NoSelection);
    // Clicking the rotary box counts as an edit, the same as typing in a field.
    connect(rotary_, &QCheckBox::clicked, this, &GroupsDialog::markEdited);
    connect(edit_, &QPushButton::clicked, this, &GroupsDialog::editMembers);

    auto* fields = new QFormLayout;
    fields->addRow(tr("Name"), nameField());
    fields->addRow(tr("Local ID"), localIdField());
    fields->addRow(QString(), rotary_);
    auto* membersHeader = new QHBoxLayout;
    membersHeader->addWidget(new QLabel(tr("Members")));
    membersHeader->addStretch();
    membersHeader->addWidget(edit_);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addLayout(membersHeader);
    right->addWidget(members_, 1);
    start(right, {rotary_, members_, edit_});
}

RecipientPickList::Options GroupsDialog::listOptions() const
{
    RecipientPickList::Options options;
    // The record list shows groups only, sorted by their text.
    options.pagers = false;
    options.sortByText = true;
    return options;
}

QString GroupsDialog::tableFullMessage() const
{
    // Empty while there is room; the message appears once the count reaches GroupCount.
    if (database_.image().countGroups() < ConfigurationImage::GroupCount)
        return {};
    return RecordRules::maxGroupsMessage();
}

void GroupsDialog::fillMembers(std::optional<int> groupSlot)
{
    QList<RecipientPickList::Entry> entries;
    if (groupSlot) {
        // Only a saved group has members to list; a new or cleared record gets an empty list.
        for (const uint16_t id : database_.image().members(*groupSlot))
            entries.append({RecipientPickList::displayText(database_.names(), id), id});
    }
    RecipientPickList::sortByText(entries);
    RecipientPickList::fill(members_, entries);
}

void GroupsDialog::fillCandidates(std::optional<int> groupSlot)
{
    const ConfigurationImage& image = database_.image();
    RecipientPickList::Options options;
    options.sortByText = true;
    // No voice pager, no member already in, and no group that would make the membership loop;
    // a group not yet saved belongs to none, so every saved group may join it.
    options.accept = [&image, groupSlot](uint16_t id) {
        if (const auto pager = image.findPager(id)) {
            const int type = image.pager(*pager).receiverType();
            return type != PagerRecord::Voice && type != PagerRecord::GroupTone &&
                   !image.groupHasMember(groupSlot, id);
        }
        const auto group = image.findGroup(id);
        return group && (!groupSlot || !image.groupsRelated(*group, groupSlot));
    };
    // The hidden list holds every ID that the filter accepts, sorted by text.
    RecipientPickList::fill(candidates_, image, database_.names(), options);
}

void GroupsDialog::showRecord(int slot)
{
    // The candidates are refilled as well, because which groups may join depends on the slot
    // shown.
    rotary_->setChecked(database_.image().group(slot).isRotary());
    fillMembers(slot);
    fillCandidates(slot);
}

void GroupsDialog::clearRecord()
{
    // The candidates are left as they were; only the members list is emptied.
    fillMembers(std::nullopt);
}

void GroupsDialog::prepareNew()
{
    fillCandidates(std::nullopt);
    fillMembers(std::nullopt);
}

bool GroupsDialog::checkFields()
{
    // A group needs at least one member before it can be saved.
    if (members_->count() > 0)
        return true;
    MessageBox::message(this, RecordRules::noMembersMessage());
    // Focus moves to the Local ID field once the message is closed.
    localIdField()->setFocus();
    return false;
}

void GroupsDialog::writeRecord(int slot, uint16_t localId)
{
    ConfigurationImage& image = database_.image();
    GroupRecord group = image.group(slot);
    group.setLocalId(localId);
    group.setRotary(rotary_->isChecked());
    // The slot's members are cleared first, so that a shorter list leaves no old members behind:
    // five old members and three new ones leave positions 3 and 4 empty.
    image.clearGroupMembers(slot);
    // Rows beyond MemberCount are not stored.
    for (int row = 0; row < members_->count() && row < GroupRecord::MemberCount; ++row)
        group.setMember(row, RecipientPickList::localIdOf(members_->item(row)));
}

void GroupsDialog::clearSlot(int slot)
{
    database_.image().clearGroup(slot);
}

void GroupsDialog::editMembers()
{
    const QList<QListWidgetItem*> selected = list()->selectedItems();
    // The dialog receives the text of the selected list entry, or an empty string when nothing is
    // selected, along with both lists.
    MembersDialog members(selected.isEmpty() ? QString() : selected.first()->text(), members_,
                          candidates_, this);
    // Only an accepted Members dialog marks the record as edited.
    if (ModalRunner::run(members) == QDialog::Accepted)
        markEdited();
}
