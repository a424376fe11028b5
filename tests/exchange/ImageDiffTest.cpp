// The differences between two images, as the diff command and the compare before a download
// list them.
#include "../support/SiteBuilder.h"

#include "ImageDiff.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Section = ImageDifference::Section;
using Change = ImageDifference::Change;

// Two pagers, a group of both and a rotary group of one; names for three of them.
void buildSite(Database& database)
{
    // Both databases of a test come from this one call, so compare finds nothing until a case
    // changes after_; pager 13 is built with no name, which is why its lines show none.
    SiteBuilder(database)
        .pager(12, 1234, "Bar 4", PagerRecord::AlphaNumeric)
        .pager(13, 1300, nullptr, PagerRecord::Beeper)
        .group(300, "Floor", {12, 13})
        .group(301, "Rota", {12}, true);
}

// Public: the cases' changes are lambdas that work on it.
class ImageDiffTest : public ::testing::Test {
public:
    // Building before_ and after_ alike is what lets every test count differences exactly: any
    // difference found comes only from what the test changed afterwards.
    void SetUp() override
    {
        buildSite(before_);
        buildSite(after_);
    }
    // Names are compared unless false is passed; WhatCarriesNothingIsNoDifference uses false to
    // show a name-only change then drops out.
    std::vector<ImageDifference> differences(bool compareNames = true) const
    {
        return ImageDiff::compare(before_, after_, {.compareNames = compareNames});
    }
    // The record comes back by value, yet the cases call setters on it and expect a difference, so
    // they rely on those setters reaching after_'s image; the id must be a pager in after_, since
    // findPager's result is dereferenced unchecked.
    PagerRecord afterPager(uint16_t id) { return image().pager(*image().findPager(id)); }
    GroupRecord afterGroup(uint16_t id) { return image().group(*image().findGroup(id)); }
    // Only after_'s image is reached through these helpers; before_ is read only by compare,
    // except where a test sets it directly.
    ConfigurationImage& image() { return after_.image(); }

    // Public so the cases' lambdas, which take the fixture by reference, can reach after_ and its
    // names.
    Database before_;
    Database after_;
};

