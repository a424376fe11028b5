#pragma once

#include "ConfigurationImage.h"
#include "Database.h"
#include "NameTable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

// One thing two configuration images (and their name tables) disagree on.
struct ImageDifference {
    enum class Section {
        Labels,
        Pagers,
        Groups,
        Members,
        Alarms,
        Reminders,
        CommonMessages,
        FunctionKeys,
        Settings,
    };
    enum class Change { Changed, Added, Removed };

    Section section = Section::Labels;
    Change change = Change::Changed;
    // Which record: a pager's or group's local ID, alarm input 1-4, reminder 1-10, common
    // message 0-9, "F1" to "Del F4", a setting's or label's field name.
    QString item = {};
    // The display name of the pager or group the item is, empty when it has none.
    QString itemName = {};
    // The field as `tavolux-cli dump` names it ("capcode", "members", "answerRings", ...); for a
    // pager or group added or removed, empty; for a member added or removed, "members".
    QString field = {};
    // As text: numbers in decimal, flag bytes in hex, texts quoted, "none" for no local ID. For
    // an added or removed record, a summary of it; for a member, its local ID.
    QString before = {};
    QString after = {};

    // `pager 12 "Bar 4": cap code 1234 -> 1240`; translated when the program loaded a
    // translation (the command line loads none, so it prints English).
    QString line() const;
    QJsonObject toJson() const;
    static QString sectionName(Section section);
};

// What differs between two images. Pagers and groups are matched by local ID, not by slot: the
// editors put a new record into the first free slot, so a pager deleted and entered again, or a
// database saved by another console, would otherwise show every record behind it as changed
// although the unit pages alike. A record that only moved to another slot is therefore no
// difference. When an image gives one local ID to several slots (possible in a file or from the
// unit), those slots are paired in slot order.
//
// Everything else is compared field by field, the bits this program carries without using
// (cap word bits 24-31, group flags other than rotary, alarm flags bits 4-7, auxiliaryCode and
// the reserved flags) included: what a backup restores must show. Bytes after a text's end, free
// slots' contents and the checksum carry nothing and are not compared.
class ImageDiff {
public:
    struct Options {
        // Compare the display names of the pagers and groups present in both.
        bool compareNames = false;
    };

    // Differences from `before` to `after`, section by section in the order of Section; within
    // a section by ascending local ID or entry number. The display names come from afterNames,
    // else beforeNames (either may be null).
    static std::vector<ImageDifference> compare(const ConfigurationImage& before,
                                                const ConfigurationImage& after,
                                                const NameTable* beforeNames,
                                                const NameTable* afterNames, Options options);
    static std::vector<ImageDifference> compare(const Database& before, const Database& after,
                                                Options options)
    {
        return compare(before.image(), after.image(), &before.names(), &after.names(), options);
    }

    static QJsonArray toJson(const std::vector<ImageDifference>& differences);
};
