// The Open dialog on folders of 20,000 and 100,000 files: how long until its first rows are in the view,
// until the listing is complete and sorted, how long the program's own thread went without a turn
// meanwhile, and how long a typed name takes to be accepted.
// The program's dialog against Qt's own dialog set up alike but with Qt's icon provider, which looks into
// the files whose names do not tell their type, and against a provider that gives every entry the same
// icon and word (what the listing costs without any icon or type to find).
// Usage: bench_dialog_folder [--files N[,N…]] [--reps N] [--folder DIR]

#include "BenchSupport.h"

#include "desktop/filedialog/FileChooser.h"
#include "desktop/filedialog/FolderListing.h"
#include "desktop/adapters/QtFileDialog.h"

#include <QApplication>
#include <QCollator>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

struct Run
{
    double firstRowsMs = -1;    // from the dialog's start to the first rows in the view's model
    double listedMs = -1;       // from the dialog's start to every listed entry in the view's model, sorted
    double longestStallMs = 0;  // the longest wait of a 1 ms timer on the program's thread meanwhile
    double acceptMs = -1;       // from Return on a typed name to the dialog's answer
    bool accepted = false;
    bool inOrder = false;       // the listing, once complete, in the dialog's order of names
};

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Every third file has a name without extension, as READMEs, Makefiles and logs have; the rest are pages.
void fillFolder(const QString &folder, int count)
{
    const QByteArray page = QByteArrayLiteral("<HTML>\r\n<Body>\r\n</Body>\r\n</HTML>\r\n");
    for (int i = 0; i < count; ++i) {
        const QString name = i % 3 == 0 ? QStringLiteral("notes-%1").arg(i, 5, 10, QLatin1Char('0'))
                                        : QStringLiteral("page-%1.htm").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(page);
    }
}

void typeAndReturn(QLineEdit *box, const QString &name)
{
    box->setFocus();
    box->clear();
    for (const QChar c : name) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &ret);
}

// Whether the names under `folder` are in the dialog's order: natural, and letter case aside.
bool inOrder(const QAbstractItemModel &model, const QModelIndex &folder)
{
    QCollator order;
    order.setNumericMode(true);
    order.setCaseSensitivity(Qt::CaseInsensitive);
    for (int row = 1; row < model.rowCount(folder); ++row) {
        if (order.compare(model.index(row - 1, 0, folder).data().toString(), model.index(row, 0, folder).data().toString()) > 0)
            return false;
    }
    return true;
}

// A dialog's listing of the folder it shows, as far as it has come.
struct Listing
{
    const QAbstractItemModel *model = nullptr;
    QModelIndex folder;
    bool sorted = false;  // every entry the dialog has taken in is in its place
};

// The program's dialog says when its listing is complete and in order. Qt's model sorts its rows on
// a later turn of the thread than the one that took them in: its listing is sorted once a new order
// follows the last rows taken in.
class ListingWatch
{
public:
    Listing of(QWidget *dialog, const QString &folder)
    {
        if (auto *chooser = qobject_cast<FileChooser *>(dialog))
            return {&chooser->listing(), {}, !chooser->listing().isListing()};
        auto *model = dialog ? dialog->findChild<QFileSystemModel *>() : nullptr;
        if (!model)
            return {};
        if (m_watched != model) {
            m_watched = model;
            QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [this] { m_sorted = false; });
            QObject::connect(model, &QAbstractItemModel::layoutChanged, model, [this] { m_sorted = true; });
        }
        return {model, model->index(folder), m_sorted};
    }

private:
    QFileSystemModel *m_watched = nullptr;
    bool m_sorted = false;
};

// Watches the dialog that `show` puts on screen: waits for its listing of folder to hold `listed` rows,
// sorted, then types `name` and presses Return.
Run measure(const std::function<std::optional<QString>()> &show, const QString &folder, int listed,
            const QString &name)
{
    Run run;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setInterval(1);
    bool listing = true;
    ListingWatch watch;
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        if (listing && sinceTick.isValid())
            run.longestStallMs = std::max(run.longestStallMs, elapsedMs(sinceTick));
        sinceTick.start();
        QWidget *dialog = QApplication::activeModalWidget();
        const Listing shown = watch.of(dialog, folder);
        if (!listing || !shown.model)
            return;
        if (run.firstRowsMs < 0 && shown.model->rowCount(shown.folder) > 0)
            run.firstRowsMs = elapsedMs(clock);
        const bool complete = shown.model->rowCount(shown.folder) >= listed && shown.sorted;
        if (!complete && clock.elapsed() < 120000)
            return;
        listing = false;
        run.listedMs = complete ? elapsedMs(clock) : -1;
        run.inOrder = inOrder(*shown.model, shown.folder);
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!box) {
            static_cast<QDialog *>(dialog)->reject();
            return;
        }
        clock.start();
        typeAndReturn(box, name);
    });
    clock.start();
    ticks.start();
    const std::optional<QString> chosen = show();
    run.acceptMs = elapsedMs(clock);
    run.accepted = chosen == folder + QLatin1Char('/') + name;
    return run;
}

