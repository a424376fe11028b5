/*
 * Turns an import file's bytes into an ImportPlan. planBytes sends a JSON object to DumpImport;
 * anything else is parsed as a table whose header decides between pager rows and group rows.
 * ImportPlanner is a friend that writes the plan's error, kind, columns, notes, rows and result
 * directly, and every row's edits go into result_, a copy of the target. Pager rows are written
 * into that copy as soon as they pass. Group rows are collected first and then placed again and
 * again until no placed row is refused, because members may name groups of later rows.
 */
#include "ImportPlan.h"

#include "DumpImport.h"
#include "ImportTable.h"
#include "NameCollation.h"
#include "RecordRules.h"
#include "RegularFile.h"
#include "UnitText.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <set>

namespace {

// The columns the planner reads; the order a header gives them in is kept separately in
// columnOrder_.
enum class Column { Name, CapCode, LocalId, ReceiverType, Rotary, Members };

// A column's title in the reports (how the preview shows it) and every spelling a header may
// give it: the English and Spanish titles, with and without accents.
struct ColumnSpelling {
    Column column;
    const char* title;
    std::initializer_list<const char*> spellings;
};

// Headers are compared after folded(), so every spelling here is lower case; the titles are marked
// for translation and translated in titleOf.
const ColumnSpelling Spellings[] = {
    {Column::Name, QT_TRANSLATE_NOOP("ImportPlan", "Name"), {"name", "nombre"}},
    {Column::CapCode,
     QT_TRANSLATE_NOOP("ImportPlan", "Cap Code"),
     {"cap code", "capcode", "código cap", "codigo cap"}},
    {Column::LocalId, QT_TRANSLATE_NOOP("ImportPlan", "Local ID"), {"local id", "id local"}},
    {Column::ReceiverType,
     QT_TRANSLATE_NOOP("ImportPlan", "Receiver Type"),
     {"receiver type", "tipo de receptor"}},
    {Column::Rotary, QT_TRANSLATE_NOOP("ImportPlan", "Rotary"), {"rotary", "rotativo"}},
    {Column::Members, QT_TRANSLATE_NOOP("ImportPlan", "Members"), {"members", "miembros"}},
};

// Trims, collapses inner runs of white space and case-folds, so " Cap   CODE " matches "cap code".
QString folded(const QString& text)
{
    return text.simplified().toCaseFolded();
}

// Every Column value has an entry in Spellings, so the empty fallback is not reached for the six
// columns.
QString titleOf(Column column)
{
    for (const ColumnSpelling& spelling : Spellings)
        if (spelling.column == column)
            return QCoreApplication::translate("ImportPlan", spelling.title);
    return {};
}

// Receiver types by every name the file may give them: the reports' and the editor's, in
// English and Spanish, or the stored number.
std::optional<int> receiverTypeOf(const QString& cell)
{
    // Built once, on the first call. The index in byType is the type number that is stored, and
    // the digits "0" to "5" are keys too, so "Alpha  Numeric", "ALFANUMÉRICO" and "2" all give 2.
    static const QHash<QString, int> names = [] {
        const std::initializer_list<const char*> byType[] = {
            {"beeper", "avisador", "bíper", "biper"},
            {"numeric", "numérico", "numerico"},
            {"alpha numeric", "alphanumeric", "alfanumérico", "alfanumerico"},
            {"coaster", "posavasos"},
            {"voice", "voz"},
            {"group tone", "tono de grupo"},
        };
        QHash<QString, int> table;
        // Six types, 0 to 5, the same range receiverTypeName names.
        for (int type = 0; type < 6; ++type) {
            table.insert(QString::number(type), type);
            for (const char* name : byType[type])
                table.insert(QString::fromUtf8(name), type);
        }
        return table;
    }();
    // Looked up by the folded text, so " Voz " and "VOICE" both give 4; anything else is nullopt
    // and the caller reports it.
    const auto found = names.constFind(folded(cell));
    if (found == names.cend())
        return std::nullopt;
    return *found;
}

QString receiverTypeName(int type)
{
    static const char* const Names[] = {QT_TRANSLATE_NOOP("ImportPlan", "Beeper"),
                                        QT_TRANSLATE_NOOP("ImportPlan", "Numeric"),
                                        QT_TRANSLATE_NOOP("ImportPlan", "Alpha Numeric"),
                                        QT_TRANSLATE_NOOP("ImportPlan", "Coaster"),
                                        QT_TRANSLATE_NOOP("ImportPlan", "Voice"),
                                        QT_TRANSLATE_NOOP("ImportPlan", "Group Tone")};
    // A number outside 0 to 5 is shown as the number itself, e.g. 7 as "7".
    if (type < 0 || type > 5)
        return QString::number(type);
    return QCoreApplication::translate("ImportPlan", Names[type]);
}

std::optional<bool> rotaryOf(const QString& cell)
{
    // "x" lets a spreadsheet's tick mark count as yes.
    static const QSet<QString> yes = {
        QStringLiteral("y"),  QStringLiteral("yes"), QStringLiteral("s"),    QStringLiteral("sí"),
        QStringLiteral("si"), QStringLiteral("1"),   QStringLiteral("true"), QStringLiteral("x")};
    // The empty string is in this set, so a blank Rotary cell reads as N rather than as a problem.
    static const QSet<QString> no = {QStringLiteral("n"), QStringLiteral("no"), QStringLiteral("0"),
                                     QStringLiteral("false"), QString()};
    const QString value = folded(cell);
    if (yes.contains(value))
        return true;
    if (no.contains(value))
        return false;
    return std::nullopt;
}

QString rotaryText(bool rotary)
{
    return rotary ? QStringLiteral("Y") : QStringLiteral("N");
}

// Decimal digits only, as the editors' fields take them.
std::optional<uint32_t> digitsValue(const QString& cell, int maxDigits)
{
    // Only the ends are trimmed, so "1 2" fails the digit check. The length limit counts leading
    // zeros: with maxDigits 4, "00012" is refused though its value is 12. Signs such as "+5" are
    // refused too.
    const QString text = cell.trimmed();
    if (text.isEmpty() || text.size() > maxDigits)
        return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return text.toUInt();
}

// Pagers of these two types may not be group members; planPagers and planGroups both refuse rows
// that would make them so.
bool isVoiceType(int type)
{
    return type == PagerRecord::Voice || type == PagerRecord::GroupTone;
}

// A member without a name is sorted by the text of its number.
QString displayText(const NameTable& names, uint16_t localId)
{
    return names.contains(localId) ? names.name(localId) : QString::number(localId);
}

// Every member slot counts, those after an emptied one too.
bool isInAnyGroup(const ConfigurationImage& image, uint16_t localId)
{
    // Free groups are skipped, but in a used group all MemberCount slots are read, not only those
    // before the first empty one.
    for (int slot = 0; slot < ConfigurationImage::GroupCount; ++slot) {
        const ConstGroupRecord group = image.group(slot);
        if (group.isFree())
            continue;
        for (int i = 0; i < GroupRecord::MemberCount; ++i)
            if (group.member(i) == localId)
                return true;
    }
    return false;
}

// For example "Cap Code: 1234 → 1240".
QString changeText(Column column, const QString& before, const QString& after)
{
    return ImportPlan::tr("%1: %2 → %3").arg(titleOf(column), before, after);
}

} // namespace

