/*
 * Static helpers for Save and New in the pager and group editors. Each check shows its own message
 * and focuses the field it refuses, so callers simply stop on false or an empty optional.
 * claimSlot combines SlotClaim's decision with checkFree's message. When the shown entry's Local
 * ID changed, it also renumbers that entry in the image before the caller writes the slot.
 */
#include "RecordEditing.h"

#include "ConfigurationImage.h"
#include "DataExchange.h"
#include "MessageBox.h"
#include "RecordRules.h"
#include "SlotClaim.h"

#include <QLineEdit>

#include <algorithm>

int RecordEditing::suggestedLocalId(const ConfigurationImage& image, int lastShown)
{
    auto firstFree = [&image](int candidate) {
        // The search stops at 0xFFFF, so it ends even when every ID below is taken.
        while (candidate < 0xFFFF && image.isLocalIdInUse(static_cast<uint16_t>(candidate)))
            ++candidate;
        return candidate;
    };
    const int next = firstFree(lastShown <= 1 ? 1 : lastShown + 1);
    int largest = 1;
    // The length is capped at 5 digits, and a length of 4 gives a largest ID of 9999. With 1 to 3
    // taken and 0 last shown, next is 4. With 9999 last shown and 10000 free, next is 10000, which
    // is too long, so the first free ID from 1 is returned, or 10000 if that one is too long as
    // well.
    for (int digit = 0; digit < std::min(localIdLength(image), 5); ++digit)
        largest *= 10;
    largest -= 1;
    if (next <= largest)
        return next;
    const int fitting = firstFree(1);
    return fitting <= largest ? fitting : next;
}

int RecordEditing::localIdLength(const ConfigurationImage& image)
{
    return static_cast<int>(image.settings().value(UnitSettings::localIdLength));
}

bool RecordEditing::checkLength(DataExchange& exchange, QLineEdit* field,
                                const ConfigurationImage& image, std::optional<uint16_t> stored)
{
    // An unchanged stored ID skips the length check: with the length lowered to 3, an entry shown
    // as 1234 still saves.
    if (stored && field->text() == QString::number(*stored))
        return true;
    return exchange.text(field, localIdLength(image)).has_value();
}

bool RecordEditing::checkName(QWidget* dialog, QLineEdit* field, const QString& name)
{
    if (!name.isEmpty())
        return true;
    MessageBox::message(dialog, RecordRules::nameMessage());
    field->setFocus();
    return false;
}

std::optional<uint16_t> RecordEditing::checkLocalId(QWidget* dialog, QLineEdit* field)
{
    bool ok = false;
    // Empty text fails toUInt, so an empty field is refused too.
    const uint value = field->text().toUInt(&ok);
    // The field takes digits only; its length limit comes from the image and may allow a fifth
    // digit, but local IDs end at 9999.
    if (ok && value <= ConfigurationImage::MaxLocalId)
        return static_cast<uint16_t>(value);
    MessageBox::message(dialog, RecordRules::localIdMessage());
    field->setFocus();
    return std::nullopt;
}

bool RecordEditing::checkFree(QWidget* dialog, QLineEdit* field, const ConfigurationImage& image,
                              uint16_t localId)
{
    if (!image.isLocalIdInUse(localId))
        return true;
    MessageBox::message(dialog, RecordRules::localIdInUseMessage());
    // undo takes back the field's last edit before focus returns to it.
    field->undo();
    field->setFocus();
    return false;
}

bool RecordEditing::claimSlot(QWidget* dialog, QLineEdit* localIdField, ConfigurationImage& image,
                              FindSlot find, std::optional<int>& pendingSlot,
                              std::optional<uint16_t> shown, uint16_t newId,
                              std::optional<int>& slot)
{
    // The text, not its number, decides whether the field changed: "0012" for 12 is a change.
    const bool fieldChanged = shown && QString::number(*shown) != localIdField->text();
    const SlotClaim claim = SlotClaim::decide(image, find, pendingSlot, shown, fieldChanged, newId);
    if (claim.outcome == SlotClaim::Outcome::IdTaken) {
        checkFree(dialog, localIdField, image, newId); // shows the refusal
        return false;
    }
    if (claim.outcome == SlotClaim::Outcome::NothingShown)
        return false;
    // Once a slot is claimed, the pending New is used up, so done no longer releases it.
    if (pendingSlot)
        pendingSlot.reset();
    slot = claim.slot;
    // Renumbering comes before the caller writes, so the slot written already goes by newId.
    if (claim.renumber)
        image.renumberLocalId(*shown, newId);
    return true;
}