// The floor: one icon and one word for every entry, whatever it is.
class FixedIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &) const override { return icon(File); }
    QString type(const QFileInfo &) const override { return QStringLiteral("File"); }
};

// Qt's own dialog with the program's settings and the given icon provider (Qt's own when null).
std::optional<QString> showQtsOwn(QWidget *parent, const QString &folder, QAbstractFileIconProvider *icons)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (icons)
        dialog.setIconProvider(icons);
    dialog.setNameFilter(QStringLiteral("html Files (*.htm)"));
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void report(const QString &who, const QList<Run> &runs, int files)
{
    QList<double> firstRows, listed, stalls, accepts;
    int accepted = 0;
    int ordered = 0;
    for (const Run &run : runs) {
        firstRows << run.firstRowsMs;
        listed << run.listedMs;
        stalls << run.longestStallMs;
        accepts << run.acceptMs;
        accepted += run.accepted ? 1 : 0;
        ordered += run.inOrder ? 1 : 0;
    }
    const QString folder = QStringLiteral("[%1 files, %2]").arg(files).arg(who);
    std::printf("  %7d files  %-22s first rows %7.1f ms   listing %8.1f ms   longest stall %7.1f ms   "
                "typed name accepted in %6.1f ms   (%d of %lld accepted, %d in order; medians of %lld)\n",
                files, qPrintable(who), Bench::median(firstRows), Bench::median(listed), Bench::median(stalls),
                Bench::median(accepts), accepted,
                static_cast<long long>(runs.size()), ordered, static_cast<long long>(runs.size()));
    Bench::figure(QStringLiteral("Open dialog: first rows ") + folder, Bench::median(firstRows), QStringLiteral("ms"));
    Bench::figure(QStringLiteral("Open dialog: listing complete ") + folder, Bench::median(listed), QStringLiteral("ms"));
    Bench::figure(QStringLiteral("Open dialog: longest stall while listing ") + folder, Bench::median(stalls),
                  QStringLiteral("ms"));
    Bench::figure(QStringLiteral("Open dialog: typed name accepted ") + folder, Bench::median(accepts),
                  QStringLiteral("ms"));
}

// Each of the three dialogs on one folder of `files` entries, `reps` times, alternating so that all meet
// a warm disk cache alike.
void measureFolder(QWidget &parentWindow, const QString &under, int files, int reps)
{
    QTemporaryDir work(under + QStringLiteral("/dialog-XXXXXX"));
    const QString folder = work.path();
    QElapsedTimer making;
    making.start();
    fillFolder(folder, files);
    const int pages = files - (files + 2) / 3;
    std::printf("  %d files made in %s in %.0f ms (%d named .htm, shown by the filter)\n", files,
                qPrintable(folder), elapsedMs(making), pages);
    QWidget *parent = &parentWindow;
    QtFileDialog programs(parentWindow);
    const QString name = QStringLiteral("page-%1.htm").arg(files - 1, 5, 10, QLatin1Char('0'));
    FixedIconProvider fixed;
    QList<Run> ours, qts, floor;
    for (int i = 0; i < reps; ++i) {
        ours << measure([&] { return programs.showOpen(folder, QStringLiteral("start.htm")); }, folder, pages, name);
        qts << measure([&] { return showQtsOwn(parent, folder, nullptr); }, folder, pages, name);
        floor << measure([&] { return showQtsOwn(parent, folder, &fixed); }, folder, pages, name);
    }
    report(QStringLiteral("the program's dialog"), ours, files);
    report(QStringLiteral("Qt's own provider"), qts, files);
    report(QStringLiteral("one icon, one word"), floor, files);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const auto option = [&args](const QString &name, const QString &fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const QStringList sizes = option(QStringLiteral("--files"), QStringLiteral("20000,100000")).split(QLatin1Char(','));
    const int reps = option(QStringLiteral("--reps"), QStringLiteral("3")).toInt();
    QWidget parentWindow;
    parentWindow.resize(800, 600);
    parentWindow.show();
    Bench::waitExposed(parentWindow);
    for (const QString &files : sizes)
        measureFolder(parentWindow, option(QStringLiteral("--folder"), QDir::tempPath()), files.toInt(), reps);
    return 0;
}