// Works a file's rows out against a copy of the database, which ends as the plan's result.
class ImportPlanner {
    Q_DECLARE_TR_FUNCTIONS(ImportPlan)
public:
    // result_ starts as a copy of target; rows only ever edit that copy through work(), and
    // target_ is only read.
    ImportPlanner(ImportPlan& plan, const Database& target)
        : plan_(plan)
        , target_(target)
    {
        plan_.result_ = std::make_unique<Database>(target);
    }

    void planBytes(const QByteArray& bytes);

private:
    bool readHeader(const ImportTable::Row& header);
    void planPagers(const QList<ImportTable::Row>& rows);
    void planGroups(const QList<ImportTable::Row>& rows);

    bool has(Column column) const { return columnIndex_.contains(column); }
    // A column the header lacks gives index -1, and a row shorter than the header gives an index
    // past its end; QList::value returns an empty string for both.
    QString cell(const ImportTable::Row& row, Column column) const
    {
        return row.cells.value(columnIndex_.value(column, -1));
    }
    ImportRow startRow(const ImportTable::Row& row, const QString& kind);
    // The name a row gives, when it gives one the editors would take.
    std::optional<QString> checkName(const ImportTable::Row& row, ImportRow& out) const;
    std::optional<uint16_t> checkLocalId(const ImportTable::Row& row, ImportRow& out);
    void checkNewLocalId(uint16_t localId, ImportRow& out) const;

    // The working copy that becomes the plan's result.
    Database& work() { return *plan_.result_; }

