// Starts programs in turn and times three moments of each, from its spawn: the MapNotify of its
// top-level window on the root window (the window manager has mapped the frame), the last big
// repaint of the screen (a damage burst covering at least an eighth of it), and the answer to a
// _NET_WM_PING sent at the map, which comes only once the program's event loop has a turn.
// Usage: startup_probe RUNS WARMUPS [--env VAR=VALUE ...] NAME=PROGRAM ...
// (--env applies to the next program only.) Prints every run, then one "median" line per program
// and figure, the resident memory of each once the screen is quiet, the ratios of each program
// to the last one, the yardstick, and how much processor time the host took meanwhile.

#include "ResidentMemory.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

enum Moment { Mapped, Repainted, Pinged, MomentCount };
const char *const momentNames[MomentCount] = {"window mapped", "last big repaint", "first _NET_WM_PING answered"};

struct Subject
{
    QByteArray name;
    QByteArray path;
    QList<QByteArray> env;
    std::array<QList<double>, MomentCount> millis;
    QList<double> residentKiB; // once the screen is quiet, just before the program is stopped
};

struct Probe
{
    Display *display = nullptr;
    Atom pidAtom = None;
    Atom protocols = None;
    Atom ping = None;
    int damageEvent = 0;
    Damage damage = 0;
    long screenArea = 0;
};

// The window, or the descendant of it (the client inside a frame), that carries _NET_WM_PID == pid.
Window clientOf(Display *display, Window window, Atom pidAtom, pid_t pid, int depth = 0)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
        && data) {
        const bool match = format == 32 && count == 1 && pid_t(*reinterpret_cast<unsigned long *>(data)) == pid;
        XFree(data);
        if (match)
            return window;
    }
    if (depth >= 3)
        return None;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &n))
        return None;
    Window found = None;
    for (unsigned int i = 0; i < n && !found; ++i)
        found = clientOf(display, children[i], pidAtom, pid, depth + 1);
    if (children)
        XFree(children);
    return found;
}

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

void sendPing(const Probe &probe, Window client)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = client;
    event.xclient.message_type = probe.protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(probe.ping);
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = long(client);
    XSendEvent(probe.display, client, False, NoEventMask, &event);
    XFlush(probe.display);
}

pid_t spawn(const Subject &program)
{
    QList<QByteArray> storage;
    QList<char *> env;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const bool replaced = std::any_of(program.env.begin(), program.env.end(), [&entry](const QByteArray &own) {
            return entry.startsWith(own.left(own.indexOf('=') + 1));
        });
        if (!replaced)
            env.append(*e);
    }
    for (const QByteArray &own : program.env)
        env.append(const_cast<char *>(own.constData()));
    env.append(nullptr);
    char *argv[] = {const_cast<char *>(program.path.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, env.data()) != 0) {
        std::perror("posix_spawn");
        return -1;
    }
    return pid;
}

// One run: spawn, watch until the screen has been quiet for 400 ms after the map and the ping's
// answer, take down the program's resident memory, stop it. Milliseconds of each moment, or -1.
std::array<double, MomentCount> timeOne(Probe &probe, Subject &program)
{
    Display *display = probe.display;
    XSync(display, True);
    XDamageSubtract(display, probe.damage, None, None);
    std::array<double, MomentCount> at {-1, -1, -1};
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = spawn(program);
    if (pid < 0)
        return at;
    long burst = 0;
    double lastBig = -1;
    const auto now = [&timer] { return double(timer.nsecsElapsed()) / 1e6; };
    const auto done = [&] { return at[Mapped] >= 0 && at[Pinged] >= 0 && now() - std::max(lastBig, at[Pinged]) > 400; };
    const int fd = ConnectionNumber(display);
    while (!done() && timer.elapsed() < 20000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == probe.damageEvent + XDamageNotify) {
                const auto &d = reinterpret_cast<const XDamageNotifyEvent &>(event);
                burst += long(d.area.width) * d.area.height;
                if (!d.more) {
                    if (burst * 8 >= probe.screenArea && at[Mapped] >= 0)
                        lastBig = now();
                    burst = 0;
                }
            } else if (event.type == MapNotify && !event.xmap.override_redirect && at[Mapped] < 0) {
                const double mapped = now();
                if (const Window client = clientOf(display, event.xmap.window, probe.pidAtom, pid)) {
                    at[Mapped] = mapped;
                    sendPing(probe, client);
                }
            } else if (event.type == ClientMessage && event.xclient.message_type == probe.protocols
                       && Atom(event.xclient.data.l[0]) == probe.ping && at[Mapped] >= 0 && at[Pinged] < 0) {
                at[Pinged] = now();
            }
        }
        pollfd p {fd, POLLIN, 0};
        poll(&p, 1, 10);
    }
    at[Repainted] = lastBig;
    if (const qint64 resident = Bench::residentKiB(pid); resident > 0 && done())
        program.residentKiB.append(double(resident));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // Let the window manager finish with the old window before the next start.
    usleep(150000);
    return at;
}

// The machine's processor time so far, from /proc/stat: what it ran (user, nice, system, irq,
// softirq) and what the host running this virtual machine took from it (steal), in ticks.
struct ProcessorTime
{
    unsigned long long ran = 0;
    unsigned long long stolen = 0;

