/*
 * Pager editor built on RecordListEditor: it adds a capcode field, a receiver type box and a
 * notice of duplicated local IDs, and fills in the hooks the base calls while showing, creating,
 * checking, saving and clearing entries. The receiver type carries state across calls. Choosing a
 * voice type after a non-voice one asks for confirmation, and the confirmation sets
 * removeFromGroups_, which recordSaved acts on after the next save. Showing another pager, showing
 * none, clearing or starting a new one drops that flag.
 */
#include "PagersDialog.h"

#include "DataExchange.h"
#include "Database.h"
#include "MessageBox.h"
#include "RecordRules.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

PagersDialog::PagersDialog(Database& database, TestPage testPage, QWidget* parent)
    : RecordListEditor(database, std::move(testPage), &ConfigurationImage::findPager, parent)
    , capcode_(new QLineEdit)
    , type_(new QComboBox)
    , duplicates_(new QLabel)
{
    setWindowTitle(tr("Pagers"));
    capcode_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(RecordRules::CapcodeDigits)), capcode_));
    // An entry's index is the receiver type number: showRecord sets the index from the stored type
    // and writeRecord reads it back, so this order must match PagerRecord's numbering.
    type_->addItems({tr("Beeper"), tr("Numeric"), tr("Alpha Numeric"), tr("Coaster"), tr("Voice"),
                     tr("Group Tone")});
    watchEdits(capcode_);
    connect(type_, &QComboBox::activated, this, &PagersDialog::receiverTypeChosen);

    auto* fields = new QFormLayout;
    fields->addRow(tr("Name"), nameField());
    fields->addRow(tr("Cap Code"), capcode_);
    fields->addRow(tr("Local ID"), localIdField());
    fields->addRow(tr("Receiver Type"), type_);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    duplicates_->setWordWrap(true);
    duplicates_->setTextFormat(Qt::PlainText);
    right->addWidget(duplicates_);
    right->addStretch();
    // start comes last, once the fields exist; the controls given here are enabled and disabled by
    // the base together with the name and Local ID.
    start(right, {capcode_, type_});
}

bool PagersDialog::isVoiceType(int type)
{
    // These are the two types that the warning in receiverTypeChosen treats as voice.
    return type == PagerRecord::Voice || type == PagerRecord::GroupTone;
}

RecipientPickList::Options PagersDialog::listOptions() const
{
    RecipientPickList::Options options;
    // Groups are left out of the pager list, which is sorted by text.
    options.groups = false;
    options.sortByText = true;
    return options;
}

QString PagersDialog::tableFullMessage() const
{
    // An empty text tells newRecord there is room; any other text is shown to the user as the
    // refusal.
    if (database_.image().countPagers() < ConfigurationImage::PagerCount)
        return {};
    return RecordRules::maxPagersMessage();
}

// A file or the unit may give one local ID to several records; the lists show one of them, and
// the user reaches the others only by renumbering or deleting that one.
void PagersDialog::listFilled()
{
    constexpr size_t MaxNamed = 10;
    const std::vector<uint16_t> duplicated = database_.image().duplicatedLocalIds();
    QStringList ids;
    // At most MaxNamed IDs are named: with 12 duplicated, the first 10 are listed, followed by
    // "...".
    for (size_t i = 0; i < duplicated.size() && i < MaxNamed; ++i)
        ids << QString::number(duplicated[i]);
    if (duplicated.size() > MaxNamed)
        ids << QStringLiteral("...");
    duplicates_->setText(tr("More than one pager or group holds each of these local IDs: %1.\n"
                            "The list shows one of each; renumber or delete it to reach the "
                            "other.")
                             .arg(ids.join(QStringLiteral(", "))));
    // The text is set even for an empty list, but the label is then hidden.
    duplicates_->setHidden(duplicated.empty());
}

void PagersDialog::setReceiverType(int type)
{
    // Blocks the box's signals, so a type set from code does not reach any connection to it.
    const QSignalBlocker quiet(type_);
    type_->setCurrentIndex(type);
}

