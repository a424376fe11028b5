/*
 * Compares two configuration images, with optional name tables, and lists each disagreement as an
 * ImageDifference that can be printed as a line or written as JSON. A single Comparison object
 * holds both images and both name tables. Its run method calls one compare step per Section, in
 * enum order, and each step appends to a shared vector. Every field is first rendered to text by
 * the small formatting helpers, and only differing texts are recorded. line and toJson then look
 * up each section's subject pattern in SectionTexts and each field's label in FieldLabels.
 */
#include "ImageDiff.h"

#include <QCoreApplication>

#include <iterator>
#include <map>

namespace {

using Section = ImageDifference::Section;
using Change = ImageDifference::Change;

// Indexed by the raw receiverType value through named, so a value past the end, such as 6, prints
// as its number instead of a name.
const char* const ReceiverTypeNames[] = {"Beeper",  "Numeric", "Alpha Numeric",
                                         "Coaster", "Voice",   "Group Tone"};
// Indexed by inputType the same way; the value 4 or any negative value prints as the plain number.
const char* const InputTypeNames[] = {"Disabled", "Normally Open", "Normally Closed",
                                      "State Change"};

// How a line calls a record's field; settings and labels go by their field names alone.
struct FieldLabel {
    const char* field;
    const char* label;
};
// Searched linearly by fieldLabel. A field missing here, such as a label or a setting name, gets
// no label, and its line shows only the subject and the two values.
const FieldLabel FieldLabels[] = {
    {"capcode", QT_TRANSLATE_NOOP("ImageDiff", "cap code")},
    {"receiverType", QT_TRANSLATE_NOOP("ImageDiff", "receiver type")},
    {"capWord", QT_TRANSLATE_NOOP("ImageDiff", "cap word bits 24-31")},
    {"name", QT_TRANSLATE_NOOP("ImageDiff", "name")},
    {"rotary", QT_TRANSLATE_NOOP("ImageDiff", "rotary")},
    {"groupFlags", QT_TRANSLATE_NOOP("ImageDiff", "group flags")},
    {"members", QT_TRANSLATE_NOOP("ImageDiff", "member order")},
    {"inputType", QT_TRANSLATE_NOOP("ImageDiff", "input type")},
    {"delay", QT_TRANSLATE_NOOP("ImageDiff", "delay")},
    {"firstTarget", QT_TRANSLATE_NOOP("ImageDiff", "1st pager")},
    {"secondTarget", QT_TRANSLATE_NOOP("ImageDiff", "2nd pager")},
    {"escalation", QT_TRANSLATE_NOOP("ImageDiff", "escalation")},
    {"tone", QT_TRANSLATE_NOOP("ImageDiff", "tone")},
    {"sendReset", QT_TRANSLATE_NOOP("ImageDiff", "send reset")},
    {"alarmFlags", QT_TRANSLATE_NOOP("ImageDiff", "alarm flags")},
    {"message", QT_TRANSLATE_NOOP("ImageDiff", "message")},
    {"target", QT_TRANSLATE_NOOP("ImageDiff", "target")},
    {"timeOfDay", QT_TRANSLATE_NOOP("ImageDiff", "time")},
    {"text", QT_TRANSLATE_NOOP("ImageDiff", "text")},
};

// Each section's name in JSON and how a line names one of its items, in the order of Section.
struct SectionText {
    const char* name;
    const char* subject;
};
// Indexed by static_cast<int>(Section), so entries must stay in enum order. Members shares the
// "group %1" subject because its items are group local IDs.
const SectionText SectionTexts[] = {
    {"labels", QT_TRANSLATE_NOOP("ImageDiff", "label %1")},
    {"pagers", QT_TRANSLATE_NOOP("ImageDiff", "pager %1")},
    {"groups", QT_TRANSLATE_NOOP("ImageDiff", "group %1")},
    {"members", QT_TRANSLATE_NOOP("ImageDiff", "group %1")},
    {"alarms", QT_TRANSLATE_NOOP("ImageDiff", "alarm input %1")},
    {"reminders", QT_TRANSLATE_NOOP("ImageDiff", "reminder %1")},
    {"commonMessages", QT_TRANSLATE_NOOP("ImageDiff", "common message %1")},
    {"functionKeys", QT_TRANSLATE_NOOP("ImageDiff", "key %1")},
    {"settings", QT_TRANSLATE_NOOP("ImageDiff", "setting %1")},
};
// Catches a missing or extra entry as long as Settings remains the last enumerator of Section.
static_assert(std::size(SectionTexts) == static_cast<size_t>(Section::Settings) + 1);

// The "ImageDiff" context matches the QT_TRANSLATE_NOOP markers above. With no translation loaded,
// the English source text comes back unchanged.
QString translated(const char* text)
{
    return QCoreApplication::translate("ImageDiff", text);
}

QString number(uint32_t value)
{
    return QString::number(value);
}

QString hexByte(uint8_t value)
{
    // Always two upper-case hex digits, for example 10 becomes "0x0A" and 255 becomes "0xFF".
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, u'0');
}

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// A free reference (NoLocalId) reads "none" rather than its raw number.
QString localId(uint16_t id)
{
    return id == ConfigurationImage::NoLocalId ? QStringLiteral("none") : number(id);
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

QString tone(int value)
{
    // Tones 0-3 read as letters A-D, for example 2 becomes "C"; any other value falls back to its
    // number.
    return value >= 0 && value <= 3 ? QString(QChar(u'A' + value)) : QString::number(value);
}

template <size_t N> QString named(const char* const (&names)[N], int value)
{
    // N is deduced from the array, so the bound check always matches the table passed in; a
    // negative value also falls back to its number.
    return value >= 0 && static_cast<size_t>(value) < N ? QString::fromLatin1(names[value])
                                                        : QString::number(value);
}

QString timeOfDay(uint16_t minutes)
{
    // Values of a full day or more cannot be a clock time and are shown raw. Otherwise, for
    // example, 605 becomes "10:05".
    if (minutes >= 24 * 60)
        return number(minutes);
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Local IDs to the slots that hold them, in slot order.
std::map<uint16_t, std::vector<int>> slotsByLocalId(const ConfigurationImage& image, bool groups)
{
    // std::map keeps IDs ascending and each vector is filled in slot order, which is the pairing
    // order compareMatched relies on. Free slots (NoLocalId) are skipped, so their contents are
    // never compared.
    std::map<uint16_t, std::vector<int>> held;
    const int count = groups ? ConfigurationImage::GroupCount : ConfigurationImage::PagerCount;
    for (int slot = 0; slot < count; ++slot) {
        const uint16_t id = groups ? image.group(slot).localId() : image.pager(slot).localId();
        if (id != ConfigurationImage::NoLocalId)
            held[id].push_back(slot);
    }
    return held;
}

// A member list as its ten slots show it, empty slots as "-", trailing ones left out.
QString memberSlots(const ConstGroupRecord& group)
{
    // Every one of the MemberCount positions is rendered, so interior gaps stay visible. For
    // example, members 5, none, 7 and then all free give "5, -, 7", and a member moving to another
    // position changes the text.
    QStringList ids;
    for (int i = 0; i < GroupRecord::MemberCount; ++i) {
        const uint16_t id = group.member(i);
        ids << (id == ConfigurationImage::NoLocalId ? QStringLiteral("-") : number(id));
    }
    while (!ids.isEmpty() && ids.last() == u"-")
        ids.removeLast();
    return ids.join(QStringLiteral(", "));
}

// Used once per compare call. run moves differences_ out, so a second run on the same object would
// start from an empty vector.
class Comparison {
public:
    Comparison(const ConfigurationImage& before, const ConfigurationImage& after,
               const NameTable* beforeNames, const NameTable* afterNames,
               ImageDiff::Options options)
        : before_(before)
        , after_(after)
        , beforeNames_(beforeNames)
        , afterNames_(afterNames)
        , options_(options)
    {}

    // The call order is the order of sections in the result, so it must follow the Section enum
    // for the documented ordering to hold.
    std::vector<ImageDifference> run()
    {
        compareLabels();
        compareMatched(false);
        compareMatched(true);
        compareMembers();
        compareAlarms();
        compareReminders();
        compareCommonMessages();
        compareFunctionKeys();
        compareSettings();
        return std::move(differences_);
    }

private:
    // Appends unconditionally. Added and Removed entries go straight here, while field comparisons
    // go through changed.
    void add(Section section, Change change, const QString& item, const QString& itemName,
             const QString& field, const QString& before, const QString& after)
    {
        differences_.push_back({.section = section,
                                .change = change,
                                .item = item,
                                .itemName = itemName,
                                .field = field,
                                .before = before,
                                .after = after});
    }
    void changed(Section section, const QString& item, const QString& itemName, const char* field,
                 const QString& before, const QString& after)
    {
        // The comparison is made on the rendered texts, so the formatting helper decides what
        // counts as a difference. For example, only the shown top byte of capWord is compared.
        if (before != after)
            add(section, Change::Changed, item, itemName, QString::fromLatin1(field), before,
                after);
    }

    static QString nameIn(const NameTable* names, uint16_t id)
    {
        // Returns empty when the table is null, lacks the ID, or only holds the ID's own key as a
        // name, so unnamed records show no quoted name.
        if (!names || !names->contains(id))
            return {};
        const QString name = names->name(id);
        // The recipient list gives every unnamed pager its number as a name; that names nothing.
        return name == NameTable::keyFor(id) ? QString() : name;
    }
    QString displayName(uint16_t id) const
    {
        // The after table wins, so a renamed record is shown by its new name; the before table
        // serves records that exist only before.
        const QString name = nameIn(afterNames_, id);
        return name.isEmpty() ? nameIn(beforeNames_, id) : name;
    }

    void compareLabels()
    {
        // Each label is both the item and the field. Because FieldLabels has no entries for these
        // names, a line reads like `label header: "A" -> "B"`.
        const std::pair<const char*, ImageField> labels[] = {
            {"header", ConfigurationImage::header},
            {"startupLabel1", ConfigurationImage::startupLabel1},
            {"startupLabel2Line1", ConfigurationImage::startupLabel2Line1},
            {"startupLabel2Line2", ConfigurationImage::startupLabel2Line2},
        };
        for (const auto& [name, field] : labels)
            changed(Section::Labels, QString::fromLatin1(name), {}, name,
                    quoted(before_.textAt(field)), quoted(after_.textAt(field)));
    }

    // Summary used as the before or after value of a pager that was added or removed.
    static QString pagerSummary(const ConstPagerRecord& pager)
    {
        return QStringLiteral("cap code %1, %2")
            .arg(pager.capcode())
            .arg(named(ReceiverTypeNames, pager.receiverType()));
    }
    // Reads the member list through image.members, which may differ from the raw ten slots
    // memberSlots shows, and prints "none" when it is empty.
    static QString groupSummary(const ConfigurationImage& image, int slot)
    {
        const ConstGroupRecord group = image.group(slot);
        QStringList members;
        for (uint16_t id : image.members(slot))
            members << number(id);
        return QStringLiteral("members %1; rotary %2; group flags %3")
            .arg(members.isEmpty() ? QStringLiteral("none") : members.join(QStringLiteral(", ")),
                 onOff(group.isRotary()), hexByte(group.groupFlags()));
    }

    void comparePagers(const QString& item, const QString& name, int beforeSlot, int afterSlot)
    {
        const ConstPagerRecord a = before_.pager(beforeSlot);
        const ConstPagerRecord b = after_.pager(afterSlot);
        changed(Section::Pagers, item, name, "capcode", number(a.capcode()), number(b.capcode()));
        changed(Section::Pagers, item, name, "receiverType",
                named(ReceiverTypeNames, a.receiverType()),
                named(ReceiverTypeNames, b.receiverType()));
        // Only bits 24-31 of capWord are rendered, so a difference confined to lower bits produces
        // no capWord entry here.
        changed(Section::Pagers, item, name, "capWord",
                hexByte(static_cast<uint8_t>(a.capWord() >> 24)),
                hexByte(static_cast<uint8_t>(b.capWord() >> 24)));
    }
    void compareGroups(const QString& item, const QString& name, int beforeSlot, int afterSlot)
    {
        const ConstGroupRecord a = before_.group(beforeSlot);
        const ConstGroupRecord b = after_.group(afterSlot);
        changed(Section::Groups, item, name, "rotary", onOff(a.isRotary()), onOff(b.isRotary()));
        // The rotary bit is reported under "rotary". groupFlags is reported only when some other
        // bit differs, and then it shows the full bytes, rotary bit included.
        const auto uninterpreted = [](const ConstGroupRecord& group) {
            return static_cast<uint8_t>(group.groupFlags() & ~GroupRecord::RotaryFlag);
        };
        if (uninterpreted(a) != uninterpreted(b))
            changed(Section::Groups, item, name, "groupFlags", hexByte(a.groupFlags()),
                    hexByte(b.groupFlags()));
    }

    // Pagers (or groups) by local ID: added, removed, and the fields of those in both.
    void compareMatched(bool groups)
    {
        const Section section = groups ? Section::Groups : Section::Pagers;
        const auto beforeSlots = slotsByLocalId(before_, groups);
        const auto afterSlots = slotsByLocalId(after_, groups);
        // Merges both sides, so an ID present on only one side gets an empty vector on the other
        // and all its slots fall into the added or removed loops.
        std::map<uint16_t, std::pair<std::vector<int>, std::vector<int>>> all;
        for (const auto& [id, held] : beforeSlots)
            all[id].first = held;
        for (const auto& [id, held] : afterSlots)
            all[id].second = held;
        for (const auto& [id, held] : all) {
            const QString item = number(id);
            const QString name = displayName(id);
            const auto& [a, b] = held;
            // Example: an ID held in slots 3 and 9 before and slot 4 after gives paired = 1. Slots
            // 3 and 4 are compared field by field, and slot 9 is reported as removed.
            const size_t paired = std::min(a.size(), b.size());
            for (size_t i = 0; i < paired; ++i) {
                if (groups)
                    compareGroups(item, name, a[i], b[i]);
                else
                    comparePagers(item, name, a[i], b[i]);
            }
            for (size_t i = paired; i < a.size(); ++i)
                add(section, Change::Removed, item, name, {},
                    groups ? groupSummary(before_, a[i]) : pagerSummary(before_.pager(a[i])), {});
            for (size_t i = paired; i < b.size(); ++i)
                add(section, Change::Added, item, name, {}, {},
                    groups ? groupSummary(after_, b[i]) : pagerSummary(after_.pager(b[i])));
            // Names are compared only for IDs with at least one paired slot. Added or removed
            // records carry their name only through itemName.
            if (options_.compareNames && paired > 0)
                changed(section, item, name, "name", quoted(nameIn(beforeNames_, id)),
                        quoted(nameIn(afterNames_, id)));
        }
    }

    // The members of the groups in both images: who joined, who left, and the order of the list
    // when no one did.
    void compareMembers()
    {
        const auto beforeSlots = slotsByLocalId(before_, true);
        const auto afterSlots = slotsByLocalId(after_, true);
        // Iterates the before groups and skips IDs missing after, because compareMatched already
        // reported those groups as added or removed.
        for (const auto& [id, a] : beforeSlots) {
            const auto found = afterSlots.find(id);
            if (found == afterSlots.end())
                continue;
            const std::vector<int>& b = found->second;
            const QString item = number(id);
            const QString name = displayName(id);
            // Groups sharing one ID are paired in slot order, as in compareMatched; extra slots
            // get no member comparison.
            for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
                const std::vector<uint16_t> was = before_.members(a[i]);
                const std::vector<uint16_t> is = after_.members(b[i]);
                // A per-member count of after minus before. Example: was 1, 2, 2 and is 2, 3 give
                // 1 at -1, 2 at -1 and 3 at +1.
                std::map<uint16_t, int> balance;
                for (uint16_t member : was)
                    --balance[member];
                for (uint16_t member : is)
                    ++balance[member];
                bool joinedOrLeft = false;
                for (uint16_t member : was) {
                    // Moving the balance toward zero on each report means a member listed several
                    // times is reported only as often as its count changed. In the example, member
                    // 2 is removed once, not twice.
                    if (balance[member] < 0) {
                        ++balance[member];
                        joinedOrLeft = true;
                        add(Section::Members, Change::Removed, item, name,
                            QStringLiteral("members"), number(member), {});
                    }
                }
                for (uint16_t member : is) {
                    if (balance[member] > 0) {
                        --balance[member];
                        joinedOrLeft = true;
                        add(Section::Members, Change::Added, item, name, QStringLiteral("members"),
                            {}, number(member));
                    }
                }
                // Order is compared only when both lists hold the same members with the same
                // counts; otherwise the joins and leaves already describe the change.
                if (!joinedOrLeft)
                    changed(Section::Members, item, name, "members",
                            memberSlots(before_.group(a[i])), memberSlots(after_.group(b[i])));
            }
        }
    }

    void compareAlarms()
    {
        for (int i = 0; i < ConfigurationImage::AlarmCount; ++i) {
            const ConstAlarmRecord a = before_.alarm(i);
            const ConstAlarmRecord b = after_.alarm(i);
            // Alarm inputs are numbered from 1, unlike common messages, which are numbered from 0.
            const QString item = number(static_cast<uint32_t>(i + 1));
            const auto field = [&](const char* name, const QString& was, const QString& is) {
                changed(Section::Alarms, item, {}, name, was, is);
            };
            field("inputType", named(InputTypeNames, a.inputType()),
                  named(InputTypeNames, b.inputType()));
            field("delay", number(a.delay()), number(b.delay()));
            field("firstTarget", localId(a.firstTarget()), localId(b.firstTarget()));
            field("secondTarget", localId(a.secondTarget()), localId(b.secondTarget()));
            field("escalation", number(a.escalation()), number(b.escalation()));
            field("tone", tone(a.tone()), tone(b.tone()));
            field("sendReset", onOff(a.sendReset()), onOff(b.sendReset()));
            // tone and sendReset already have their own entries, so alarmFlags is reported only
            // when the remaining bits differ. The shown bytes still include all bits.
            constexpr uint8_t Interpreted = AlarmRecord::ToneMask | AlarmRecord::SendResetFlag;
            if ((a.alarmFlags() & ~Interpreted) != (b.alarmFlags() & ~Interpreted))
                field("alarmFlags", hexByte(a.alarmFlags()), hexByte(b.alarmFlags()));
            field("message", quoted(a.message()), quoted(b.message()));
        }
    }

    void compareReminders()
    {
        for (int i = 0; i < ConfigurationImage::ReminderCount; ++i) {
            const ConstReminderRecord a = before_.reminder(i);
            const ConstReminderRecord b = after_.reminder(i);
            const QString item = number(static_cast<uint32_t>(i + 1));
            changed(Section::Reminders, item, {}, "target", localId(a.target()),
                    localId(b.target()));
            changed(Section::Reminders, item, {}, "timeOfDay", timeOfDay(a.timeOfDay()),
                    timeOfDay(b.timeOfDay()));
            changed(Section::Reminders, item, {}, "message", quoted(a.message()),
                    quoted(b.message()));
        }
    }

    void compareCommonMessages()
    {
        for (int i = 0; i < ConfigurationImage::CommonMessageCount; ++i)
            changed(Section::CommonMessages, number(static_cast<uint32_t>(i)), {}, "text",
                    quoted(before_.commonMessage(i).text()),
                    quoted(after_.commonMessage(i).text()));
    }

    void compareFunctionKeys()
    {
        for (int i = 0; i < ConfigurationImage::FunctionKeyCount; ++i) {
            const ConstFunctionKeyRecord a = before_.functionKey(i);
            const ConstFunctionKeyRecord b = after_.functionKey(i);
            // Function keys are identified by their names rather than by numbers.
            const QString item = QString::fromLatin1(ConfigurationImage::FunctionKeyNames[i]);
            changed(Section::FunctionKeys, item, {}, "target", localId(a.target()),
                    localId(b.target()));
            changed(Section::FunctionKeys, item, {}, "message", quoted(a.message()),
                    quoted(b.message()));
            changed(Section::FunctionKeys, item, {}, "tone", tone(a.tone()), tone(b.tone()));
        }
    }

    void compareSettings()
    {
        const ConstUnitSettings a = before_.settings();
        const ConstUnitSettings b = after_.settings();
        // Settings come in fieldTable order. Text fields are quoted and all others are shown as
        // numbers.
        for (const UnitSettings::FieldInfo& info : UnitSettings::fieldTable) {
            const auto value = [&info](const ConstUnitSettings& settings) {
                return info.text ? quoted(settings.text(info.field))
                                 : number(settings.value(info.field));
            };
            changed(Section::Settings, QString::fromLatin1(info.name), {}, info.name, value(a),
                    value(b));
        }
    }

    // References to the caller's images; they must outlive the Comparison, which compare
    // guarantees by running it as a temporary.
    const ConfigurationImage& before_;
    const ConfigurationImage& after_;
    const NameTable* beforeNames_;
    const NameTable* afterNames_;
    ImageDiff::Options options_;
    std::vector<ImageDifference> differences_;
};

QString subject(const ImageDifference& difference)
{
    // Fills the section's subject pattern with the item and, when a display name exists, appends
    // it quoted, for example `pager 12 "Bar 4"`.
    QString text =
        translated(SectionTexts[static_cast<int>(difference.section)].subject).arg(difference.item);
    if (!difference.itemName.isEmpty())
        text += u' ' + quoted(difference.itemName);
    return text;
}

QString fieldLabel(const QString& field)
{
    for (const FieldLabel& label : FieldLabels)
        if (field == QLatin1String(label.field))
            return translated(label.label);
    return {};
}

} // namespace

