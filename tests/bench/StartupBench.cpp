// How long the console takes from its start until its window is on the screen, and how much
// memory it holds then, beside a bare Qt main window of the same size started the same way in
// the same run. Each is started in turn, several times, and the medians and their ratios are
// printed. It needs an X display (tools/bench-startup.sh runs it under Xvfb); a window counts as
// shown once the X server has it mapped.
//
// A third window, the bare one with a menu bar of one menu and a line of text, shows what any
// window that shows words pays over the bare one: the fonts, and the image-format plug-ins that
// Qt's menu bar loads for its own picture.
//
//   tavolux_bench_startup [ROUNDS [CONSOLE]]
//
// ROUNDS of each, 3 to 50 (9 by default); CONSOLE is another build's tavolux to compare.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int Width = 522;
constexpr int Height = 480;
// Memory is read this long after the window showed, once what start-up left for later is done.
constexpr int SettleMs = 1000;
constexpr int ShowLimitMs = 20000;

int bareWindow(int argc, char* argv[], bool withWords)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(Width, Height);
    if (withWords) {
        window.menuBar()->addMenu(QStringLiteral("&File"));
        window.setCentralWidget(new QLabel(QStringLiteral("Recipient")));
    }
    window.show();
    return app.exec();
}

// Watches the X server for a top-level window of a given process being mapped.
class MapWatch {
public:
    MapWatch()
        : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        if (atom) {
            pidAtom_ = atom->atom;
            std::free(atom);
        }
    }
    ~MapWatch() { xcb_disconnect(connection_); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool usable() const { return !xcb_connection_has_error(connection_) && pidAtom_ != 0; }

    bool mapped(qint64 pid)
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (!tree)
            return false;
        bool found = false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
            found = ownedBy(children[i], pid) && viewable(children[i]);
        std::free(tree);
        return found;
    }

private:
    bool ownedBy(xcb_window_t window, qint64 pid)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (!reply)
            return false;
        const bool owned = xcb_get_property_value_length(reply) == 4 &&
                           *static_cast<const uint32_t*>(xcb_get_property_value(reply)) == pid;
        std::free(reply);
        return owned;
    }
    bool viewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr);
        if (!reply)
            return false;
        const bool shown = reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return shown;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0;
};

double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

struct Run {
    double startMs;
    double rssMb;
};

std::optional<Run> startOnce(MapWatch& watch, const QString& program, const QStringList& arguments)
{
    QTemporaryDir sandbox;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QString::fromLatin1(folder), sandbox.path());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(sandbox.path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted(10000))
        return std::nullopt;
    const qint64 pid = process.processId();
    std::optional<Run> run;
    while (clock.elapsed() < ShowLimitMs && process.state() == QProcess::Running) {
        if (watch.mapped(pid)) {
            run = Run{static_cast<double>(clock.nsecsElapsed()) / 1e6, 0};
            break;
        }
        QThread::usleep(500);
    }
    if (run) {
        QThread::msleep(SettleMs);
        run->rssMb = residentMegabytes(pid);
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv, false);
    if (argc > 1 && std::strcmp(argv[1], "--bare-window-with-words") == 0)
        return bareWindow(argc, argv, true);
    const int rounds = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 3, 50) : 9;
    const QString console = argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath()
                                     : QStringLiteral(TAVOLUX_EXECUTABLE);
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();

    MapWatch watch;
    if (!watch.usable()) {
        std::fprintf(stderr, "no X display to watch (run it under Xvfb: tools/bench-startup.sh)\n");
        return 1;
    }
    struct Contender {
        const char* name;
        QString program;
        QStringList arguments;
        std::vector<double> ms, mb;
    };
    // The bare window comes first: the ratios are to it.
    Contender contenders[] = {
        {"bare Qt window", self, {QStringLiteral("--bare-window")}, {}, {}},
        {"console", console, {}, {}, {}},
        {"bare with words", self, {QStringLiteral("--bare-window-with-words")}, {}, {}},
    };
    // In turn, so that whatever the machine is doing meanwhile falls on all alike.
    for (int round = 0; round < rounds; ++round) {
        for (Contender& contender : contenders) {
            const std::optional<Run> run = startOnce(watch, contender.program, contender.arguments);
            if (!run) {
                std::fprintf(stderr, "the window of %s did not show within %d s\n", contender.name,
                             ShowLimitMs / 1000);
                return 1;
            }
            contender.ms.push_back(run->startMs);
            contender.mb.push_back(run->rssMb);
        }
    }
    const double bareMs = median(contenders[0].ms), bareMb = median(contenders[0].mb);
    std::printf("start until the window is shown, and memory %d ms later; medians of %d rounds\n",
                SettleMs, rounds);
    std::printf("%-16s %10s %10s %10s %10s\n", "", "start ms", "ratio", "RSS MB", "ratio");
    for (const Contender& contender : contenders) {
        const double ms = median(contender.ms), mb = median(contender.mb);
        std::printf("%-16s %10.1f %10.2f %10.1f %10.2f\n", contender.name, ms, ms / bareMs, mb,
                    mb / bareMb);
    }
    std::printf("goals for the console: start 1.10 and memory 1.25 of the bare window or less\n");
    return 0;
}