// Table-driven: each case changes one field of one item in a freshly rebuilt after_ and must yield
// exactly that one line in its section.
TEST_F(ImageDiffTest, EachKindOfChangeIsOneDifferenceWithItsLine)
{
    // line is the exact text line() must produce, section the part of the image it is filed under,
    // and change the edit made to after_.
    struct Case {
        const char* line;
        Section section;
        std::function<void(ImageDiffTest&)> change;
    };
    const Case cases[] = {
        {R"(pager 12 "Bar 4": cap code 1234 -> 1240)", Section::Pagers,
         [](ImageDiffTest& t) {
             // 1234 is the cap code buildSite gives pager 12, which the line shows as the before
             // value.
             t.afterPager(12).setCapcode(1240);
         }},
        {R"(pager 12 "Bar 4": receiver type Alpha Numeric -> Numeric)", Section::Pagers,
         [](ImageDiffTest& t) {
             t.afterPager(12).setReceiverType(PagerRecord::Numeric);
         }},
        {R"(pager 12 "Bar 4": cap word bits 24-31 0x08 -> 0x5A)", Section::Pagers,
         [](ImageDiffTest& t) {
             // The mask keeps the low 24 bits and the OR replaces only the top byte, so the line
             // reports bits 24-31 alone, going from the built 0x08 to 0x5A.
             PagerRecord pager = t.afterPager(12);
             // A new slot has bit 27 set.
             pager.setCapWord((pager.capWord() & 0x00FFFFFFu) | 0x5A000000u);
         }},
        {R"(pager 12 "Bar 5": name "Bar 4" -> "Bar 5")", Section::Pagers,
         [](ImageDiffTest& t) {
             // The rename goes through names(), not the image, and the line's label already shows
             // the new name "Bar 5", so items are labelled with after_'s names.
             t.after_.names().setName(12, QStringLiteral("Bar 5"));
         }},
        {R"(pager 14 "Till" added: cap code 1400, Numeric)", Section::Pagers,
         [](ImageDiffTest& t) {
             // An added pager is one line listing its cap code and receiver type, not one line per
             // field.
             SiteBuilder(t.after_).pager(14, 1400, "Till", PagerRecord::Numeric);
         }},
        {R"(pager 13 removed: cap code 1300, Beeper)", Section::Pagers,
         [](ImageDiffTest& t) {
             // Pager 13 was built with no name, so its removed line carries no quoted name.
             t.image().clearPager(*t.image().findPager(13));
         }},
        {R"(group 302 "Kitchen" added: members 13, 12; rotary on; group flags 0x10)",
         Section::Groups,
         [](ImageDiffTest& t) {
             // The added line lists members in the order given, 13 then 12, together with the
             // rotary state and the group flags.
             SiteBuilder(t.after_).group(302, "Kitchen", {13, 12}, true);
         }},
        {R"(group 300 "Floor" removed: members 12, 13; rotary off; group flags 0x00)",
         Section::Groups,
         [](ImageDiffTest& t) {
             t.image().clearGroup(*t.image().findGroup(300));
         }},
        {R"(group 300 "Floor": rotary off -> on)", Section::Groups,
         [](ImageDiffTest& t) {
             // Turning rotary on yields one difference filed under Groups, with rotary reported as
             // a field of its own.
             t.afterGroup(300).setRotary(true);
         }},
        {R"(group 301 "Rota": group flags 0x10 -> 0x90)", Section::Groups,
         [](ImageDiffTest& t) {
             t.afterGroup(301).setGroupFlags(0x90);
         }},
        {R"(group 300 "Floor": group flags 0x00 -> 0x01)", Section::Groups,
         [](ImageDiffTest& t) {
             // A change in the lowest flag bit is still reported, as a whole flags byte before and
             // after.
             t.afterGroup(300).setGroupFlags(0x01);
         }},
        {R"(group 301 "Rota": member 13 added)", Section::Members,
         [](ImageDiffTest& t) {
             // Slot 1 of group 301 was empty (it was built with member 12 only); filling it is
             // filed under Members, not Groups.
             t.afterGroup(301).setMember(1, 13);
         }},
        {R"(group 300 "Floor": member 13 removed)", Section::Members,
         [](ImageDiffTest& t) {
             // NoLocalId marks an empty member slot, so clearing slot 1 removes member 13.
             t.afterGroup(300).setMember(1, ConfigurationImage::NoLocalId);
         }},
        {R"(group 300 "Floor": member order 12, 13 -> 13, 12)", Section::Members,
         [](ImageDiffTest& t) {
             // Swapping the two slots keeps the same member set, so it is one order difference,
             // not a removal and an addition.
             t.afterGroup(300).setMember(0, 13);
             t.afterGroup(300).setMember(1, 12);
         }},
        {R"(group 300 "Floor": member order 12, 13 -> 12, -, 13)", Section::Members,
         [](ImageDiffTest& t) {
             // Moving 13 from slot 1 to slot 2 leaves a gap, which the order list shows as "-":
             // 12, -, 13.
             t.afterGroup(300).setMember(1, ConfigurationImage::NoLocalId);
             t.afterGroup(300).setMember(2, 13);
         }},
        {R"(alarm input 1: input type Disabled -> Normally Closed)", Section::Alarms,
         [](ImageDiffTest& t) {
             // Alarm inputs are indexed from 0 here but numbered from 1 in lines: alarm(0) is
             // "alarm input 1".
             t.image().alarm(0).setInputType(AlarmRecord::NormallyClosed);
         }},
        {R"(alarm input 2: delay 0 -> 15)", Section::Alarms,
         [](ImageDiffTest& t) {
             t.image().alarm(1).setDelay(15);
         }},
        {R"(alarm input 3: 1st pager none -> 12)", Section::Alarms,
         [](ImageDiffTest& t) {
             t.image().alarm(2).setFirstTarget(12);
         }},
        {R"(alarm input 4: 2nd pager none -> 300)", Section::Alarms,
         [](ImageDiffTest& t) {
             t.image().alarm(3).setSecondTarget(300);
         }},
        {R"(alarm input 1: escalation 60 -> 90)", Section::Alarms,
         [](ImageDiffTest& t) {
             t.image().alarm(0).setEscalation(90);
         }},
        {R"(alarm input 2: tone C -> A)", Section::Alarms,
         [](ImageDiffTest& t) {
             // Tones are shown as letters from their index: 0 reads A here, and in the function
             // key case 3 reads D.
             t.image().alarm(1).setTone(0);
         }},
        {R"(alarm input 3: send reset off -> on)", Section::Alarms,
         [](ImageDiffTest& t) {
             t.image().alarm(2).setSendReset(true);
         }},
        {R"(alarm input 4: alarm flags 0x02 -> 0x42)", Section::Alarms,
         [](ImageDiffTest& t) {
             t.image().alarm(3).setAlarmFlags(0x42);
         }},
        {R"(alarm input 1: message "" -> "Door open")", Section::Alarms,
         [](ImageDiffTest& t) {
             t.image().alarm(0).setMessage(QStringLiteral("Door open"));
         }},
        {R"(reminder 1: target none -> 12)", Section::Reminders,
         [](ImageDiffTest& t) {
             t.image().reminder(0).setTarget(12);
         }},
        {R"(reminder 10: time 00:00 -> 07:30)", Section::Reminders,
         [](ImageDiffTest& t) {
             // Time of day is set in minutes: 7 * 60 + 30 = 450, shown as 07:30; reminder(9) is
             // "reminder 10".
             t.image().reminder(9).setTimeOfDay(7 * 60 + 30);
         }},
        {R"(reminder 5: message "" -> "Stock")", Section::Reminders,
         [](ImageDiffTest& t) {
             t.image().reminder(4).setMessage(QStringLiteral("Stock"));
         }},
        {R"(common message 0: text "" -> "Coffee")", Section::CommonMessages,
         [](ImageDiffTest& t) {
             // Common messages keep their 0-based index in the line, unlike alarms and reminders.
             t.image().commonMessage(0).setText(QStringLiteral("Coffee"));
         }},
        {R"(key F1: target none -> 12)", Section::FunctionKeys,
         [](ImageDiffTest& t) {
             t.image().functionKey(0).setTarget(12);
         }},
        {R"(key Del F4: message "" -> "Hi")", Section::FunctionKeys,
         [](ImageDiffTest& t) {
             // functionKey(7) is labelled "Del F4" while functionKey(0) is "F1", so key labels do
             // not simply follow index + 1.
             t.image().functionKey(7).setMessage(QStringLiteral("Hi"));
         }},
        {R"(key F3: tone A -> D)", Section::FunctionKeys,
         [](ImageDiffTest& t) {
             t.image().functionKey(2).setTone(3);
         }},
        {R"(setting answerRings: 2 -> 3)", Section::Settings,
         [](ImageDiffTest& t) {
             t.image().settings().setValue(UnitSettings::answerRings, 3);
         }},
        {R"(setting administratorPassword: "" -> "123456")", Section::Settings,
         [](ImageDiffTest& t) {
             // Text settings are shown quoted, numeric ones bare.
             t.image().settings().setText(UnitSettings::administratorPassword,
                                          QStringLiteral("123456"));
         }},
        {R"(setting auxiliaryCode: "730264" -> "111111")", Section::Settings,
         [](ImageDiffTest& t) {
             t.image().settings().setText(UnitSettings::auxiliaryCode, QStringLiteral("111111"));
         }},
        {R"(setting reservedFlagC: 1 -> 0)", Section::Settings,
         [](ImageDiffTest& t) {
             t.image().settings().setValue(UnitSettings::reservedFlagC, 0);
         }},
        {R"(label startupLabel1: "BrindlecoSignals" -> "Bar")", Section::Labels,
         [](ImageDiffTest& t) {
             // Labels have a section of their own, apart from Settings.
             t.image().setTextAt(ConfigurationImage::startupLabel1, QStringLiteral("Bar"));
         }},
    };
    // Each case starts over: after_ is replaced by a new Database and rebuilt, so no earlier
    // case's change leaks in, while before_ keeps what SetUp built.
    for (const Case& c : cases) {
        // Puts the case's line into any failure message, telling the cases of one loop apart.
        SCOPED_TRACE(c.line);
        after_ = Database();
        buildSite(after_);
        c.change(*this);
        const std::vector<ImageDifference> found = differences();
        // ASSERT stops the whole test at the first case with a wrong count, before found[0] could
        // be read from an empty vector.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].line().toStdString(), c.line);
        EXPECT_EQ(found[0].section, c.section);
    }
}