    ImportPlan& plan_;
    const Database& target_;
    // Header position of each column the planner reads.
    QHash<Column, int> columnIndex_;
    // The read columns in the header's left-to-right order, so each row's cells line up with
    // columns().
    QList<Column> columnOrder_;
    // Count of all header cells, unread ones included; a row with non-blank cells past it gets a
    // problem.
    qsizetype headerWidth_ = 0;
    // Local IDs the file has given a row to, with the line of that row.
    QHash<uint16_t, int> seenLocalIds_;
};

// Errors are stored in plan_.error_, and fromBytes discards the rows of any plan that has one.
void ImportPlanner::planBytes(const QByteArray& bytes)
{
    QString error;
    // White space alone counts as empty.
    if (bytes.trimmed().isEmpty()) {
        plan_.error_ = tr("The file is empty.");
        return;
    }
    // A dump is JSON: an object, possibly behind a BOM and white space.
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    // A body whose first non-blank byte is '{' is taken as a dump, and a parse failure then
    // refuses the whole file, quoting the parser's message and byte offset.
    if (body.trimmed().startsWith('{')) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (!document.isObject()) {
            plan_.error_ = tr("The file is not a database dump: %1 at offset %2.")
                               .arg(parseError.errorString())
                               .arg(parseError.offset);
            return;
        }
        plan_.kind_ = ImportPlan::Kind::Dump;
        // DumpImport writes into the same working copy that pager and group rows would use.
        DumpImport dump(target_, work());
        if (!dump.plan(document.object(), &plan_.error_))
            return;
        plan_.rows_ = dump.rows();
        plan_.notes_ = dump.notes();
        return;
    }
    // parse stores its own message in plan_.error_ and returns nothing for a file it cannot read
    // or for one with more than MaxRows rows.
    const std::optional<ImportTable> table =
        ImportTable::parse(bytes, ImportPlan::MaxRows, &plan_.error_);
    if (!table)
        return;
    if (table->rows().isEmpty()) {
        plan_.error_ = tr("The file is empty.");
        return;
    }
    if (!readHeader(table->rows().first()))
        return;
    // The header row is dropped; each row still carries its own file line.
    const QList<ImportTable::Row> rows = table->rows().mid(1);
    if (plan_.kind_ == ImportPlan::Kind::Pagers)
        planPagers(rows);
    else
        planGroups(rows);
}

// Fills columnIndex_ and columnOrder_, then chooses the kind. Name and Local ID belong to both
// kinds; Cap Code or Receiver Type means pagers, Rotary or Members means groups. Example: "Local
// ID, Nombre, Rotativo" gives groups.
bool ImportPlanner::readHeader(const ImportTable::Row& header)
{
    headerWidth_ = header.cells.size();
    for (int index = 0; index < header.cells.size(); ++index) {
        const QString title = folded(header.cells[index]);
        const ColumnSpelling* match = nullptr;
        // Each header cell is checked against every spelling of every column.
        for (const ColumnSpelling& spelling : Spellings)
            for (const char* text : spelling.spellings)
                if (title == QString::fromUtf8(text))
                    match = &spelling;
        // A blank header cell is skipped without a note; an unknown non-blank one only gets a
        // note.
        if (!match) {
            if (!title.isEmpty())
                plan_.notes_ << tr("The column \"%1\" is not read.").arg(header.cells[index]);
            continue;
        }
        // Two spellings of one column, such as "Name" and "Nombre", refuse the file.
        if (columnIndex_.contains(match->column)) {
            plan_.error_ =
                tr("The header names the column \"%1\" twice.").arg(titleOf(match->column));
            return false;
        }
        columnIndex_.insert(match->column, index);
        columnOrder_ << match->column;
    }
    const bool pagers = has(Column::CapCode) || has(Column::ReceiverType);
    const bool groups = has(Column::Rotary) || has(Column::Members);
    if (!has(Column::LocalId)) {
        plan_.error_ = tr("The first line must name the columns, one of them \"%1\" (or \"%2\"); "
                          "it names none that this program reads as that.")
                           .arg(titleOf(Column::LocalId), QStringLiteral("ID local"));
        return false;
    }
    // Equal flags mean the header has columns of both kinds or of neither.
    if (pagers == groups) {
        plan_.error_ =
            pagers ? tr("The header names columns of pagers and of groups; import them from two "
                        "files.")
                   : tr("The header names neither \"%1\" nor \"%2\" (pagers) nor \"%3\" nor "
                        "\"%4\" (groups).")
                         .arg(titleOf(Column::CapCode), titleOf(Column::ReceiverType),
                              titleOf(Column::Rotary), titleOf(Column::Members));
        return false;
    }
    plan_.kind_ = pagers ? ImportPlan::Kind::Pagers : ImportPlan::Kind::Groups;
    // columns_ holds only the read columns, translated, in file order.
    for (const Column column : columnOrder_)
        plan_.columns_ << titleOf(column);
    return true;
}

