/*
 * Plans the import of a JSON database dump into result_, measured against target_, and produces an
 * ImportRow for each pager, group, name, list entry, label set or setting that is new, changed,
 * removed or refused, plus notes. plan works in a fixed order: it checks the top-level shape, then
 * calls planNames, planTable for pagers and then groups, then planRecords, and only then
 * checkRecordRules. Values are written into result_ as they are planned, and placed_ points into
 * rows_ by index. Any problem refuses the whole import and resets result_ to target_.
 */
#include "DumpImport.h"

#include "RecordRules.h"
#include "UnitText.h"

#include <QJsonArray>
#include <QSet>

#include <bit>

namespace {

// Decides how planEntry reads a value. Number and Flag go through the field's mask, Text is
// written as a string, and LocalId also accepts null as NoLocalId and is checked as a target.
enum class FieldKind { Number, Flag, Text, LocalId };

// Gives the all-ones mask for a field of that many bytes: 1 gives 0xFF and 2 gives 0xFFFF. Sizes
// of 4 and up return all 32 bits directly, because shifting 1u by 32 is undefined.
uint32_t widthMask(int size)
{
    return size >= 4 ? 0xFFFFFFFFu : ((1u << (8 * size)) - 1);
}

// Renders a JSON value for the messages. Strings are quoted, numbers use up to 17 significant
// digits so 3 prints as 3 and 2.5 as 2.5, and arrays or objects are named only by their kind.
QString jsonText(const QJsonValue& value)
{
    if (value.isString())
        return QStringLiteral("\"%1\"").arg(value.toString());
    if (value.isNull())
        return QStringLiteral("null");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return QStringLiteral("(%1)").arg(value.isArray() ? QStringLiteral("array")
                                                      : QStringLiteral("object"));
}

// Accepts only a JSON number that is a whole value from 0 to max. For example 2.5, -1, a string,
// or 70000 with max 0xFFFE all give nullopt; the round trip through uint64_t is what rejects
// fractions.
std::optional<uint32_t> wholeNumber(const QJsonValue& value, uint32_t max)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number < 0 || number > max || number != static_cast<double>(static_cast<uint64_t>(number)))
        return std::nullopt;
    return static_cast<uint32_t>(number);
}

// An empty local ID is shown as null, the same spelling planEntry accepts for an empty LocalId
// field.
QString localIdText(uint32_t id)
{
    return id == ConfigurationImage::NoLocalId ? QStringLiteral("null") : QString::number(id);
}

} // namespace

// One value of the image a dump names: where it lies in its record, and which of the field's
// bits it is (a mask of 0 takes them all).
struct DumpImport::Field {
    // The key looked up in the entry's object; it is also the name used in change and problem
    // texts.
    const char* key;
    ImageField field;
    FieldKind kind = FieldKind::Number;
    // Values are shifted down by the mask's trailing zeros, so a mask of 0x70 holds 0 to 7.
    uint32_t mask = 0;
    // The largest value the editors give it, checked when the dump changes it.
    uint32_t editorMax = 0xFFFFFFFFu;
};

// One record of the image and the dump's object for it.
struct DumpImport::Entry {
    QString item;
    int base = 0; // where the record starts in the image
    QList<Field> fields;
    // The object the field keys are read from: the whole dump for the labels, and the settings
    // object for settings.
    QJsonObject json;
};