TEST_F(ImageDiffTest, WhatCarriesNothingIsNoDifference)
{
    // Pager 12 moved to the last slot.
    const int slot = *image().findPager(12);
    // The cap word is read before clearPager, so the copy written into the last slot matches what
    // pager 12 held.
    const uint32_t capWord = image().pager(slot).capWord();
    image().clearPager(slot);
    PagerRecord moved = image().pager(ConfigurationImage::PagerCount - 1);
    // Same local ID and cap word in another slot: an empty result shows pagers are paired by local
    // ID, not by slot position.
    moved.setLocalId(12);
    moved.setCapWord(capWord);
    // Bytes behind a text's end, and the checksum.
    image().commonMessage(3).setText(QStringLiteral("Long enough to leave bytes"));
    image().commonMessage(3).setText(QString());
    before_.image().commonMessage(3).setText(QString());
    // Bumps the checksum by one; the cast wraps 65535 to 0, so the change is always made.
    image().setChecksum(static_cast<uint16_t>(image().checksum() + 1));
    // A name, when names are not compared.
    after_.names().setName(13, QStringLiteral("Door"));

    EXPECT_TRUE(differences(false).empty());
    // With names compared, the one name change is all that shows, and pager 13's label takes
    // after_'s name "Door" while its before value is empty.
    ASSERT_EQ(differences(true).size(), 1u);
    EXPECT_EQ(differences(true)[0].line().toStdString(), R"(pager 13 "Door": name "" -> "Door")");
}