// kind is a text such as "Pager %1", which checkLocalId fills with the ID or the raw cell.
ImportRow ImportPlanner::startRow(const ImportTable::Row& row, const QString& kind)
{
    ImportRow out;
    out.line = row.line;
    for (const Column column : columnOrder_)
        out.cells << ImportPlan::elided(cell(row, column));
    out.item = kind;
    // Extra cells count only when one is not blank, so a trailing separator such as "12,Bar,"
    // passes.
    if (row.cells.size() > headerWidth_) {
        const QStringList extra = row.cells.mid(headerWidth_);
        if (std::any_of(extra.cbegin(), extra.cend(),
                        [](const QString& text) { return !text.trimmed().isEmpty(); }))
            out.problems << tr("The row has more cells than the header has columns.");
    }
    return out;
}

// out.name is set before any check, so a refused row still shows the name it gave. The checks stop
// at the first failure, so a row gets at most one name problem.
std::optional<QString> ImportPlanner::checkName(const ImportTable::Row& row, ImportRow& out) const
{
    const QString name = RecordRules::trimmedRight(cell(row, Column::Name));
    out.name = ImportPlan::elided(name);
    if (name.isEmpty()) {
        out.problems << RecordRules::nameMessage();
        return std::nullopt;
    }
    // The length is counted in UTF-16 code units, as QString::size counts.
    if (name.size() > RecordRules::MaxNameLength) {
        out.problems << tr("%1: %2").arg(titleOf(Column::Name),
                                         RecordRules::lengthMessage(RecordRules::MaxNameLength));
        return std::nullopt;
    }
    if (const std::optional<char32_t> bad = UnitText::firstUnshowable(name)) {
        out.problems << tr("%1: the unit cannot hold %2.")
                            .arg(titleOf(Column::Name), UnitText::describe(*bad));
        return std::nullopt;
    }
    if (name.contains(u'\n')) {
        out.problems << tr("%1: the unit cannot hold %2.")
                            .arg(titleOf(Column::Name), UnitText::describe(U'\n'));
        return std::nullopt;
    }
    return name;
}

// Fills the row's item, refuses a bad ID, and records each valid one. The ID is recorded even if
// the row is refused later for another reason, so a later row with the same ID is still refused.
std::optional<uint16_t> ImportPlanner::checkLocalId(const ImportTable::Row& row, ImportRow& out)
{
    const std::optional<uint32_t> value = digitsValue(cell(row, Column::LocalId), 4);
    if (!value || *value > ConfigurationImage::MaxLocalId) {
        // A bad cell is shown as given, e.g. "Pager abc".
        out.item = out.item.arg(cell(row, Column::LocalId).trimmed());
        out.problems << RecordRules::localIdMessage();
        return std::nullopt;
    }
    const auto id = static_cast<uint16_t>(*value);
    out.item = out.item.arg(id);
    const auto seen = seenLocalIds_.constFind(id);
    if (seen != seenLocalIds_.cend()) {
        out.problems << tr("Local ID %1 is on line %2 already.").arg(id).arg(*seen);
        return std::nullopt;
    }
    seenLocalIds_.insert(id, row.line);
    return id;
}

// A local ID the user gives to a new entry has at most as many digits as the unit's setting
// allows, as in the editors' Local ID field.
void ImportPlanner::checkNewLocalId(uint16_t localId, ImportRow& out) const
{
    // Example: a length setting of 3 refuses a new entry with local ID 1234, which has 4 digits;
    // existing entries are not checked.
    const int digits =
        static_cast<int>(target_.image().settings().value(UnitSettings::localIdLength));
    if (QString::number(localId).size() > digits)
        out.problems << tr("%1: %2").arg(titleOf(Column::LocalId),
                                         RecordRules::lengthMessage(digits));
}

