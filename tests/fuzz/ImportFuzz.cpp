// A file handed to File > Import Pagers or tavolux-cli import, from any bytes: a spreadsheet's
// text or a dump. It is refused whole with a reason, or every row has an outcome: a refused row
// says why and changes nothing, the others leave a database the editors could have made, the
// database planned against is never touched, and the same file planned again against the result
// finds nothing left to do.
#include "FuzzCheck.h"
#include "ImportPlan.h"

#include <cstddef>
#include <cstdint>

namespace {

const Database& site()
{
    static const Database database = [] {
        Database made;
        ConfigurationImage& image = made.image();
        PagerRecord bar = image.pager(0);
        bar.setLocalId(12);
        bar.setCapcode(1012);
        bar.setReceiverType(PagerRecord::AlphaNumeric);
        PagerRecord cellar = image.pager(1);
        cellar.setLocalId(14);
        cellar.setCapcode(1014);
        cellar.setReceiverType(PagerRecord::Voice);
        GroupRecord floor = image.group(0);
        floor.setLocalId(300);
        floor.setMember(0, 12);
        made.names().setName(12, QStringLiteral("Bar"));
        made.names().setName(14, QStringLiteral("Cellar"));
        made.names().setName(300, QStringLiteral("Floor"));
        return made;
    }();
    return database;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Database& target = site();
    const ConfigurationImage::Bytes before = target.image().bytes();
    const ImportPlan plan = ImportPlan::fromBytes(bytes, target);
    FUZZ_CHECK(target.image().bytes() == before);

    if (!plan.isValid()) {
        FUZZ_CHECK(!plan.error().isEmpty());
        FUZZ_CHECK(plan.rows().isEmpty());
        FUZZ_CHECK(plan.result().image().bytes() == before);
        return 0;
    }
    for (const ImportRow& row : plan.rows()) {
        FUZZ_CHECK((row.action == ImportRow::Action::Refused) == !row.problems.isEmpty());
        FUZZ_CHECK(row.action != ImportRow::Action::Changed || !row.changes.isEmpty());
        FUZZ_CHECK(!ImportPlan::describe(row).isEmpty());
    }
    const ConfigurationImage& result = plan.result().image();
    FUZZ_CHECK(result.countPagers() <= ConfigurationImage::PagerCount);
    FUZZ_CHECK(result.countGroups() <= ConfigurationImage::GroupCount);
    if (plan.kind() == ImportPlan::Kind::Dump && plan.hasRefused())
        FUZZ_CHECK(result.bytes() == before);

    Database applied = target;
    plan.apply(applied);
    FUZZ_CHECK(applied.isModified() == plan.changesAnything());
    if (plan.changesAnything())
        FUZZ_CHECK(applied.image().bytes() == result.bytes());

    // What a spreadsheet's rows brought in is there: the same file again changes nothing.
    if (plan.kind() != ImportPlan::Kind::Dump) {
        for (int slot = 0; slot < ConfigurationImage::PagerCount; ++slot) {
            const auto pager = result.pager(slot);
            if (!pager.isFree() && target.image().pager(slot).capWord() != pager.capWord())
                FUZZ_CHECK(ConfigurationImage::isValidCapcode(pager.capcode()));
        }
        const ImportPlan again = ImportPlan::fromBytes(bytes, plan.result());
        FUZZ_CHECK(again.isValid());
        FUZZ_CHECK(!again.changesAnything());
    }
    return 0;
}