// Returns false, with *error set (error must not be null), only when the top level is not shaped
// like a dump. Otherwise it returns true even when rows are refused, and the outcome is read from
// the rows and notes.
bool DumpImport::plan(const QJsonObject& dump, QString* error)
{
    // Keys outside this set are only noted. checksum and checksumOk are accepted here but nothing
    // below reads them.
    static const QSet<QString> known = {QStringLiteral("header"),
                                        QStringLiteral("startupLabel1"),
                                        QStringLiteral("startupLabel2Line1"),
                                        QStringLiteral("startupLabel2Line2"),
                                        QStringLiteral("checksum"),
                                        QStringLiteral("checksumOk"),
                                        QStringLiteral("pagers"),
                                        QStringLiteral("groups"),
                                        QStringLiteral("commonMessages"),
                                        QStringLiteral("functionKeys"),
                                        QStringLiteral("alarms"),
                                        QStringLiteral("reminders"),
                                        QStringLiteral("settings"),
                                        QStringLiteral("names")};
    // At least one known key is required, so an unrelated JSON object is refused instead of
    // producing only notes.
    bool anyKnown = false;
    for (auto it = dump.constBegin(); it != dump.constEnd(); ++it) {
        if (known.contains(it.key()))
            anyKnown = true;
        else
            notes_ << tr("The key \"%1\" is not read.").arg(it.key());
    }
    // A section may be missing, which leaves that part of the image alone. If it is present, it
    // must have the right JSON type.
    const auto isArrayOrAbsent = [&dump](const char* key) {
        const QJsonValue value = dump.value(QLatin1String(key));
        return value.isUndefined() || value.isArray();
    };
    if (!anyKnown || !isArrayOrAbsent("pagers") || !isArrayOrAbsent("groups") ||
        !isArrayOrAbsent("commonMessages") || !isArrayOrAbsent("functionKeys") ||
        !isArrayOrAbsent("alarms") || !isArrayOrAbsent("reminders") ||
        !(dump.value(QLatin1String("settings")).isUndefined() ||
          dump.value(QLatin1String("settings")).isObject()) ||
        !(dump.value(QLatin1String("names")).isUndefined() ||
          dump.value(QLatin1String("names")).isObject())) {
        *error = tr("The file is JSON but not a database as dump prints it.");
        return false;
    }

    // Names come first so that each pager or group compares its name with the dump's names table.
    // Pagers and groups are placed before planRecords, so targets can name records that the dump
    // itself adds.
    planNames(dump);
    if (dump.contains(QLatin1String("pagers")))
        planTable(dump.value(QLatin1String("pagers")).toArray(), false);
    if (dump.contains(QLatin1String("groups")))
        planTable(dump.value(QLatin1String("groups")).toArray(), true);
    planRecords(dump);

    // Rules that look across entries (a member, a target) are checked once all are written.
    for (const PlacedRecord& placed : placed_) {
        // Only rows that write something are checked; an Unchanged pager or group is not held to
        // the rules.
        const ImportRow::Action action = rows_[placed.row].action;
        if (action == ImportRow::Action::New || action == ImportRow::Action::Changed)
            checkRecordRules(placed);
    }
    // A problem refuses its row and drops its change lines, since none of them will be written.
    bool refused = false;
    for (ImportRow& row : rows_) {
        if (!row.problems.isEmpty()) {
            row.action = ImportRow::Action::Refused;
            row.changes.clear();
            refused = true;
        }
    }
    // Unchanged list entries, labels, settings and names are only counted; unchanged pagers and
    // groups still get rows of their own.
    if (unchangedOthers_ > 0)
        notes_ << tr("%1 other entries are unchanged.").arg(unchangedOthers_);
    if (refused) {
        result_ = target_;
        notes_ << tr("A dump is imported whole: nothing is written while an entry is refused.");
    }
    return true;
}

// Without a names section, result_ keeps its names. With one, the dump's table replaces them
// wholesale, so a name the dump leaves out is removed.
void DumpImport::planNames(const QJsonObject& dump)
{
    if (!dump.contains(QLatin1String("names")))
        return;
    const QJsonObject names = dump.value(QLatin1String("names")).toObject();
    NameTable table;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        // A name that is not a string becomes a row holding only a problem, which plan later turns
        // into a refusal.
        if (!it.value().isString()) {
            ImportRow row;
            row.item = tr("Name %1").arg(it.key());
            row.problems << tr("%1: %2 is not a value this field can hold.")
                                .arg(it.key(), jsonText(it.value()));
            rows_ << row;
            continue;
        }
        table.insert(it.key(), it.value().toString());
    }
    result_.names() = table;
    // Names that belong to no pager or group are rows of their own only when they change.
    QSet<QString> keys;
    // Walks the union of old and new keys, so a name only the target had shows as Removed and one
    // only the dump has shows as New.
    for (auto it = table.entries().cbegin(); it != table.entries().cend(); ++it)
        keys << it.key();
    for (auto it = target_.names().entries().cbegin(); it != target_.names().entries().cend(); ++it)
        keys << it.key();
    for (const QString& key : keys) {
        bool isNumber = false;
        // A key that is the local ID of a pager or group in the target is reported on that
        // record's row instead. Keys that are not numbers, or are above 0xFFFF, are never skipped
        // here.
        const uint id = key.toUInt(&isNumber);
        if (isNumber && id <= 0xFFFF && target_.image().isLocalIdInUse(static_cast<uint16_t>(id)))
            continue;
        const bool before = target_.names().entries().contains(key);
        const bool after = table.entries().contains(key);
        if (before && after && target_.names().value(key) == table.value(key)) {
            ++unchangedOthers_;
            continue;
        }
        ImportRow row;
        row.item = tr("Name %1").arg(key);
        row.name = ImportPlan::elided(after ? table.value(key) : target_.names().value(key));
        row.action = !before ? ImportRow::Action::New
                     : after ? ImportRow::Action::Changed
                             : ImportRow::Action::Removed;
        if (row.action == ImportRow::Action::Changed)
            row.changes
                << tr("%1: %2 → %3").arg(tr("name"), target_.names().value(key), table.value(key));
        rows_ << row;
    }
}