// Each row that passes is written into the working copy at once, so later rows see it: the pager
// count grows, and its local ID becomes an existing pager for them.
void ImportPlanner::planPagers(const QList<ImportTable::Row>& rows)
{
    ConfigurationImage& image = work().image();
    NameTable& names = work().names();
    for (const ImportTable::Row& row : rows) {
        ImportRow out = startRow(row, tr("Pager %1"));
        const std::optional<uint16_t> id = checkLocalId(row, out);
        const std::optional<int> existing = id ? image.findPager(*id) : std::nullopt;
        // Pager import never changes groups, so this sees the target's groups.
        if (id && image.findGroup(*id))
            out.problems << RecordRules::localIdInUseMessage();

        std::optional<QString> name;
        // A new pager must have a name, so its name is checked even when the header has no Name
        // column; an existing one keeps and shows its stored name.
        if (has(Column::Name) || !existing)
            name = checkName(row, out);
        else
            out.name = names.name(*id);

        // -1: the row leaves the capcode as it is.
        qint64 capcode = -1;
        // A new pager needs a capcode; with no Cap Code column its empty cell fails and refuses
        // the row.
        if (has(Column::CapCode) || !existing) {
            const std::optional<uint32_t> given =
                digitsValue(cell(row, Column::CapCode), RecordRules::CapcodeDigits);
            if (given && ConfigurationImage::isValidCapcode(*given))
                capcode = *given;
            else
                out.problems << RecordRules::capcodeMessage();
        }

        std::optional<int> type;
        const QString typeCell = cell(row, Column::ReceiverType);
        // A blank type cell leaves the type as it is, and a new pager then gets Beeper.
        if (!typeCell.trimmed().isEmpty()) {
            type = receiverTypeOf(typeCell);
            if (!type) {
                QStringList known;
                for (int t = 0; t < 6; ++t)
                    known << receiverTypeName(t);
                out.problems << tr("%1: \"%2\" is not one of %3.")
                                    .arg(titleOf(Column::ReceiverType), typeCell.trimmed(),
                                         known.join(QStringLiteral(", ")));
            }
        }
        if (id && !existing) {
            checkNewLocalId(*id, out);
            // Counted in the working image, which already holds the pagers that earlier rows
            // added.
            if (image.countPagers() >= ConfigurationImage::PagerCount)
                out.problems << RecordRules::maxPagersMessage();
        }
        // A new pager cannot be in a group yet, so only existing ones are checked; any group that
        // lists the pager refuses a row that gives it a voice or group tone type.
        if (id && existing && type && isVoiceType(*type) && isInAnyGroup(image, *id))
            out.problems << RecordRules::voicePagerInGroupMessage();

        if (!out.problems.isEmpty()) {
            out.action = ImportRow::Action::Refused;
            plan_.rows_ << out;
            continue;
        }

        // A new pager takes the first slot whose local ID is NoLocalId; the count check above
        // refuses the row when the image already holds PagerCount pagers.
        const int slot = existing ? *existing : *image.findPager(ConfigurationImage::NoLocalId);
        PagerRecord pager = image.pager(slot);
        if (existing) {
            // capcode is -1 when the row leaves it unchanged, and then it is never compared or
            // written.
            if (capcode >= 0 && capcode != pager.capcode())
                out.changes << changeText(Column::CapCode, QString::number(pager.capcode()),
                                          QString::number(capcode));
            if (type && *type != pager.receiverType())
                out.changes << changeText(Column::ReceiverType,
                                          receiverTypeName(pager.receiverType()),
                                          receiverTypeName(*type));
            // A name is a change when the pager had none or had another.
            if (name && (!names.contains(*id) || names.name(*id) != *name))
                out.changes << changeText(Column::Name, names.name(*id), *name);
            out.action =
                out.changes.isEmpty() ? ImportRow::Action::Unchanged : ImportRow::Action::Changed;
        } else {
            out.action = ImportRow::Action::New;
            pager.setLocalId(*id);
            if (!type)
                type = PagerRecord::Beeper;
        }
        // Unchanged rows write nothing; a new row writes its capcode, type and name.
        if (out.action != ImportRow::Action::Unchanged) {
            if (capcode >= 0)
                pager.setCapcode(static_cast<uint32_t>(capcode));
            if (type)
                pager.setReceiverType(*type);
            if (name)
                names.setName(*id, *name);
        }
        plan_.rows_ << out;
    }
}

