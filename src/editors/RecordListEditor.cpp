/*
 * Base dialog of the pager and group editors: a list of entries on the left and, on the right, the
 * name, the Local ID and the subclass's fields, with Test, New, Delete, Save and Close. The
 * subclass builds its fields in its constructor and then calls start, which lays out, connects and
 * shows the first entry. From then on the base drives the subclass through hooks such as
 * showRecord, prepareNew, exchangeFields, checkFields, writeRecord and recordSaved. find_ maps a
 * local ID to its slot in the image. pendingSlot_ holds the free slot that New reserved until Save
 * claims it, focus on the list abandons it, or the dialog closes.
 */
#include "RecordListEditor.h"

#include "DataExchange.h"
#include "Database.h"
#include "MessageBox.h"
#include "RecordRules.h"
#include "UnitTextValidator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

RecordListEditor::RecordListEditor(Database& database, TestPage testPage,
                                   RecordEditing::FindSlot find, QWidget* parent)
    : QDialog(parent)
    , database_(database)
    , testPage_(std::move(testPage))
    , find_(find)
    , list_(new QListWidget)
    , name_(new QLineEdit)
    , localId_(new QLineEdit)
    , test_(new QPushButton(tr("&Test")))
    , new_(new QPushButton(tr("&New")))
    , delete_(new QPushButton(tr("De&lete")))
    , save_(new QPushButton(tr("&Save")))
{
    name_->setMaxLength(RecordRules::MaxNameLength);
    UnitTextValidator::guard(name_);
    // Typing stops at the limit; a suggested local ID may still be longer, and Save says so.
    const int idDigits = RecordEditing::localIdLength(database_.image());
    // The limit is read once, when the dialog is built.
    localId_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(idDigits)), localId_));
    watchEdits(name_);
    watchEdits(localId_);
}