// Places the dump's pagers (groups false) or groups into result_ in four passes: check each entry,
// clear records the dump no longer lists, settle which old slots are kept or freed, and then give
// the remaining entries free slots and write their fields.
void DumpImport::planTable(const QJsonArray& entries, bool groups)
{
    const ConfigurationImage& before = target_.image();
    ConfigurationImage& after = result_.image();
    const int slotCount = groups ? ConfigurationImage::GroupCount : ConfigurationImage::PagerCount;
    const int recordSize = groups ? GroupRecord::Size : PagerRecord::Size;
    const int tableOffset =
        groups ? ConfigurationImage::GroupsOffset : ConfigurationImage::PagersOffset;
    const QString itemText = groups ? tr("Group %1") : tr("Pager %1");
    // A record's local ID is its first 16-bit value, and NoLocalId there marks a free slot.
    auto localIdAt = [&](const ConfigurationImage& image, int slot) {
        return image.u16At(tableOffset + recordSize * slot);
    };
    auto clearSlot = [&](int slot) {
        if (groups)
            after.clearGroup(slot);
        else
            after.clearPager(slot);
    };

    // One listed entry while it is being placed: slot is where it goes, and oldSlot is where the
    // target held the same local ID, if anywhere.
    struct Wanted {
        ImportRow row;
        QJsonObject json;
        uint16_t localId = 0;
        std::optional<int> slot;
        std::optional<int> oldSlot;
    };
    QList<Wanted> wanted;
    // listed holds the local IDs seen so far, used to refuse duplicates and to spare their old
    // records. claimed holds slots already promised to an entry.
    QSet<uint16_t> listed;
    QSet<int> claimed;
    for (const QJsonValue& value : entries) {
        Wanted entry;
        entry.json = value.toObject();
        // IDs up to 0xFFFE pass here; checkRecordRules applies MaxLocalId later.
        const std::optional<uint32_t> id =
            wholeNumber(entry.json.value(QLatin1String("localId")), 0xFFFE);
        // A non-object entry reads as an empty object, so it also ends up here with no local ID.
        if (!value.isObject() || !id) {
            entry.row.item = itemText.arg(jsonText(entry.json.value(QLatin1String("localId"))));
            entry.row.problems << RecordRules::localIdMessage();
            rows_ << entry.row;
            continue;
        }
        entry.localId = static_cast<uint16_t>(*id);
        entry.row.item = itemText.arg(entry.localId);
        // A second entry with the same local ID is refused, and the first one keeps its place.
        if (listed.contains(entry.localId)) {
            entry.row.problems << RecordRules::localIdInUseMessage();
            rows_ << entry.row;
            continue;
        }
        listed << entry.localId;
        for (int slot = 0; slot < slotCount; ++slot)
            if (localIdAt(before, slot) == entry.localId) {
                entry.oldSlot = slot;
                break;
            }
        // An explicit slot must lie from 0 to slotCount − 1 and not be taken by an earlier entry.
        // Explicit slots are claimed in this pass, before any old or free slot is handed out, so
        // they take precedence over both.
        if (entry.json.contains(QLatin1String("slot"))) {
            const std::optional<uint32_t> slot = wholeNumber(
                entry.json.value(QLatin1String("slot")), static_cast<uint32_t>(slotCount - 1));
            if (!slot || claimed.contains(static_cast<int>(*slot))) {
                entry.row.problems << tr("%1: %2 is not a free slot from 0 to %3.")
                                          .arg(QStringLiteral("slot"),
                                               jsonText(entry.json.value(QLatin1String("slot"))))
                                          .arg(slotCount - 1);
                rows_ << entry.row;
                continue;
            }
            entry.slot = static_cast<int>(*slot);
            claimed << *entry.slot;
        }
        wanted << entry;
    }

    // What the dump does not list goes; what moves leaves its old slot.
    for (int slot = 0; slot < slotCount; ++slot) {
        // Example: the target holds pager 7 in slot 3 and the dump lists no 7, so slot 3 is
        // cleared here and can go to a new pager below.
        const uint16_t id = localIdAt(before, slot);
        if (id == ConfigurationImage::NoLocalId || listed.contains(id))
            continue;
        clearSlot(slot);
        ImportRow row;
        row.item = itemText.arg(id);
        row.name = target_.names().name(id);
        row.action = ImportRow::Action::Removed;
        rows_ << row;
    }
    for (Wanted& entry : wanted) {
        // An entry without an explicit slot keeps its old one unless an explicit slot took it;
        // otherwise it falls through to a free slot.
        if (!entry.slot && entry.oldSlot && !claimed.contains(*entry.oldSlot)) {
            entry.slot = entry.oldSlot;
            claimed << *entry.slot;
        }
        // A moved entry's old slot is cleared only if no entry claimed it, so this never wipes a
        // record another entry was given.
        if (entry.oldSlot && entry.slot != entry.oldSlot && !claimed.contains(*entry.oldSlot))
            clearSlot(*entry.oldSlot);
    }
    for (Wanted& entry : wanted) {
        if (!entry.slot) {
            // Takes the first slot that is neither claimed nor occupied in result_, so freed slots
            // are reused in table order.
            for (int slot = 0; slot < slotCount && !entry.slot; ++slot)
                if (!claimed.contains(slot) &&
                    localIdAt(after, slot) == ConfigurationImage::NoLocalId)
                    entry.slot = slot;
            // With the table full, the entry is refused and never reaches placed_.
            if (!entry.slot) {
                entry.row.problems
                    << (groups ? RecordRules::maxGroupsMessage() : RecordRules::maxPagersMessage());
                rows_ << entry.row;
                continue;
            }
            claimed << *entry.slot;
        }
        const int slot = *entry.slot;
        const int base = tableOffset + recordSize * slot;
        // A record that moves takes its old bytes along, so that only what the dump changes
        // differs; a new one starts from a cleared slot.
        if (entry.oldSlot && *entry.oldSlot != slot) {
            for (int i = 0; i < recordSize; ++i)
                after.setU8At(base + i, before.u8At(tableOffset + recordSize * *entry.oldSlot + i));
            entry.row.changes
                << tr("%1: %2 → %3").arg(QStringLiteral("slot")).arg(*entry.oldSlot).arg(slot);
        } else if (!entry.oldSlot) {
            clearSlot(slot);
        }
        // Written after the copy or the clear, so the record always carries the listed ID.
        after.setU16At(base, entry.localId);

        Entry record;
        record.item = entry.row.item;
        record.base = base;
        record.json = entry.json;
        // rotary, capcode and receiverType are bit views of groupFlags and capWord, so a dump can
        // give the same bits twice; planEntry checks that they agree.
        if (groups) {
            record.fields = {
                {"groupFlags", GroupRecord::groupFlagsField},
                {"rotary", GroupRecord::groupFlagsField, FieldKind::Flag, GroupRecord::RotaryFlag}};
        } else {
            record.fields = {
                {"capWord", PagerRecord::capWordField},
                {"capcode", PagerRecord::capWordField, FieldKind::Number, PagerRecord::CapcodeMask},
                {"receiverType", PagerRecord::capWordField, FieldKind::Number,
                 PagerRecord::ReceiverTypeMask, 5}};
        }
        // What a new record is compared with is its cleared slot: every value it gives is new.
        planEntry(record, entry.row);

        // A list shorter than MemberCount is padded: list.at past the end is undefined, which
        // counts as an empty member, the same as null.
        if (groups && entry.json.contains(QLatin1String("members"))) {
            const QJsonValue members = entry.json.value(QLatin1String("members"));
            const QJsonArray list = members.toArray();
            if (!members.isArray() || list.size() > GroupRecord::MemberCount) {
                entry.row.problems << RecordRules::maxMembersMessage();
            } else {
                GroupRecord group = after.group(slot);
                std::vector<uint16_t> old, now;
                for (int i = 0; i < GroupRecord::MemberCount; ++i) {
                    const QJsonValue member = list.at(i);
                    const std::optional<uint32_t> id =
                        member.isNull() || member.isUndefined()
                            ? std::optional<uint32_t>(ConfigurationImage::NoLocalId)
                            : wholeNumber(member, 0xFFFF);
                    // One bad member stops the loop and refuses the entry, so the shorter old and
                    // now lists are never compared.
                    if (!id) {
                        entry.row.problems << tr("%1: %2 is not a value this field can hold.")
                                                  .arg(QStringLiteral("members"), jsonText(member));
                        break;
                    }
                    old.push_back(group.member(i));
                    now.push_back(static_cast<uint16_t>(*id));
                }
                // Members are written only when the entry has no problem so far and the list
                // differs. The change text lists the non-empty IDs, for example members: 3,4 →
                // 3,5.
                if (entry.row.problems.isEmpty() && old != now) {
                    QStringList from, to;
                    for (int i = 0; i < GroupRecord::MemberCount; ++i) {
                        group.setMember(i, now[i]);
                        if (old[i] != ConfigurationImage::NoLocalId)
                            from << QString::number(old[i]);
                        if (now[i] != ConfigurationImage::NoLocalId)
                            to << QString::number(now[i]);
                    }
                    entry.row.changes
                        << tr("%1: %2 → %3")
                               .arg(QStringLiteral("members"), from.join(u','), to.join(u','));
                }
            }
        }

        // The name: the entry's own, or the names table's, whichever the dump changed.
        const QString oldName = target_.names().name(entry.localId);
        // hadName tells an empty name apart from no name at all, so adding or dropping an empty
        // name still counts as a change.
        const bool hadName = target_.names().contains(entry.localId);
        QString name = result_.names().name(entry.localId);
        // The entry's own name wins when it differs from the old one. If the names table changed
        // it to a third value, the row is refused: old Desk, table Lobby and entry Front give a
        // problem.
        if (entry.json.contains(QLatin1String("name"))) {
            const QString own = entry.json.value(QLatin1String("name")).toString();
            if (own != oldName) {
                if (name != oldName && name != own)
                    entry.row.problems << tr("%1 and another value of this entry disagree; change "
                                             "one of them.")
                                              .arg(QStringLiteral("name"));
                name = own;
                result_.names().setName(entry.localId, name);
            }
        }
        entry.row.name = name;
        if (name != oldName || hadName != result_.names().contains(entry.localId))
            entry.row.changes << tr("%1: %2 → %3").arg(QStringLiteral("name"), oldName, name);

        // A record with no old slot is always New. A moved record is at least Changed, through its
        // slot line.
        if (!entry.oldSlot)
            entry.row.action = ImportRow::Action::New;
        else
            entry.row.action = entry.row.changes.isEmpty() ? ImportRow::Action::Unchanged
                                                           : ImportRow::Action::Changed;
        rows_ << entry.row;
        // The row's index in rows_ ties it to its slot for checkRecordRules.
        placed_ << PlacedRecord{rows_.size() - 1, slot, groups};
    }
}