// Checks each row's own cells, then places the accepted groups in repeated passes until a pass
// refuses no further row, and only then sets each row's action.
void ImportPlanner::planGroups(const QList<ImportTable::Row>& rows)
{
    // What a row asks of its group, once its own cells have passed.
    struct Candidate {
        // Index of the row's ImportRow in plan_.rows_.
        qsizetype rowIndex = 0;
        uint16_t localId = 0;
        bool existing = false;
        std::optional<QString> name;
        std::optional<bool> rotary;
        std::optional<QList<uint16_t>> members;
    };
    QList<Candidate> candidates;
    // Starts at the target's count and grows with each accepted new group, since no group is
    // written before the passes below.
    int groupCount = target_.image().countGroups();

    for (const ImportTable::Row& row : rows) {
        ImportRow out = startRow(row, tr("Group %1"));
        Candidate candidate;
        const std::optional<uint16_t> id = checkLocalId(row, out);
        // Judged against the target, as the working copy has no group edits yet.
        const bool existing = id && target_.image().findGroup(*id).has_value();
        if (id && target_.image().findPager(*id))
            out.problems << RecordRules::localIdInUseMessage();

        if (has(Column::Name) || !existing)
            candidate.name = checkName(row, out);
        else
            out.name = target_.names().name(*id);

        // Without a Rotary column the flag stays as it is; a new group starts as not rotary.
        if (has(Column::Rotary)) {
            candidate.rotary = rotaryOf(cell(row, Column::Rotary));
            if (!candidate.rotary)
                out.problems << tr("%1: \"%2\" is neither Y nor N.")
                                    .arg(titleOf(Column::Rotary),
                                         cell(row, Column::Rotary).trimmed());
        }

        if (has(Column::Members)) {
            QList<uint16_t> members;
            // Compiled once, not for every row.
            static const QRegularExpression separators(QStringLiteral("[\\s,;+]+"));
            const QStringList parts =
                cell(row, Column::Members).split(separators, Qt::SkipEmptyParts);
            // Bad parts are reported while the good ones are still collected; any report refuses
            // the row.
            for (const QString& part : parts) {
                const std::optional<uint32_t> member = digitsValue(part, 4);
                if (!member || *member > ConfigurationImage::MaxLocalId)
                    out.problems
                        << tr("%1: \"%2\" is not a local ID.").arg(titleOf(Column::Members), part);
                else if (members.contains(static_cast<uint16_t>(*member)))
                    out.problems
                        << tr("%1: %2 is listed twice.").arg(titleOf(Column::Members)).arg(*member);
                else if (id && *member == *id)
                    out.problems << tr("%1: a group cannot be a member of itself.")
                                        .arg(titleOf(Column::Members));
                else
                    members << static_cast<uint16_t>(*member);
            }
            // The limit counts every part, bad or repeated ones too. An empty cell refuses even an
            // existing group, which cannot be left with no members.
            if (parts.size() > GroupRecord::MemberCount)
                out.problems << RecordRules::maxMembersMessage();
            else if (parts.isEmpty())
                out.problems << RecordRules::noMembersMessage();
            candidate.members = members;
        } else if (!existing) {
            out.problems << RecordRules::noMembersMessage();
        }

        if (id && !existing) {
            checkNewLocalId(*id, out);
            // Checked only when nothing else has refused the row, so the limit message falls on
            // rows that are otherwise acceptable.
            if (out.problems.isEmpty() && groupCount >= ConfigurationImage::GroupCount)
                out.problems << RecordRules::maxGroupsMessage();
        }
        if (!out.problems.isEmpty()) {
            out.action = ImportRow::Action::Refused;
        } else {
            if (!existing)
                ++groupCount;
            candidate.rowIndex = plan_.rows_.size();
            candidate.localId = *id;
            candidate.existing = existing;
            candidates << candidate;
        }
        plan_.rows_ << out;
    }

    // Members may name groups of any row of the file, so every group is placed before any
    // membership is checked; a new group that is then refused takes its place back, and the
    // memberships are checked again without it.
    for (bool again = true; again;) {
        again = false;
        work() = target_;
        ConfigurationImage& image = work().image();
        NameTable& names = work().names();
        // First every accepted group gets its slot, local ID, name and rotary flag, so members can
        // find groups of any row.
        for (const Candidate& candidate : candidates) {
            if (plan_.rows_[candidate.rowIndex].action == ImportRow::Action::Refused)
                continue;
            // Existing groups keep their target slots, since the copy starts from the target; new
            // ones take free slots, which the group count check keeps available.
            const int slot = candidate.existing ? *image.findGroup(candidate.localId)
                                                : *image.findGroup(ConfigurationImage::NoLocalId);
            GroupRecord group = image.group(slot);
            if (!candidate.existing) {
                group.setLocalId(candidate.localId);
                group.setRotary(false);
            }
            if (candidate.name)
                names.setName(candidate.localId, *candidate.name);
            if (candidate.rotary)
                group.setRotary(*candidate.rotary);
        }
        // Then each group's members are checked and written, in the candidates' order.
        for (const Candidate& candidate : candidates) {
            ImportRow& out = plan_.rows_[candidate.rowIndex];
            if (out.action == ImportRow::Action::Refused)
                continue;
            const int slot = *image.findGroup(candidate.localId);
            // The target's group at the same slot, read only for existing groups.
            const ConstGroupRecord before = target_.image().group(slot);
            // Changes are rebuilt in every pass, as a rerun may see another database.
            out.changes.clear();
            if (candidate.existing) {
                if (candidate.name && target_.names().name(candidate.localId) != *candidate.name)
                    out.changes << changeText(Column::Name, target_.names().name(candidate.localId),
                                              *candidate.name);
                if (candidate.rotary && *candidate.rotary != before.isRotary())
                    out.changes << changeText(Column::Rotary, rotaryText(before.isRotary()),
                                              rotaryText(*candidate.rotary));
            }
            if (!candidate.members)
                continue;
            for (const uint16_t member : *candidate.members) {
                const std::optional<int> pager = image.findPager(member);
                // A group is accepted here; a loop through groups is caught after the members are
                // written.
                if (image.findGroup(member))
                    continue;
                if (!pager)
                    out.problems << tr("%1: no pager or group has local ID %2.")
                                        .arg(titleOf(Column::Members))
                                        .arg(member);
                else if (isVoiceType(image.pager(*pager).receiverType()))
                    out.problems << tr("%1: %2").arg(titleOf(Column::Members),
                                                     RecordRules::voicePagerInGroupMessage());
            }
            std::vector<uint16_t> current =
                candidate.existing ? image.members(slot) : std::vector<uint16_t>{};
            // Members are kept in the order of their shown names by NameCollation, equal names by
            // local ID; for example 30 "Bob" and 7 "Ann" become 7, 30.
            QList<uint16_t> sorted = *candidate.members;
            std::stable_sort(sorted.begin(), sorted.end(), [&names](uint16_t a, uint16_t b) {
                const int order =
                    NameCollation::compare(displayText(names, a), displayText(names, b));
                return order != 0 ? order < 0 : a < b;
            });
            // Compared as sets, so the same members listed in another order are no change and are
            // not rewritten.
            const std::set<uint16_t> wanted(sorted.cbegin(), sorted.cend());
            if (out.problems.isEmpty() &&
                std::set<uint16_t>(current.cbegin(), current.cend()) != wanted) {
                auto listed = [](const auto& ids) {
                    QStringList texts;
                    for (const uint16_t id : ids)
                        texts << QString::number(id);
                    return texts.join(QStringLiteral(", "));
                };
                if (candidate.existing)
                    out.changes << changeText(Column::Members, listed(current), listed(sorted));
                // The old members are cleared before the sorted ones fill slots 0 onward.
                image.clearGroupMembers(slot);
                GroupRecord group = image.group(slot);
                for (int i = 0; i < sorted.size(); ++i)
                    group.setMember(i, sorted[i]);
                // Example: groups 300 and 301 list each other. Writing 300's members finds
                // nothing, since 301 has none yet in this pass; writing 301's then finds 301 → 300
                // → 301, so row 301 is refused.
                if (image.groupContains(slot, candidate.localId))
                    out.problems << tr("%1: the group would contain itself through its members.")
                                        .arg(titleOf(Column::Members));
            }
            // The first refusal ends the pass and starts another without that row, so a group it
            // added no longer exists there. Each pass that sets again refuses one more row, so the
            // loop ends.
            if (!out.problems.isEmpty()) {
                out.action = ImportRow::Action::Refused;
                out.changes.clear();
                again = true;
                break;
            }
        }
    }
    // Actions are set only here, after the last pass has settled each row's changes.
    for (const Candidate& candidate : candidates) {
        ImportRow& out = plan_.rows_[candidate.rowIndex];
        if (out.action == ImportRow::Action::Refused)
            continue;
        if (!candidate.existing)
            out.action = ImportRow::Action::New;
        else
            out.action =
                out.changes.isEmpty() ? ImportRow::Action::Unchanged : ImportRow::Action::Changed;
    }
}

