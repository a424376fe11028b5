// Importing into a database at capacity (1000 named pagers, 20 full groups). Prints the median
// milliseconds, over several runs, to read and plan a file, to open its preview until shown and
// laid out, and to apply it: 1000 named pagers that all change, 20 full groups that all change,
// and a file of the most rows a plan takes, most of them refused.
#include "CapacityDatabase.h"
#include "ImportPlan.h"
#include "ImportPreviewDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 7;

double medianMilliseconds(const std::function<void()>& action)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        action();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const QString& what, double ms, double target)
{
    std::printf("%-52s %9.2f ms   (target %.0f ms%s)\n", qPrintable(what), ms, target,
                ms <= target ? "" : ", MISSED");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Every pager of the capacity database with another name and cap code.
QByteArray changedPagers()
{
    QByteArray file = "Name,Cap Code,Local ID,Receiver Type\n";
    for (int id = 1; id <= ConfigurationImage::PagerCount; ++id)
        file += QStringLiteral("Waiter %1 on floor %2,%3,%1,Numeric\n")
                    .arg(id)
                    .arg(id % 3)
                    .arg(50000 + id)
                    .toUtf8();
    return file;
}

// Every group of the capacity database with other members, ten each.
QByteArray changedGroups()
{
    QByteArray file = "Name,Local ID,Rotary,Members\n";
    for (int slot = 0; slot < ConfigurationImage::GroupCount; ++slot) {
        QStringList members;
        for (int i = 0; i < GroupRecord::MemberCount; ++i)
            members << QString::number(500 + slot * GroupRecord::MemberCount + i);
        file += QStringLiteral("Section %1,%2,Yes,\"%3\"\n")
                    .arg(slot)
                    .arg(2001 + slot)
                    .arg(members.join(QStringLiteral(", ")))
                    .toUtf8();
    }
    return file;
}

// As many rows as a plan takes: the database's pagers, then pagers it has no room for.
QByteArray mostRows()
{
    QByteArray file = "Name,Cap Code,Local ID,Receiver Type\n";
    for (int id = 1; id <= ImportPlan::MaxRows; ++id)
        file += QStringLiteral("Pager %1,%2,%1,Numeric\n").arg(id).arg(90000 + id).toUtf8();
    return file;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Database database;
    fillToCapacity(database);

    std::printf("Import into a database at capacity (1000 named pagers, 20 full groups), median "
                "of %d runs\n",
                Runs);
    const std::pair<const char*, QByteArray> files[] = {
        {"1000 changed pagers", changedPagers()},
        {"20 changed full groups", changedGroups()},
        {"10000 pager rows", mostRows()},
    };
    for (const auto& [name, bytes] : files) {
        const QString path = dir.filePath(QStringLiteral("import.csv"));
        if (!writeFile(path, bytes)) {
            std::printf("%s could not be written\n", qPrintable(path));
            return 1;
        }
        const ImportPlan plan = ImportPlan::read(path, database);
        if (!plan.isValid()) {
            std::printf("%s: %s\n", name, qPrintable(plan.error()));
            return 1;
        }
        std::printf("%s: %d new, %d changed, %d unchanged, %d refused\n", name,
                    plan.count(ImportRow::Action::New), plan.count(ImportRow::Action::Changed),
                    plan.count(ImportRow::Action::Unchanged),
                    plan.count(ImportRow::Action::Refused));
        report(QStringLiteral("  read and plan"),
               medianMilliseconds([&] { ImportPlan::read(path, database); }), 100);
        report(QStringLiteral("  open the preview until shown"), medianMilliseconds([&] {
                   ImportPreviewDialog preview(plan, path, database);
                   preview.show();
                   if (!QTest::qWaitForWindowExposed(&preview))
                       std::printf("the preview was not shown\n");
                   QCoreApplication::processEvents();
               }),
               100);
        report(QStringLiteral("  apply"), medianMilliseconds([&] {
                   Database copy;
                   copy.image() = database.image();
                   copy.names() = database.names();
                   plan.apply(copy);
               }),
               100);
    }
    return 0;
}