QString ImageDifference::line() const
{
    const QString who = subject(*this);
    // Member joins and leaves have their own wording, with the member's ID in after or before. A
    // changed member order falls through to the general form with the "member order" label.
    if (section == Section::Members && change != Change::Changed) {
        return change == Change::Added
                   ? translated(QT_TRANSLATE_NOOP("ImageDiff", "%1: member %2 added"))
                         .arg(who, after)
                   : translated(QT_TRANSLATE_NOOP("ImageDiff", "%1: member %2 removed"))
                         .arg(who, before);
    }
    if (change == Change::Added)
        return translated(QT_TRANSLATE_NOOP("ImageDiff", "%1 added: %2")).arg(who, after);
    if (change == Change::Removed)
        return translated(QT_TRANSLATE_NOOP("ImageDiff", "%1 removed: %2")).arg(who, before);
    // Fields without a label, such as label and setting names, rely on the subject to say which
    // field changed.
    const QString label = fieldLabel(field);
    if (label.isEmpty())
        return QStringLiteral("%1: %2 -> %3").arg(who, before, after);
    return QStringLiteral("%1: %2 %3 -> %4").arg(who, label, before, after);
}

QString ImageDifference::sectionName(Section section)
{
    return QString::fromLatin1(SectionTexts[static_cast<int>(section)].name);
}

