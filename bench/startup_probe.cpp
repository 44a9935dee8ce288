// Starts programs in turn and times each from its spawn to the MapNotify of its top-level window
// on the root window: the moment the window manager has mapped the frame around it.
// Usage: startup_probe RUNS WARMUPS NAME=PROGRAM NAME=PROGRAM ...
// Prints every run, then one "median" line per program and the ratio of the first to the second.

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Subject
{
    QByteArray name;
    QByteArray path;
    QList<double> millis;
};

// Whether the window or one of its descendants (the client inside a frame) carries _NET_WM_PID == pid.
bool belongsTo(Display *display, Window window, Atom pidAtom, pid_t pid, int depth = 0)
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
            return true;
    }
    if (depth >= 3)
        return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &n))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < n && !found; ++i)
        found = belongsTo(display, children[i], pidAtom, pid, depth + 1);
    if (children)
        XFree(children);
    return found;
}

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

// One run: spawn, wait for the map of a window of this process, stop it. Milliseconds, or -1.
double timeOne(Display *display, Atom pidAtom, const Subject &program)
{
    XSync(display, True);
    char *argv[] = {const_cast<char *>(program.path.constData()), nullptr};
    QElapsedTimer timer;
    pid_t pid = 0;
    timer.start();
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        std::perror("posix_spawn");
        return -1;
    }
    double millis = -1;
    const int fd = ConnectionNumber(display);
    while (millis < 0 && timer.elapsed() < 20000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect && millis < 0) {
                const double at = double(timer.nsecsElapsed()) / 1e6;
                if (belongsTo(display, event.xmap.window, pidAtom, pid))
                    millis = at;
            }
        }
        if (millis < 0) {
            pollfd p {fd, POLLIN, 0};
            poll(&p, 1, 50);
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // Let the window manager finish with the old window before the next start.
    usleep(150000);
    return millis;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s RUNS WARMUPS NAME=PROGRAM NAME=PROGRAM ...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int warmups = std::atoi(argv[2]);
    QList<Subject> programs;
    for (int i = 3; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const qsizetype eq = arg.indexOf('=');
        programs.append({arg.left(eq), arg.mid(eq + 1), {}});
    }

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    for (int w = 0; w < warmups; ++w)
        for (const Subject &p : programs)
            timeOne(display, pidAtom, p);
    // Alternate, and swap the order every round so neither program always runs second.
    for (int r = 0; r < runs; ++r) {
        for (qsizetype k = 0; k < programs.size(); ++k) {
            Subject &p = programs[r % 2 ? programs.size() - 1 - k : k];
            const double ms = timeOne(display, pidAtom, p);
            std::printf("run %2d %-10s %8.1f ms\n", r + 1, p.name.constData(), ms);
            std::fflush(stdout);
            if (ms >= 0)
                p.millis.append(ms);
        }
    }
    for (const Subject &p : programs) {
        QList<double> sorted = p.millis;
        std::sort(sorted.begin(), sorted.end());
        std::printf("median %-10s %8.1f ms  (min %.1f, max %.1f, %lld runs)\n", p.name.constData(), median(p.millis),
                    sorted.isEmpty() ? 0 : sorted.first(), sorted.isEmpty() ? 0 : sorted.last(),
                    static_cast<long long>(p.millis.size()));
    }
    // The figures for the driver's summary table.
    for (const Subject &p : programs)
        std::printf("@\tstart-up to first window mapped: %s (median of %lld)\t%.3f\tms\t\n", p.name.constData(),
                    static_cast<long long>(p.millis.size()), median(p.millis));
    if (programs.size() >= 2 && median(programs[1].millis) > 0) {
        const double ratio = median(programs[0].millis) / median(programs[1].millis);
        std::printf("ratio %s/%s %.3f\n", programs[0].name.constData(), programs[1].name.constData(), ratio);
        std::printf("@\tstart-up ratio %s/%s\t%.3f\t\t<= 1.15\n", programs[0].name.constData(),
                    programs[1].name.constData(), ratio);
    }
    XCloseDisplay(display);
    return 0;
}