TEST_F(ImageDiffTest, ALocalIdGivenToTwoSlotsIsPairedInSlotOrder)
{
    // Gives local ID 12 to a second slot in after_; the first slot with 12 pairs with before_'s
    // pager 12, and this one is reported as added under the name held for 12.
    SiteBuilder(after_).pager(12, 1999, nullptr, PagerRecord::Voice);
    const std::vector<ImageDifference> found = differences();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].change, Change::Added);
    EXPECT_EQ(found[0].line().toStdString(), R"(pager 12 "Bar 4" added: cap code 1999, Voice)");
}

TEST_F(ImageDiffTest, DifferencesComeBySectionAndTheirJsonNamesTheDumpsFields)
{
    // The setting is changed first and the pager last, yet the expected list runs pagers, members,
    // settings, so output follows section order, not the order of edits.
    image().settings().setValue(UnitSettings::answerRings, 5);
    // Group 300 held 12, 13; these two calls leave only 13, which is reported as 12 removed rather
    // than as a change of order.
    afterGroup(300).setMember(0, 13);
    afterGroup(300).setMember(1, ConfigurationImage::NoLocalId);
    afterPager(12).setCapcode(4321);
    const std::vector<ImageDifference> found = differences();
    QStringList lines;
    for (const ImageDifference& difference : found)
        lines << difference.line();
    EXPECT_EQ(lines, (QStringList{R"(pager 12 "Bar 4": cap code 1234 -> 4321)",
                                  R"(group 300 "Floor": member 12 removed)",
                                  R"(setting answerRings: 2 -> 5)"}));

    // One JSON object per difference, in the same order; item and before are strings even when
    // they hold numbers.
    const QJsonArray json = ImageDiff::toJson(found);
    ASSERT_EQ(json.size(), 3);
    EXPECT_EQ(json[0].toObject(), (QJsonObject{{"section", "pagers"},
                                               {"change", "changed"},
                                               {"item", "12"},
                                               {"name", "Bar 4"},
                                               {"field", "capcode"},
                                               {"before", "1234"},
                                               {"after", "4321"},
                                               {"line", lines[0]}}));
    EXPECT_EQ(json[1].toObject().value(QStringLiteral("section")).toString(),
              QStringLiteral("members"));
    EXPECT_EQ(json[1].toObject().value(QStringLiteral("change")).toString(),
              QStringLiteral("removed"));
    // For a member removal, before holds the removed member's local ID.
    EXPECT_EQ(json[1].toObject().value(QStringLiteral("before")).toString(), QStringLiteral("12"));
    EXPECT_EQ(json[2].toObject().value(QStringLiteral("field")).toString(),
              QStringLiteral("answerRings"));
}

} // namespace