    static ProcessorTime now()
    {
        std::ifstream stat("/proc/stat");
        std::string cpu;
        unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
        ProcessorTime t;
        if (stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal && cpu == "cpu") {
            t.ran = user + nice + system + irq + softirq;
            t.stolen = steal;
        }
        return t;
    }
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QList<Subject> subjects(int argc, char *argv[])
{
    QList<Subject> programs;
    QList<QByteArray> env;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--env") == 0 && i + 1 < argc) {
            env.append(argv[++i]);
            continue;
        }
        const QByteArray arg(argv[i]);
        const qsizetype eq = arg.indexOf('=');
        programs.append({arg.left(eq), arg.mid(eq + 1), env, {}, {}});
        env.clear();
    }
    return programs;
}

bool openProbe(Probe &probe)
{
    probe.display = XOpenDisplay(nullptr);
    if (!probe.display)
        return false;
    Display *display = probe.display;
    XSetErrorHandler(ignoreErrors);
    probe.pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    probe.protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    probe.ping = XInternAtom(display, "_NET_WM_PING", False);
    int damageError = 0;
    if (!XDamageQueryExtension(display, &probe.damageEvent, &damageError))
        return false;
    const Window root = DefaultRootWindow(display);
    probe.damage = XDamageCreate(display, root, XDamageReportRawRectangles);
    probe.screenArea = long(DisplayWidth(display, DefaultScreen(display))) * DisplayHeight(display, DefaultScreen(display));
    // Qt sends the ping's answer to the root window for StructureNotify and SubstructureRedirect.
    XSelectInput(display, root, SubstructureNotifyMask | StructureNotifyMask);
    return true;
}

void report(const QList<Subject> &programs)
{
    for (int m = 0; m < MomentCount; ++m) {
        for (const Subject &p : programs) {
            QList<double> sorted = p.millis[m];
            std::sort(sorted.begin(), sorted.end());
            std::printf("median %-10s %-28s %8.1f ms  (min %.1f, max %.1f, %lld runs)\n", p.name.constData(),
                        momentNames[m], median(sorted), sorted.isEmpty() ? 0 : sorted.first(),
                        sorted.isEmpty() ? 0 : sorted.last(), static_cast<long long>(sorted.size()));
            std::printf("@\tstart-up to %s: %s (median of %lld)\t%.3f\tms\t\n", momentNames[m], p.name.constData(),
                        static_cast<long long>(sorted.size()), median(sorted));
        }
    }
    const Subject &floor = programs.constLast();
    for (const Subject &p : programs) {
        std::printf("median %-10s %-28s %8.0f KiB\n", p.name.constData(), "resident once quiet", median(p.residentKiB));
        if (&p != &floor) {
            const double more = median(p.residentKiB) - median(floor.residentKiB);
            std::printf("@\tresident memory %s - %s, once quiet\t%.0f\tKiB\t<= 1024\n", p.name.constData(),
                        floor.name.constData(), more);
        }
    }
    for (int m = 0; m < MomentCount; ++m) {
        for (qsizetype k = 0; k + 1 < programs.size(); ++k) {
            if (median(floor.millis[m]) <= 0)
                continue;
            const double ratio = median(programs[k].millis[m]) / median(floor.millis[m]);
            std::printf("ratio %s/%s %-28s %.3f\n", programs[k].name.constData(), floor.name.constData(), momentNames[m], ratio);
            std::printf("@\tstart-up ratio %s/%s, %s\t%.3f\t\t<= 1.05\n", programs[k].name.constData(),
                        floor.name.constData(), momentNames[m], ratio);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s RUNS WARMUPS [--env VAR=VALUE ...] NAME=PROGRAM ... YARDSTICK=PROGRAM\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int warmups = std::atoi(argv[2]);
    QList<Subject> programs = subjects(argc, argv);
    Probe probe;
    if (programs.size() < 2 || !openProbe(probe)) {
        std::fprintf(stderr, "needs two programs, a display and its DAMAGE extension\n");
        return 2;
    }
    for (int w = 0; w < warmups; ++w) {
        for (Subject &p : programs) {
            timeOne(probe, p);
            p.residentKiB.clear();
        }
    }
    const ProcessorTime before = ProcessorTime::now();
    // Alternate, and reverse the order every round so no program always runs right after another.
    for (int r = 0; r < runs; ++r) {
        for (qsizetype k = 0; k < programs.size(); ++k) {
            Subject &p = programs[r % 2 ? programs.size() - 1 - k : k];
            const std::array<double, MomentCount> at = timeOne(probe, p);
            std::printf("run %2d %-10s mapped %7.1f  repainted %7.1f  pinged %7.1f ms\n", r + 1, p.name.constData(),
                        at[Mapped], at[Repainted], at[Pinged]);
            std::fflush(stdout);
            for (int m = 0; m < MomentCount; ++m) {
                if (at[m] >= 0)
                    p.millis[m].append(at[m]);
            }
        }
    }
    const ProcessorTime after = ProcessorTime::now();
    report(programs);
    // On a virtual machine whose host is busy, every run waits for a processor now and then, and
    // the more threads a program runs at once the more it waits: the ratios then tell more about
    // the host than about the programs.
    const unsigned long long ran = after.ran - before.ran, stolen = after.stolen - before.stolen;
    if (ran + stolen > 0) {
        const double share = 100.0 * double(stolen) / double(ran + stolen);
        std::printf("processor time taken by the host (steal) during the runs: %.0f %%; the ratios hold only where this is near 0\n", share);
        std::printf("@\tstart-up runs: processor time taken by the host (steal)\t%.1f\t%%\t\n", share);
    }
    XCloseDisplay(probe.display);
    return 0;
}