ImportPlan::ImportPlan() = default;
ImportPlan::ImportPlan(ImportPlan&&) noexcept = default;
ImportPlan& ImportPlan::operator=(ImportPlan&&) noexcept = default;
ImportPlan::~ImportPlan() = default;

// The result database is copied, not shared.
ImportPlan::ImportPlan(const ImportPlan& other)
    : error_(other.error_)
    , kind_(other.kind_)
    , columns_(other.columns_)
    , notes_(other.notes_)
    , rows_(other.rows_)
    , result_(other.result_ ? std::make_unique<Database>(*other.result_) : nullptr)
{}

ImportPlan& ImportPlan::operator=(const ImportPlan& other)
{
    if (this != &other)
        *this = ImportPlan(other);
    return *this;
}

// result_ is set first so that result() holds the target even when the file is refused.
ImportPlan ImportPlan::read(const QString& path, const Database& target)
{
    ImportPlan plan;
    plan.result_ = std::make_unique<Database>(target);
    QFile file;
    QString error;
    // RegularFile::openForReading reports its reason in error, which is quoted.
    if (!RegularFile::openForReading(file, path, QIODevice::ReadOnly, &error)) {
        plan.error_ = tr("%1 cannot be read: %2").arg(path, error);
        return plan;
    }
    // The size is checked before reading; 8 MB is shown as "8".
    if (file.size() > MaxFileSize) {
        plan.error_ = tr("%1 is larger than %2 MB; no import file is that large.")
                          .arg(path)
                          .arg(MaxFileSize / (1024 * 1024));
        return plan;
    }
    // Read one byte more than the limit, so that a file that grows meanwhile is caught too.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        plan.error_ = tr("%1 cannot be read: %2").arg(path, file.errorString());
        return plan;
    }
    // Catches a file that grew past the limit after the size check.
    if (bytes.size() > MaxFileSize) {
        plan.error_ = tr("%1 is larger than %2 MB; no import file is that large.")
                          .arg(path)
                          .arg(MaxFileSize / (1024 * 1024));
        return plan;
    }
    return fromBytes(bytes, target);
}