void PagersDialog::showRecord(int slot)
{
    // A confirmed voice warning was for the pager shown until now.
    removeFromGroups_ = false;
    const PagerRecord pager = database_.image().pager(slot);
    shownCapcode_ = pager.capcode();
    capcode_->setText(QString::number(shownCapcode_));
    setReceiverType(pager.receiverType());
    // The type that Cancel in the voice warning returns to.
    rememberedType_ = pager.receiverType();
}

void PagersDialog::showNoRecord()
{
    removeFromGroups_ = false;
    // With nothing shown, suggestedLocalId starts from 1 and prepareNew falls back to MinCapcode.
    shownLocalId_ = 1;
    shownCapcode_ = ConfigurationImage::MinCapcode;
    localIdField()->setText(QString::number(shownLocalId_));
    capcode_->setText(QString::number(shownCapcode_));
    testButton()->setEnabled(false);
}

void PagersDialog::clearRecord()
{
    removeFromGroups_ = false;
}

void PagersDialog::prepareNew()
{
    // A new pager keeps the capcode shown last unless that value lies outside the bounds tested
    // here; in that case it gets MinCapcode.
    const uint32_t capcode =
        shownCapcode_ < ConfigurationImage::MinCapcode || shownCapcode_ > (1u << 21)
            ? ConfigurationImage::MinCapcode
            : shownCapcode_;
    capcode_->setText(QString::number(capcode));
    // With an empty list the type starts at Beeper; otherwise the type shown stays.
    if (list()->count() == 0)
        setReceiverType(PagerRecord::Beeper);
    // Cancel in the voice warning returns to the type shown now.
    rememberedType_ = type_->currentIndex();
    removeFromGroups_ = false;
}

void PagersDialog::exchangeFields(DataExchange& exchange)
{
    // The data exchange refuses text longer than CapcodeDigits, and save stops on any refusal
    // before checkFields, so capcodeText_ holds a value there.
    capcodeText_ = exchange.text(capcode_, RecordRules::CapcodeDigits);
}

bool PagersDialog::checkFields()
{
    // toUInt gives 0 for text that does not parse, and isValidCapcode decides on that number.
    if (ConfigurationImage::isValidCapcode(capcodeText_->toUInt()))
        return true;
    MessageBox::message(this, RecordRules::capcodeMessage());
    capcode_->setFocus();
    return false;
}

void PagersDialog::writeRecord(int slot, uint16_t localId)
{
    PagerRecord pager = database_.image().pager(slot);
    pager.setLocalId(localId);
    pager.setCapcode(capcodeText_->toUInt());
    // A stored type that no entry stands for shows none, and stays as it is.
    if (type_->currentIndex() >= 0)
        pager.setReceiverType(type_->currentIndex());
}

void PagersDialog::recordSaved(uint16_t localId)
{
    // Only after a confirmed warning does the pager leave every group, under the local ID it was
    // saved with; clearing the flag keeps a later save from doing it again.
    if (removeFromGroups_) {
        database_.image().removeFromAllGroups(localId);
        removeFromGroups_ = false;
    }
}

void PagersDialog::clearSlot(int slot)
{
    // Called from done to give back the slot that an unsaved New reserved.
    database_.image().clearPager(slot);
}

void PagersDialog::receiverTypeChosen(int type)
{
    // The choice counts as an edit before the warning, so Save stays enabled even after Cancel.
    markEdited();
    // Only a change from a non-voice to a voice type warns; OK does not update rememberedType_, so
    // picking the other voice type afterwards warns again.
    if (isVoiceType(type) && !isVoiceType(rememberedType_)) {
        const auto answer = MessageBox::warning(
            this,
            tr("Changing from a pocsag to voice type will cause the pager\n to be removed from "
               "all groups.  \n\nNOTE: Voice pagers cannot be assigned to groups. \n As an "
               "alternative, assign a GroupTone capcode for \n transmission to multiple voice "
               "pagers."),
            QMessageBox::Ok | QMessageBox::Cancel, tr("WARNING"));
        if (answer == QMessageBox::Ok) {
            removeFromGroups_ = true;
            return;
        }
        setReceiverType(rememberedType_);
    }
    // Any other outcome, such as a non-voice type chosen after a confirmed warning, withdraws the
    // removal from groups.
    removeFromGroups_ = false;
}