// Checks each field the entry's JSON gives and writes it into result_, adding a change line for
// each value that differs and a problem for each value that cannot be held. Values with problems
// are still written, because any problem refuses the whole import.
void DumpImport::planEntry(const Entry& entry, ImportRow& row)
{
    ConfigurationImage& after = result_.image();
    // What the record held before this entry: a value equal to it is one the dump left alone.
    const ConfigurationImage::Bytes start = after.bytes();
    QList<const Field*> edited;
    for (const Field& field : entry.fields) {
        const QJsonValue value = entry.json.value(QLatin1String(field.key));
        if (value.isUndefined())
            continue;
        const ImageField where{entry.base + field.field.offset, field.field.size};
        const QString key = QString::fromLatin1(field.key);
        // A text must be a string of at most size − 1 characters.
        if (field.kind == FieldKind::Text) {
            const QString text = value.toString();
            if (!value.isString() || text.size() > where.size - 1) {
                row.problems
                    << tr("%1: %2 is not a value this field can hold.").arg(key, jsonText(value));
                continue;
            }
            const QString before = ImageBytes::readText(start, where);
            if (text == before)
                continue;
            // A text the unit cannot show still records its change, so the row shows both the
            // change and the problem.
            if (const std::optional<char32_t> bad = UnitText::firstUnshowable(text))
                row.problems
                    << tr("%1: the unit cannot hold %2.").arg(key, UnitText::describe(*bad));
            else if (!UnitText::fitsField(text))
                row.problems
                    << tr("%1: the unit cannot hold %2.").arg(key, UnitText::describe(U'\n'));
            row.changes << tr("%1: %2 → %3").arg(key, before, text);
            after.setTextAt(where, text);
            continue;
        }
        // Example: a mask of 0x0070 gives a shift of 4, so values 0 to 7 are accepted, and 5 is
        // stored as 0x0050 among the field's other bits.
        const uint32_t mask = field.mask ? field.mask : widthMask(where.size);
        const int shift = std::countr_zero(mask);
        std::optional<uint32_t> number;
        // A flag takes true, false, 0 or 1; a LocalId takes null for no target; anything else must
        // be a whole number that fits the mask.
        if (field.kind == FieldKind::Flag)
            number = value.isBool() ? std::optional<uint32_t>(value.toBool() ? 1 : 0)
                                    : wholeNumber(value, 1);
        else if (field.kind == FieldKind::LocalId && value.isNull())
            number = ConfigurationImage::NoLocalId;
        else
            number = wholeNumber(value, mask >> shift);
        if (!number) {
            row.problems
                << tr("%1: %2 is not a value this field can hold.").arg(key, jsonText(value));
            continue;
        }
        const uint32_t before = (ImageBytes::readNumber(start, where) & mask) >> shift;
        if (*number == before)
            continue;
        // editorMax is checked only for changed values, so a stored value above what the editors
        // offer passes as long as the dump repeats it.
        if (*number > field.editorMax)
            row.problems
                << tr("%1: %2 is not a value this field can hold.").arg(key, jsonText(value));
        // Checked against result_, which already holds the dump's pagers and groups.
        if (field.kind == FieldKind::LocalId)
            checkTarget(static_cast<uint16_t>(*number), key, row);
        const auto shown = [&field](uint32_t v) {
            return field.kind == FieldKind::LocalId ? localIdText(v) : QString::number(v);
        };
        row.changes << tr("%1: %2 → %3").arg(key, shown(before), shown(*number));
        ConfigurationImage::Bytes bytes = after.bytes();
        const uint32_t raw = ImageBytes::readNumber(bytes, where);
        // Only the masked bits change; the field's other bits keep what earlier keys of this entry
        // wrote.
        ImageBytes::writeNumber(bytes, where, (raw & ~mask) | ((*number << shift) & mask));
        after.setBytes(bytes);
        edited << &field;
    }
    // The dump gives some bits twice (capcode inside capWord): each value the user changed
    // must be what the record ends with, or two changes disagree.
    for (const Field* field : edited) {
        const ImageField where{entry.base + field->field.offset, field->field.size};
        const uint32_t mask = field->mask ? field->mask : widthMask(where.size);
        const uint32_t now =
            (ImageBytes::readNumber(after.bytes(), where) & mask) >> std::countr_zero(mask);
        const QJsonValue value = entry.json.value(QLatin1String(field->key));
        const uint32_t given = value.isBool()   ? (value.toBool() ? 1u : 0u)
                               : value.isNull() ? uint32_t{ConfigurationImage::NoLocalId}
                                                : static_cast<uint32_t>(value.toDouble());
        // Example: capWord and capcode both differ from the record and name different capcodes.
        // capcode, written later, wins those bits, so capWord no longer reads back as given and
        // the row is refused. If capcode repeats the old value instead, it is skipped above and
        // capWord stands.
        if (now != given) {
            row.problems << tr("%1 and another value of this entry disagree; change one of them.")
                                .arg(QString::fromLatin1(field->key));
            break;
        }
    }
}

