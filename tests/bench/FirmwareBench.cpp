// Loads a 64 KiB firmware file through the simulated unit's boot loader at 115200 baud with wire
// time emulated, and prints the update time against the pure wire time of the bytes exchanged.
// Then a smaller file with the loader's answers held as a USB adapter's latency timer holds them
// (0, 1 and 16 ms, the last an FTDI chip's default), to show what each record's turnaround costs.
#include "../support/ChildProcess.h"
#include "../support/UpdateFiles.h"

#include "FirmwareLoader.h"
#include "SerialPort.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <optional>

namespace {

constexpr double SecondsPerByte = 10 / 115200.0; // 8N1

class Listener : public FirmwareLoader::Listener {
public:
    std::atomic<bool> complete{false};
    std::atomic<bool> ended{false};
    void loaderText(const QString&) override {}
    void loaderProgress(qint64) override {}
    void loaderMessage(const QString& text) override
    {
        if (!text.startsWith(QStringLiteral("Firmware load complete")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    void loaderComplete() override { complete = true; }
    void loaderEnded() override { ended = true; }
};

// One update's figures.
struct Update {
    qint64 records = 0;
    qint64 exchanged = 0; // bytes, both ways
    double seconds = 0;
    double wireSeconds() const { return static_cast<double>(exchanged) * SecondsPerByte; }
};

// Loads a file of `records` records of 16 bytes through a boot loader that holds its answers for
// turnaroundMs; nothing when the unit did not start or the update did not complete.
std::optional<Update> update(const QString& unitsim, int records, int turnaroundMs)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("unit"));
    ChildProcess unit(unitsim, {QStringLiteral("--link"), link, QStringLiteral("--boot-loader"),
                                QStringLiteral("--power-on-after"), QStringLiteral("0"),
                                QStringLiteral("--wire-time"), QStringLiteral("--turnaround-delay"),
                                QString::number(turnaroundMs)});
    if (!unit.started() || !unit.readLine().contains("unit on")) {
        std::fprintf(stderr, "the simulated unit did not start\n");
        return std::nullopt;
    }
    QByteArray hex = updatefiles::hexFile(records);
    QBuffer file(&hex);
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    const QList<QByteArray> lines = hex.trimmed().split('\n');
    qint64 lineBytes = 0;
    for (const QByteArray& line : lines)
        lineBytes += line.size();

    SerialPort port(link, 9600, 8, 0, 0, 1, 1);
    Listener listener;
    FirmwareLoader loader(port, file, listener);
    QElapsedTimer clock;
    clock.start();
    loader.start();
    while (!listener.ended && clock.elapsed() < 120000)
        QThread::msleep(5);
    const double seconds = clock.nsecsElapsed() / 1e9;
    loader.requestStop();
    loader.join();
    if (!listener.complete) {
        std::fprintf(stderr, "the update did not complete\n");
        return std::nullopt;
    }
    // One call and its '?', every line and its answer.
    return Update{lines.size(), 3 + 1 + lineBytes + lines.size(), seconds};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-tavolux-unitsim\n", argv[0]);
        return 1;
    }
    const QString unitsim = QString::fromLocal8Bit(argv[1]);
    // 4096 records of 16 bytes: 64 KiB of firmware.
    const std::optional<Update> full = update(unitsim, 4096, 0);
    if (!full)
        return 1;
    std::printf("Firmware update of 64 KiB (%lld records, %lld bytes exchanged) at 115200 baud "
                "against the simulated unit with wire time\n",
                static_cast<long long>(full->records), static_cast<long long>(full->exchanged));
    std::printf("  wire time %.3f s, update time %.3f s, ratio %.3f (target 1.10 or less)\n",
                full->wireSeconds(), full->seconds, full->seconds / full->wireSeconds());

    // 512 records of 16 bytes (8 KiB): at 16 ms a turn the 64 KiB file would take a minute more.
    constexpr int HeldRecords = 512;
    std::printf("8 KiB (%d records) with the loader's answers held by a USB adapter's latency "
                "timer (turnaround delay):\n",
                HeldRecords);
    std::optional<Update> direct;
    for (const int turnaroundMs : {0, 1, 16}) {
        const std::optional<Update> held = update(unitsim, HeldRecords, turnaroundMs);
        if (!held)
            return 1;
        if (turnaroundMs == 0)
            direct = held;
        std::printf(
            "  turnaround %2d ms: update %.3f s (wire time %.3f s; %.2f x wire time, %.2f x "
            "the 0 ms run)\n",
            turnaroundMs, held->seconds, held->wireSeconds(), held->seconds / held->wireSeconds(),
            held->seconds / direct->seconds);
    }
    return 0;
}
