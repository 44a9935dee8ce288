// Another running copy of the program's logic on the real settings store, for the settings tests.
//   recent_writer start PATH...                   start-up, then File > Open of each path
//   recent_writer note ROLE PREFIX COUNT STEPS    notes PREFIX0..PREFIX<COUNT-1> in step with the copy of
//                                                 the other ROLE (first, second), through marker files in STEPS
// It prints what its menu showed and what the store holds, one "kind<TAB>fields" line each.
#include "FakePlatform.h"
#include "core/app/Program.h"
#include "core/files/RecentFiles.h"
#include "desktop/Desktop.h"
#include "desktop/adapters/QtSettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

const QString app = QStringLiteral("Nimbrel");
const QString recentSection = QStringLiteral("Recent Files");

void print(const QStringList &fields)
{
    const QByteArray line = fields.join(QLatin1Char('\t')).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

QStringList shownItems(const FakeRecentFileItems &items)
{
    QStringList shown;
    for (int index = 0; index < RecentFileItems::Count && items.isItemVisible(index); ++index)
        shown << items.itemCaption(index);
    return shown;
}

void printState(const QString &when, const FakeRecentFileItems &items, const SettingsStore &store)
{
    print(QStringList {QStringLiteral("items"), when} + shownItems(items));
    for (const auto &[key, value] : store.section(app, recentSection))
        print({QStringLiteral("entry"), when, key, value});
}

int start(const QStringList &paths)
{
    FakePlatform fakes;
    // The real settings store; no windows, so a QCoreApplication is enough.
    Desktop desktop(DesktopOptions {.frame = DesktopOptions::Frame {fakes.frame, fakes.recentItems},
                                    .fileDialog = &fakes.fileDialog,
                                    .files = &fakes.files,
                                    .folders = &fakes.folders,
                                    .messages = &fakes.messages,
                                    .pointer = &fakes.pointer,
                                    .printer = &fakes.printer,
                                    .process = &fakes.process,
                                    .sessionManagement = false,
                                    .stopSignals = false});
    Program &program = desktop.program();
    const SettingsStore &store = desktop.platform().settings;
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

// The two copies' notes in step, so that each note of the first copy meets one of the second: the
// first copy, inside its update and about to write key 1, waits until the second is either at the same
// point (inside together: their updates overlapped) or held back by the update lock. The second begins
// each note only once the first is at that point. Each copy says where it is by marker files
// "ROLE-NOTE-PLACE" in the steps folder; the waits are safety nets against a hang, not measures of time.
class Steps
{
public:
    Steps(const QString &role, const QString &folder)
        : m_first(role == QLatin1StringView("first")), m_role(role),
          m_other(m_first ? QStringLiteral("second") : QStringLiteral("first")), m_folder(folder)
    {
    }

    bool first() const { return m_first; }
    void setNote(int note) { m_note = note; }
    int overlapped() const { return m_overlapped; }
    int heldBack() const { return m_heldBack; }

    void beforeNote()
    {
        if (m_first && m_note > 0)
            waitFor({QStringLiteral("done")}, m_note - 1);
        if (!m_first)
            waitFor({QStringLiteral("at-write")}, m_note);
    }
    void afterNote() { mark(QStringLiteral("done")); }

    // The second copy looks whether the update lock is held as it asks for it: then it will wait.
    void beforeUpdate()
    {
        if (!m_first)
            mark(QLockFile(QtSettingsStore::updateLockFile(app)).tryLock(0) ? QStringLiteral("lock-free")
                                                                           : QStringLiteral("held-back"));
    }

    void beforeNewestWritten()
    {
        mark(QStringLiteral("at-write"));
        if (!m_first) {
            waitFor({QStringLiteral("written")}, m_note);
            return;
        }
        const QString seen = waitFor({QStringLiteral("at-write"), QStringLiteral("held-back")}, m_note);
        m_together = seen == QLatin1StringView("at-write");
        ++(m_together ? m_overlapped : m_heldBack);
    }
    void afterNewestWritten()
    {
        mark(QStringLiteral("written"));
        // Both keys 1 are written before either copy reads the list back.
        if (m_first && m_together)
            waitFor({QStringLiteral("written")}, m_note);
    }

private:
    QString marker(const QString &role, int note, const QString &place) const
    {
        return m_folder + QStringLiteral("/%1-%2-%3").arg(role).arg(note).arg(place);
    }
    void mark(const QString &place) const
    {
        QFile file(marker(m_role, m_note, place));
        if (!file.open(QIODevice::WriteOnly))
            stuck(QStringLiteral("cannot write ") + file.fileName());
    }
    // Which of the other copy's places it reached first, of those asked for.
    QString waitFor(const QStringList &places, int note) const
    {
        for (int wait = 0; wait < 100000; ++wait) {
            for (const QString &place : places) {
                if (QFileInfo::exists(marker(m_other, note, place)))
                    return place;
            }
            QThread::usleep(200);
        }
        stuck(QStringLiteral("the %1 copy to reach %2 of note %3").arg(m_other, places.join(QStringLiteral(" or "))).arg(note));
    }
    [[noreturn]] static void stuck(const QString &what)
    {
        print({QStringLiteral("stuck"), what});
        std::fflush(stdout);
        std::exit(3);
    }

    bool m_first;
    QString m_role;
    QString m_other;
    QString m_folder;
    int m_note = 0;
    bool m_together = false;
    int m_overlapped = 0;
    int m_heldBack = 0;
};

// The real store, with the steps at the start of an update and around the write of key 1, the last
// write of a push.
class SteppedStore : public SettingsStore
{
public:
    explicit SteppedStore(Steps &steps) : m_steps(steps) {}

    QString value(const QString &a, const QString &s, const QString &key, const QString &defaultValue) const override
    {
        return m_store.value(a, s, key, defaultValue);
    }
    QList<QPair<QString, QString>> section(const QString &a, const QString &s) const override { return m_store.section(a, s); }
    void setValue(const QString &a, const QString &s, const QString &key, const QString &value) override
    {
        const bool newest = s == recentSection && key == RecentFiles::key(1);
        if (newest)
            m_steps.beforeNewestWritten();
        m_store.setValue(a, s, key, value);
        if (newest)
            m_steps.afterNewestWritten();
    }
    void beginUpdate(const QString &a) override
    {
        m_steps.beforeUpdate();
        m_store.beginUpdate(a);
    }
    void endUpdate(const QString &a) override { m_store.endUpdate(a); }

private:
    Steps &m_steps;
    QtSettingsStore m_store;
};

int note(const QString &role, const QString &prefix, int count, const QString &stepsFolder)
{
    EventLog log;
    FakeRecentFileItems items(log);
    Steps steps(role, stepsFolder);
    SteppedStore store(steps);
    RecentFiles recent(store, items);
    int duplicates = 0;
    int ownPathMissing = 0;
    int malformed = 0;
    int mostShown = 0;
    int othersSeen = 0;
    for (int number = 0; number < count; ++number) {
        const QString path = prefix + QString::number(number);
        steps.setNote(number);
        steps.beforeNote();
        recent.noteRecentFile(path);
        log.entries.clear();
        const QStringList shown = shownItems(items);
        mostShown = qMax(mostShown, int(shown.size()));
        if (QSet<QString>(shown.begin(), shown.end()).size() != shown.size() && ++duplicates == 1)
            print(QStringList {QStringLiteral("duplicate")} + shown);
        if (!shown.contains(path))
            ++ownPathMissing;
        if (std::any_of(shown.begin(), shown.end(), [&prefix](const QString &item) { return !item.startsWith(prefix); }))
            ++othersSeen;
        const QList<QPair<QString, QString>> entries = store.section(app, recentSection);
        for (int index = 0; index < entries.size(); ++index) {
            if (entries[index].first != RecentFiles::key(index + 1) || entries[index].second.isEmpty() || index >= 4)
                ++malformed;
        }
        steps.afterNote();
    }
    print({QStringLiteral("summary"), QString::number(count), QString::number(duplicates), QString::number(ownPathMissing),
           QString::number(malformed), QString::number(mostShown), QString::number(othersSeen)});
    if (steps.first())
        print({QStringLiteral("meetings"), QString::number(steps.heldBack()), QString::number(steps.overlapped())});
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
    if (args.size() == 5 && args[0] == QLatin1StringView("note"))
        return note(args[1], args[2], args[3].toInt(), args[4]);
    std::fputs("usage: recent_writer start PATH... | note first|second PREFIX COUNT STEPS\n", stderr);
    return 2;
}