void RecordListEditor::start(QVBoxLayout* fields, const QList<QWidget*>& controls)
{
    // The subclass's fields, enabled and disabled together with the name and Local ID.
    controls_ = controls;
    auto* close = new QPushButton(tr("&Close"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {test_, new_, delete_, save_, close}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    fields->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    list_->setMinimumWidth(180);
    layout->addWidget(list_);
    layout->addLayout(fields, 1);

    connect(list_, &QListWidget::itemSelectionChanged, this, &RecordListEditor::showSelected);
    // A filter on the list itself notices when it gains focus, which abandons an unsaved New.
    list_->installEventFilter(this);
    connect(new_, &QPushButton::clicked, this, &RecordListEditor::newRecord);
    connect(save_, &QPushButton::clicked, this, &RecordListEditor::save);
    connect(delete_, &QPushButton::clicked, this, &RecordListEditor::deleteSelected);
    connect(test_, &QPushButton::clicked, this, &RecordListEditor::testSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    new_->setEnabled(true);
    disableRecordControls();
    // Selecting the first row runs showSelected through itemSelectionChanged; the explicit call
    // covers the empty list, where showNoRecord runs.
    fillList(std::nullopt);
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    showSelected();
}

void RecordListEditor::watchEdits(QLineEdit* field)
{
    connect(field, &QLineEdit::textEdited, this, &RecordListEditor::markEdited);
}

void RecordListEditor::fillList(std::optional<uint16_t> select)
{
    RecipientPickList::fill(list_, database_.image(), database_.names(), listOptions());
    // Runs after each refill so the subclass can update what it derives from the image.
    listFilled();
    if (select) {
        // Selecting with signals blocked does not run showSelected; callers call it themselves
        // afterwards.
        const QSignalBlocker quiet(list_);
        RecipientPickList::select(list_, *select);
    }
}

void RecordListEditor::setControlsEnabled(bool enabled)
{
    name_->setEnabled(enabled);
    localId_->setEnabled(enabled);
    for (QWidget* control : controls_)
        control->setEnabled(enabled);
}

void RecordListEditor::disableRecordControls()
{
    save_->setEnabled(false);
    delete_->setEnabled(false);
    test_->setEnabled(false);
    setControlsEnabled(false);
}

void RecordListEditor::showSelected()
{
    // Save is enabled again only by markEdited, or while a New is pending.
    save_->setEnabled(false);
    const auto id = RecipientPickList::selectedLocalId(list_);
    if (!id) {
        showNoRecord();
        return;
    }
    const auto slot = (database_.image().*find_)(*id);
    // An ID the image no longer finds leaves the fields as they were.
    if (!slot)
        return;
    shownLocalId_ = *id;
    name_->setText(database_.names().name(*id));
    localId_->setText(QString::number(*id));
    showRecord(*slot);
    setControlsEnabled(true);
    delete_->setEnabled(true);
    test_->setEnabled(true);
    // Unsaved edits of the entry shown before are given up with it.
    if (!pendingSlot_) {
        edited_ = false;
        new_->setEnabled(true);
    }
}

void RecordListEditor::markEdited()
{
    // Any edit also disables New, so a New cannot start over unsaved edits.
    save_->setEnabled(true);
    edited_ = true;
    new_->setEnabled(false);
}

void RecordListEditor::newRecord()
{
    // A second New is ignored while one is pending.
    if (pendingSlot_)
        return;
    ConfigurationImage& image = database_.image();
    if (const QString full = tableFullMessage(); !full.isEmpty()) {
        MessageBox::beep();
        MessageBox::message(this, full);
        return;
    }
    localId_->setText(QString::number(RecordEditing::suggestedLocalId(image, shownLocalId_)));
    name_->clear();
    // Looking up NoLocalId gives a free slot; it stays reserved here and done releases it if it is
    // never saved.
    pendingSlot_ = (image.*find_)(ConfigurationImage::NoLocalId);
    prepareNew();
    // Marks the New as one dropPendingNew may abandon.
    edited_ = true;
    new_->setEnabled(false);
    delete_->setEnabled(false);
    save_->setEnabled(true);
    // Test pages the list's selection; with none there is nobody to page.
    test_->setEnabled(RecipientPickList::selectedLocalId(list_).has_value());
    setControlsEnabled(true);
    name_->setFocus();
}

void RecordListEditor::save()
{
    const auto remembered = RecipientPickList::selectedLocalId(list_);
    ConfigurationImage& image = database_.image();
    DataExchange exchange(this);
    const auto nameText = exchange.text(name_, RecordRules::MaxNameLength);
    exchangeFields(exchange);
    // While a New is pending there is no stored ID, so its Local ID always gets the length check;
    // otherwise the ID selected before Save counts as stored.
    if (exchange.refused() || !RecordEditing::checkLength(exchange, localId_, image,
                                                          pendingSlot_ ? std::nullopt : remembered))
        return;
    const QString name = RecordRules::trimmedRight(*nameText);
    if (!RecordEditing::checkName(this, name_, name))
        return;
    // The checks run in order (data exchange, length, name, ID number, subclass fields, slot
    // claim); the first failure returns with its message shown and nothing written.
    const auto newId = RecordEditing::checkLocalId(this, localId_);
    if (!newId || !checkFields())
        return;

    std::optional<int> target;
    if (!RecordEditing::claimSlot(this, localId_, image, find_, pendingSlot_, remembered, *newId,
                                  target))
        return;
    // With no slot, no record or name is written, but recordSaved still runs and the list is
    // refilled.
    if (target) {
        writeRecord(*target, *newId);
        database_.names().setName(*newId, name);
    }
    recordSaved(*newId);
    database_.markModified();
    // The refill selects the saved ID with signals blocked, so showSelected runs explicitly once
    // edited_ is cleared.
    fillList(*newId);
    edited_ = false;
    showSelected();
    new_->setEnabled(true);
}

void RecordListEditor::deleteSelected()
{
    const auto id = RecipientPickList::selectedLocalId(list_);
    if (!id)
        return;
    // The same row, or the last one, is selected after the refill: deleting the last of 5 rows
    // selects row 3.
    const int row = list_->currentRow();
    database_.names().remove(*id);
    database_.image().deleteLocalId(*id);
    database_.markModified();
    edited_ = false;
    new_->setEnabled(true);
    fillList(std::nullopt);
    if (list_->count() == 0) {
        clearRecord();
        disableRecordControls();
        return;
    }
    {
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(std::min(row, list_->count() - 1));
    }
    showSelected();
}

void RecordListEditor::testSelected()
{
    if (const auto id = RecipientPickList::selectedLocalId(list_))
        testPage_(*id);
}

void RecordListEditor::dropPendingNew()
{
    // Nothing is dropped unless a New is pending and edited_ is set.
    if (!edited_ || !pendingSlot_)
        return;
    pendingSlot_.reset();
    edited_ = false;
    new_->setEnabled(true);
    disableRecordControls();
    // Back to the entry the list selects: Save must never write the abandoned New's number (and
    // a group's members) over it.
    showSelected();
}

bool RecordListEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::FocusIn)
        dropPendingNew();
    return QDialog::eventFilter(watched, event);
}

void RecordListEditor::done(int result)
{
    // An unsaved New gives its slot back through clearSlot, however the dialog closes.
    if (pendingSlot_)
        clearSlot(*std::exchange(pendingSlot_, std::nullopt));
    {
        const QSignalBlocker quiet(list_);
        // Clearing the selection with signals blocked keeps showSelected from running on the
        // closing dialog.
        list_->clearSelection();
    }
    QDialog::done(result);
}