// The ImportPlanner constructor gives the plan its result copy before planning.
ImportPlan ImportPlan::fromBytes(const QByteArray& bytes, const Database& target)
{
    ImportPlan plan;
    ImportPlanner(plan, target).planBytes(bytes);
    // A whole-file error drops any rows already planned, DumpImport's included, and resets the
    // result to the target, so no half-planned database remains; notes and columns are kept.
    if (!plan.isValid()) {
        plan.rows_.clear();
        *plan.result_ = target;
    }
    return plan;
}

int ImportPlan::count(ImportRow::Action action) const
{
    return static_cast<int>(
        std::count_if(rows_.cbegin(), rows_.cend(),
                      [action](const ImportRow& row) { return row.action == action; }));
}

// Only dumps produce Removed rows.
bool ImportPlan::changesAnything() const
{
    return std::any_of(rows_.cbegin(), rows_.cend(), [](const ImportRow& row) {
        return row.action == ImportRow::Action::New || row.action == ImportRow::Action::Changed ||
               row.action == ImportRow::Action::Removed;
    });
}

void ImportPlan::apply(Database& database) const
{
    // Nothing is written or marked modified when the plan is refused or changes nothing.
    if (!isValid() || !changesAnything())
        return;
    // The image is replaced byte for byte and the name table whole; refused rows were never
    // written into the result.
    database.image().setBytes(result_->image().bytes());
    database.names() = result_->names();
    database.markModified();
}

// Example: a 150-unit cell becomes its first 100 units plus "…".
QString ImportPlan::elided(const QString& text)
{
    constexpr qsizetype Longest = 100;
    return text.size() <= Longest ? text : text.left(Longest) + QStringLiteral("…");
}

QString ImportPlan::actionText(ImportRow::Action action)
{
    switch (action) {
    case ImportRow::Action::New:
        return tr("new");
    case ImportRow::Action::Changed:
        return tr("changed");
    case ImportRow::Action::Unchanged:
        return tr("unchanged");
    case ImportRow::Action::Removed:
        return tr("removed");
    // Refused falls through to the final return, which also covers any value outside the enum.
    case ImportRow::Action::Refused:
        break;
    }
    return tr("refused");
}

QString ImportPlan::describe(const ImportRow& row)
{
    QString text = row.line > 0 ? tr("line %1: ").arg(row.line) : QString();
    text += row.item;
    if (!row.name.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(row.name);
    text += QStringLiteral(": ") + actionText(row.action);
    // A refused row lists its problems, any other its changes; line breaks in them become spaces
    // so the text stays on one line.
    const QStringList& details =
        row.action == ImportRow::Action::Refused ? row.problems : row.changes;
    for (const QString& detail : details)
        text += QStringLiteral("; ") + QString(detail).replace(u'\n', u' ');
    return text;
}