// An empty target is allowed; any other must be a local ID held in result_.
void DumpImport::checkTarget(uint16_t localId, const QString& field, ImportRow& row) const
{
    if (localId == ConfigurationImage::NoLocalId || result_.image().isLocalIdInUse(localId))
        return;
    row.problems << tr("%1: no pager or group has local ID %2.").arg(field).arg(localId);
}

// Plans the numbered lists, the labels and the settings. Each entry or setting goes through
// record, so the ones that change nothing are only counted.
void DumpImport::planRecords(const QJsonObject& dump)
{
    // Entries are found by their own number where they give one, else by their place.
    auto each = [&](const char* section, int count, const char* numberKey, int firstNumber,
                    const auto& describe) {
        const QJsonArray list = dump.value(QLatin1String(section)).toArray();
        for (qsizetype position = 0; position < list.size(); ++position) {
            const QJsonObject json = list.at(position).toObject();
            int index = static_cast<int>(position);
            // A number key overrides the position. A text value is matched against
            // FunctionKeyNames, a number is offset by firstNumber (alarm input 1 is index 0), and
            // anything else gives −1 and a refused row.
            if (json.contains(QLatin1String(numberKey))) {
                const QJsonValue number = json.value(QLatin1String(numberKey));
                index = -1;
                if (number.isString()) {
                    for (int i = 0; i < count; ++i)
                        if (number.toString() ==
                            QLatin1String(ConfigurationImage::FunctionKeyNames[i]))
                            index = i;
                } else if (const std::optional<uint32_t> n = wholeNumber(number, 0xFFFF)) {
                    index = static_cast<int>(*n) - firstNumber;
                }
            }
            // describe also runs for an index that will be refused; the clamp in the function-key
            // describer keeps its name lookup from 0 to 7.
            Entry entry = describe(index);
            entry.json = json;
            ImportRow row;
            row.item = entry.item;
            if (!list.at(position).isObject()) {
                // A refused entry is named by its section and 1-based position, since its index
                // cannot be used.
                row.item = QStringLiteral("%1 %2").arg(QLatin1String(section)).arg(position + 1);
                row.problems
                    << tr("%1 is not an entry of this list.").arg(jsonText(list.at(position)));
            } else if (index < 0 || index >= count) {
                row.item = QStringLiteral("%1 %2").arg(QLatin1String(section)).arg(position + 1);
                row.problems << tr("%1: %2 is not a value this field can hold.")
                                    .arg(QLatin1String(numberKey),
                                         jsonText(json.value(QLatin1String(numberKey))));
            } else {
                // Two entries that name the same record are both planned; the later one compares
                // with what the earlier one wrote and overrides it.
                planEntry(entry, row);
            }
            record(row);
        }
    };
    using Image = ConfigurationImage;
    each("commonMessages", Image::CommonMessageCount, "number", 0, [](int i) {
        return Entry{tr("Common message %1").arg(i),
                     Image::CommonMessagesOffset + CommonMessageRecord::Size * i,
                     {{"text", CommonMessageRecord::textField, FieldKind::Text}},
                     {}};
    });
    each("functionKeys", Image::FunctionKeyCount, "key", 0, [](int i) {
        return Entry{tr("Key %1").arg(
                         QLatin1String(ConfigurationImage::FunctionKeyNames[std::clamp(i, 0, 7)])),
                     Image::FunctionKeysOffset + FunctionKeyRecord::Size * i,
                     {{"target", FunctionKeyRecord::targetField, FieldKind::LocalId},
                      {"message", FunctionKeyRecord::messageField, FieldKind::Text},
                      {"tone", FunctionKeyRecord::toneField, FieldKind::Number, 0, 3}},
                     {}};
    });
    each("alarms", Image::AlarmCount, "input", 1, [](int i) {
        return Entry{
            tr("Alarm %1").arg(i + 1),
            Image::AlarmsOffset + AlarmRecord::Size * i,
            {{"inputType", AlarmRecord::inputTypeField, FieldKind::Number, 0, 3},
             {"delay", AlarmRecord::delayField, FieldKind::Number, 0, 999},
             {"firstTarget", AlarmRecord::firstTargetField, FieldKind::LocalId},
             {"secondTarget", AlarmRecord::secondTargetField, FieldKind::LocalId},
             {"escalation", AlarmRecord::escalationField, FieldKind::Number, 0, 9999},
             {"alarmFlags", AlarmRecord::alarmFlagsField},
             {"tone", AlarmRecord::alarmFlagsField, FieldKind::Number, AlarmRecord::ToneMask, 3},
             {"sendReset", AlarmRecord::alarmFlagsField, FieldKind::Flag,
              AlarmRecord::SendResetFlag},
             {"message", AlarmRecord::messageField, FieldKind::Text}},
            {}};
    });
    // timeOfDay counts minutes after midnight, so the limit 1439 is 23:59.
    each("reminders", Image::ReminderCount, "number", 1, [](int i) {
        return Entry{tr("Reminder %1").arg(i + 1),
                     Image::RemindersOffset + ReminderRecord::Size * i,
                     {{"target", ReminderRecord::targetField, FieldKind::LocalId},
                      {"timeOfDay", ReminderRecord::timeOfDayField, FieldKind::Number, 0, 1439},
                      {"message", ReminderRecord::messageField, FieldKind::Text}},
                     {}};
    });

    // The labels and the settings lie at fixed places of the image.
    Entry labels{tr("Labels"),
                 0,
                 {{"header", Image::header, FieldKind::Text},
                  {"startupLabel1", Image::startupLabel1, FieldKind::Text},
                  {"startupLabel2Line1", Image::startupLabel2Line1, FieldKind::Text},
                  {"startupLabel2Line2", Image::startupLabel2Line2, FieldKind::Text}},
                 dump};
    // The labels lie at fixed image offsets, so their entry has base 0 and reads its keys from the
    // top level of the dump.
    ImportRow labelsRow;
    labelsRow.item = labels.item;
    planEntry(labels, labelsRow);
    record(labelsRow);

    // A missing settings section gives an empty object, so every setting reads as unchanged.
    const QJsonObject settings = dump.value(QLatin1String("settings")).toObject();
    for (const UnitSettings::FieldInfo& info : UnitSettings::fieldTable) {
        Entry entry{tr("Setting %1").arg(QLatin1String(info.name)),
                    0,
                    {{info.name, info.field, info.text ? FieldKind::Text : FieldKind::Number}},
                    settings};
        ImportRow row;
        row.item = entry.item;
        planEntry(entry, row);
        record(row);
    }
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        const bool known =
            std::any_of(UnitSettings::fieldTable.cbegin(), UnitSettings::fieldTable.cend(),
                        [&it](const UnitSettings::FieldInfo& info) {
                            return it.key() == QLatin1String(info.name);
                        });
        if (!known)
            notes_ << tr("The setting \"%1\" is not read.").arg(it.key());
    }
}

