// Downloads and uploads the configuration image against the simulated unit at 115200 baud with
// wire time emulated, and prints how close to the pure wire time of the bytes exchanged the
// transfers come, and what CPU time the program spends on an upload. The download's time beyond
// the wire is shared out over its turnarounds (the unit's answer to the length, to every 64
// bytes and to the checksum): how late the unit's answers went out, by its own log, and the
// rest, which is the line's and the program's. Then again with the unit's answers held as a USB
// adapter's latency timer holds them (1 ms, and 16 ms as an FTDI chip does by default), to show
// what each turnaround costs.
#include "../support/ChildProcess.h"

#include "BlockTransfer.h"
#include "ConfigurationImage.h"
#include "ImageTransfer.h"
#include "SerialPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

constexpr double Baud = 115200;
constexpr double SecondsPerByte = 10 / Baud; // 8N1
constexpr int Blocks = (ConfigurationImage::Size + 63) / 64;
// Program to unit and back, one direction at a time as the protocol goes.
constexpr int DownloadBytes = (1 + 3 + ConfigurationImage::Size + 2) + (1 + (Blocks - 1) + 1);
constexpr int UploadBytes = (1 + 1 + 1) + (3 + ConfigurationImage::Size + 2);
// The unit's answers in a download, each a wait for the program.
constexpr int DownloadTurnarounds = 1 + (Blocks - 1) + 1;

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Medians of a run of rounds, in seconds.
struct Figures {
    double download = 0;
    double upload = 0;
    double uploadCpu = 0;
    // How late the unit's answers of a download went out, mean over them, by the unit's log.
    double downloadUnitLate = 0;
};

// The mean lateness of the unit's answers in each download it logged, in seconds.
std::vector<double> downloadLateness(const QString& logPath)
{
    std::vector<double> means;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return means;
    while (!log.atEnd()) {
        const QJsonObject event = QJsonDocument::fromJson(log.readLine()).object();
        if (event.value(QStringLiteral("event")).toString() == QStringLiteral("image"))
            means.push_back(event.value(QStringLiteral("late"))
                                .toObject()
                                .value(QStringLiteral("meanUs"))
                                .toDouble() /
                            1e6);
    }
    return means;
}

// Starts a unit that holds its answers for turnaroundMs and transfers the image both ways rounds
// times; nothing when the unit did not start or a transfer failed.
std::optional<Figures> measure(const QString& unitsim, int turnaroundMs, int rounds)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("unit"));
    const QString logPath = dir.filePath(QStringLiteral("unit.log"));
    ChildProcess unit(unitsim, {QStringLiteral("--link"), link, QStringLiteral("--speed"),
                                QStringLiteral("115200"), QStringLiteral("--wire-time"),
                                QStringLiteral("--turnaround-delay"), QString::number(turnaroundMs),
                                QStringLiteral("--log"), logPath});
    if (!unit.started() || !unit.readLine().contains("unit on")) {
        std::fprintf(stderr, "the simulated unit did not start\n");
        return std::nullopt;
    }
    SerialPort port(link, 115200, 8, 0, 0, 1, 1);
    ConfigurationImage image;
    auto showMessage = [](const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    };

    std::vector<double> downloads, uploads, uploadCpu;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        ImageTransfer download(port, image, BlockTransfer::ImageToUnit, showMessage);
        clock.start();
        if (!download.run())
            return std::nullopt;
        downloads.push_back(clock.nsecsElapsed() / 1e9);

        ImageTransfer upload(port, image, BlockTransfer::ImageFromUnit, showMessage);
        const double cpuBefore = cpuSeconds();
        clock.restart();
        if (!upload.run())
            return std::nullopt;
        uploads.push_back(clock.nsecsElapsed() / 1e9);
        uploadCpu.push_back(cpuSeconds() - cpuBefore);
    }
    const std::vector<double> lateness = downloadLateness(logPath);
    if (lateness.size() != downloads.size()) {
        std::fprintf(stderr, "the simulated unit logged %zu downloads of %zu\n", lateness.size(),
                     downloads.size());
        return std::nullopt;
    }
    return Figures{median(downloads), median(uploads), median(uploadCpu), median(lateness)};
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

    constexpr int Rounds = 5;
    const std::optional<Figures> direct = measure(unitsim, 0, Rounds);
    if (!direct)
        return 1;
    const double downloadWire = DownloadBytes * SecondsPerByte;
    const double uploadWire = UploadBytes * SecondsPerByte;
    std::printf(
        "Configuration image at 115200 baud against the simulated unit with wire time, %d rounds\n",
        Rounds);
    std::printf("  download: wire time %.3f s, wall time %.3f s (median), ratio %.3f\n",
                downloadWire, direct->download, direct->download / downloadWire);
    const double beyondWire = (direct->download - downloadWire) / DownloadTurnarounds;
    std::printf("  download per turnaround (%d): %.0f us beyond wire time, of which the unit's "
                "answers %.0f us late (mean, by its log), the line and the program %.0f us\n",
                DownloadTurnarounds, beyondWire * 1e6, direct->downloadUnitLate * 1e6,
                (beyondWire - direct->downloadUnitLate) * 1e6);
    std::printf("  upload:   wire time %.3f s, wall time %.3f s (median), ratio %.3f\n", uploadWire,
                direct->upload, direct->upload / uploadWire);
    std::printf("  program CPU per upload: %.1f ms (median), %.1f%% of the wall time\n",
                direct->uploadCpu * 1000, 100 * direct->uploadCpu / direct->upload);

    // The 0 ms row is the run above; the held runs take fewer rounds, being slower.
    constexpr int HeldRounds = 3;
    std::printf("With the unit's answers held by a USB adapter's latency timer (turnaround delay; "
                "%d rounds above 0 ms):\n",
                HeldRounds);
    for (const int turnaroundMs : {0, 1, 16}) {
        const std::optional<Figures> held =
            turnaroundMs == 0 ? direct : measure(unitsim, turnaroundMs, HeldRounds);
        if (!held)
            return 1;
        std::printf("  turnaround %2d ms: download %.3f s (%.2f x wire time, %.2f x the 0 ms run), "
                    "upload %.3f s (%.2f x wire time, %.2f x the 0 ms run)\n",
                    turnaroundMs, held->download, held->download / downloadWire,
                    held->download / direct->download, held->upload, held->upload / uploadWire,
                    held->upload / direct->upload);
    }
    return 0;
}