QJsonObject ImageDifference::toJson() const
{
    // Indexed by static_cast<int>(change), so the order must match Change: Changed, Added,
    // Removed.
    const char* const changes[] = {"changed", "added", "removed"};
    QJsonObject object{
        {QStringLiteral("section"), sectionName(section)},
        {QStringLiteral("change"), QString::fromLatin1(changes[static_cast<int>(change)])},
        {QStringLiteral("item"), item},
        {QStringLiteral("field"), field},
        {QStringLiteral("before"), before},
        {QStringLiteral("after"), after},
        {QStringLiteral("line"), line()}};
    // The "name" key is present only when the record has a display name; every other key is always
    // written, even when empty.
    if (!itemName.isEmpty())
        object.insert(QStringLiteral("name"), itemName);
    return object;
}

std::vector<ImageDifference> ImageDiff::compare(const ConfigurationImage& before,
                                                const ConfigurationImage& after,
                                                const NameTable* beforeNames,
                                                const NameTable* afterNames, Options options)
{
    // A temporary Comparison per call, so separate calls share no state.
    return Comparison(before, after, beforeNames, afterNames, options).run();
}

QJsonArray ImageDiff::toJson(const std::vector<ImageDifference>& differences)
{
    // Keeps the order compare produced: section, then ascending ID or entry number.
    QJsonArray array;
    for (const ImageDifference& difference : differences)
        array.append(difference.toJson());
    return array;
}
