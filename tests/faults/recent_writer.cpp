// Another running copy of the program's logic on the real settings store, for the settings tests.
//   recent_writer start PATH...            start-up, then File > Open of each path
//   recent_writer note PREFIX COUNT GOFILE notes PREFIX0..PREFIX<COUNT-1> as fast as it can, once GOFILE exists
// It prints what its menu showed and what the store holds, one "kind<TAB>fields" line each.
#include "FakePlatform.h"
#include "app/Program.h"
#include "files/RecentFiles.h"
#include "platform/qt/QtSettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

const QString app = QStringLiteral("Nimbrel");
const QString section = QStringLiteral("Recent Files");

void print(const QStringList &fields)
{
    const QByteArray line = fields.join(QLatin1Char('\t')).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

QStringList shownItems(const FakeRecentFileItems &items)
{
    QStringList shown;
    for (int index = 0; index < RecentFileItems::Count && items.isVisible(index); ++index)
        shown << items.caption(index);
    return shown;
}

void printState(const QString &when, const FakeRecentFileItems &items, const SettingsStore &store)
{
    print(QStringList {QStringLiteral("items"), when} + shownItems(items));
    for (const auto &[key, value] : store.section(app, section))
        print({QStringLiteral("entry"), when, key, value});
}

int start(const QStringList &paths)
{
    FakePlatform fakes;
    QtSettingsStore store;
    const Platform shared = fakes.platform();
    Program program(Platform {shared.frame, shared.fileDialog, shared.files, shared.messages, shared.pointer,
                              shared.printer, shared.process, shared.recentItems, store});
    program.startUp();
    printState(QStringLiteral("started"), fakes.recentItems, store);
    for (const QString &path : paths) {
        fakes.files.files.insert(path, QByteArrayLiteral("<HTML>\r\n"));
        fakes.fileDialog.answers = {path};
        program.openDocument();
    }
    printState(QStringLiteral("noted"), fakes.recentItems, store);
    for (const FakeMessageBox::Shown &shown : fakes.messages.shown)
        print({QStringLiteral("message"), shown.message});
    return 0;
}

int note(const QString &prefix, int count, const QString &goFile)
{
    EventLog log;
    FakeRecentFileItems items(log);
    QtSettingsStore store;
    RecentFiles recent(store, items);
    // Both copies begin together; the wait is a safety net, not a measure of time.
    for (int wait = 0; !QFileInfo::exists(goFile) && wait < 30000; ++wait)
        QThread::msleep(1);
    int duplicates = 0;
    int ownPathMissing = 0;
    int malformed = 0;
    int mostShown = 0;
    int othersSeen = 0;
    for (int number = 0; number < count; ++number) {
        const QString path = prefix + QString::number(number);
        recent.NoteRecentFile(path);
        log.entries.clear();
        const QStringList shown = shownItems(items);
        mostShown = qMax(mostShown, int(shown.size()));
        if (QSet<QString>(shown.begin(), shown.end()).size() != shown.size() && ++duplicates == 1)
            print(QStringList {QStringLiteral("duplicate")} + shown);
        if (!shown.contains(path))
            ++ownPathMissing;
        if (std::any_of(shown.begin(), shown.end(), [&prefix](const QString &item) { return !item.startsWith(prefix); }))
            ++othersSeen;
        const QList<QPair<QString, QString>> entries = store.section(app, section);
        for (int index = 0; index < entries.size(); ++index) {
            if (entries[index].first != RecentFiles::key(index + 1) || entries[index].second.isEmpty() || index >= 4)
                ++malformed;
        }
    }
    print({QStringLiteral("summary"), QString::number(count), QString::number(duplicates), QString::number(ownPathMissing),
           QString::number(malformed), QString::number(mostShown), QString::number(othersSeen)});
    printState(QStringLiteral("noted"), items, store);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty() && args[0] == QLatin1StringView("start"))
        return start(args.mid(1));
    if (args.size() == 4 && args[0] == QLatin1StringView("note"))
        return note(args[1], args[2].toInt(), args[3]);
    std::fputs("usage: recent_writer start PATH... | note PREFIX COUNT GOFILE\n", stderr);
    return 2;
}