// A row with neither changes nor problems is only counted. Any problem makes the row Refused here,
// before plan refuses the import.
void DumpImport::record(ImportRow row)
{
    if (row.problems.isEmpty() && row.changes.isEmpty()) {
        ++unchangedOthers_;
        return;
    }
    row.action = row.problems.isEmpty() ? ImportRow::Action::Changed : ImportRow::Action::Refused;
    rows_ << row;
}

// Runs after every entry is placed, so it judges result_ as the import would leave it.
void DumpImport::checkRecordRules(const PlacedRecord& placed)
{
    ImportRow& row = rows_[placed.row];
    const ConfigurationImage& image = result_.image();
    const uint16_t id =
        placed.group ? image.group(placed.slot).localId() : image.pager(placed.slot).localId();
    if (id > ConfigurationImage::MaxLocalId)
        row.problems << RecordRules::localIdMessage();
    // A local ID may belong to a pager or to a group, but not to both.
    const bool heldElsewhere =
        placed.group ? image.findPager(id).has_value() : image.findGroup(id).has_value();
    if (heldElsewhere)
        row.problems << RecordRules::localIdInUseMessage();
    // Trailing spaces are removed first, so a name of only spaces counts as missing.
    const QString name = RecordRules::trimmedRight(result_.names().name(id));
    if (name.isEmpty())
        row.problems << RecordRules::nameMessage();
    else if (name.size() > RecordRules::MaxNameLength)
        row.problems << tr("%1: %2").arg(QStringLiteral("name"),
                                         RecordRules::lengthMessage(RecordRules::MaxNameLength));
    else if (!UnitText::fitsField(name))
        row.problems << tr("%1: the unit cannot hold %2.")
                            .arg(QStringLiteral("name"),
                                 UnitText::describe(
                                     UnitText::firstUnshowable(name).value_or(U'\n')));
    if (!placed.group) {
        const ConstPagerRecord pager = image.pager(placed.slot);
        if (!ConfigurationImage::isValidCapcode(pager.capcode()))
            row.problems << RecordRules::capcodeMessage();
        // A voice or group-tone pager may not be a member of any group that is in use.
        if (pager.receiverType() == PagerRecord::Voice ||
            pager.receiverType() == PagerRecord::GroupTone) {
            bool inGroup = false;
            for (int slot = 0; slot < ConfigurationImage::GroupCount; ++slot)
                for (int i = 0; i < GroupRecord::MemberCount; ++i)
                    inGroup = inGroup ||
                              (!image.group(slot).isFree() && image.group(slot).member(i) == id);
            if (inGroup)
                row.problems << RecordRules::voicePagerInGroupMessage();
        }
        return;
    }
    // Members are read from the result, so a group whose entry has no members key is checked with
    // the members it kept.
    const std::vector<uint16_t> members = image.members(placed.slot);
    if (members.empty())
        row.problems << RecordRules::noMembersMessage();
    for (const uint16_t member : members) {
        // A group may not list itself or contain itself through a nested group; one such finding
        // is enough, so the loop stops.
        if (member == id || image.groupContains(placed.slot, id)) {
            row.problems << tr("%1: the group would contain itself through its members.")
                                .arg(QStringLiteral("members"));
            break;
        }
        const std::optional<int> pager = image.findPager(member);
        // Each member must be a pager or group in the result, and a pager member is also held to
        // the voice and group-tone rule.
        if (!pager && !image.findGroup(member))
            row.problems << tr("%1: no pager or group has local ID %2.")
                                .arg(QStringLiteral("members"))
                                .arg(member);
        else if (pager && !image.findGroup(member) &&
                 (image.pager(*pager).receiverType() == PagerRecord::Voice ||
                  image.pager(*pager).receiverType() == PagerRecord::GroupTone))
            row.problems << tr("%1: %2").arg(QStringLiteral("members"),
                                             RecordRules::voicePagerInGroupMessage());
    }
}
