// The recent-files list over a settings section that holds anything: keys of the program and of
// others, empty values, the same path under several keys; then any sequence of the list's operations,
// between which another running copy may write the section. The list must follow the store, and the
// menu must show the list.
//
// Input, front to back:
//   byte: how many entries the section starts with (modulo 13); then for each entry a key byte and a text.
//   key byte modulo 16: 0-9 "RecentFile0".."RecentFile9"; 10 "recentfile1"; 11 "RecentFile01";
//     12 "RecentFile10"; 13 " RecentFile1"; 14 "Zebra"; 15 a text (empty: "RecentFile").
//   text: a length byte; with its high bit set, a text seen before (low bits pick it), otherwise
//     that many bytes modulo 48, read as UTF-8.
//   then operations to the end, by byte modulo 5: 0 noteRecentFile(text), 1 loadRecentMenu(),
//     2 isRecentFile(text), 3 a restart: new menu items and list, then loadRecentMenu(),
//     4 another copy writes an entry (a key byte and a text, as above).
// The dialogs never answer an empty name, so noteRecentFile of an empty text is skipped.
#include "FakePlatform.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "core/files/RecentFiles.h"

#include <QMap>
#include <QSet>

#include <memory>
#include <optional>

using namespace FuzzCheck;

namespace {

const QString application = QStringLiteral("Nimbrel");
const QString sectionName = QStringLiteral("Recent Files");
const QString sectionKey = application + QLatin1Char('/') + sectionName;

bool isListKey(const QString &key)
{
    for (int k = 1; k <= RecentFiles::MaxEntries; ++k) {
        if (key == RecentFiles::key(k))
            return true;
    }
    return false;
}

// The store, watching every write the program makes.
class WatchedSettingsStore : public FakeSettingsStore
{
public:
    using FakeSettingsStore::FakeSettingsStore;

    void setValue(const QString &app, const QString &section, const QString &key, const QString &value) override
    {
        check(app == application && section == sectionName, "the program writes only its recent-files section");
        check(!value.isEmpty(), "the program never writes an empty value", key.toUtf8());
        check(isListKey(key), "the program writes only RecentFile1..4", key.toUtf8());
        if (!entry(key))
            created.insert(key);
        check(created.size() <= RecentFiles::MaxEntries, "the program creates at most four RecentFileN keys");
        FakeSettingsStore::setValue(app, section, key, value);
    }

    std::optional<QString> entry(const QString &key) const
    {
        for (const auto &[k, v] : sections.value(sectionKey)) {
            if (k == key)
                return v;
        }
        return std::nullopt;
    }

    // A store's keys are unique: a key given again replaces the value and keeps its place.
    void put(const QString &key, const QString &value)
    {
        auto &entries = sections[sectionKey];
        for (auto &e : entries) {
            if (e.first == key) {
                e.second = value;
                return;
            }
        }
        entries.append({key, value});
    }

    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> map;
        for (const auto &[k, v] : sections.value(sectionKey))
            map.insert(k, v);
        return map;
    }

    QSet<QString> created;
};

// The five menu items, refusing an index outside them.
class CheckedRecentItems : public FakeRecentFileItems
{
public:
    using FakeRecentFileItems::FakeRecentFileItems;

    void setItemCaption(int index, const QString &caption) override
    {
        check(index >= 0 && index < Count, "the list names one of the five menu items");
        FakeRecentFileItems::setItemCaption(index, caption);
    }
    void showItem(int index) override
    {
        check(index >= 0 && index < Count, "the list shows one of the five menu items");
        FakeRecentFileItems::showItem(index);
    }
};

class Decoder
{
public:
    Decoder(const std::uint8_t *data, std::size_t size) : input(data, size) {}

    QString text()
    {
        const std::uint8_t length = input.byte();
        if ((length & 0x80) && !m_seen.isEmpty())
            return m_seen.at((length & 0x7f) % m_seen.size());
        const QString fresh = QString::fromUtf8(input.bytes(length % 48));
        m_seen.append(fresh);
        return fresh;
    }

    QString key()
    {
        const int choice = input.byte() % 16;
        if (choice <= 9)
            return QStringLiteral("RecentFile") + QString::number(choice);
        switch (choice) {
        case 10: return QStringLiteral("recentfile1");
        case 11: return QStringLiteral("RecentFile01");
        case 12: return QStringLiteral("RecentFile10");
        case 13: return QStringLiteral(" RecentFile1");
        case 14: return QStringLiteral("Zebra");
        default: break;
        }
        const QString own = text();
        return own.isEmpty() ? QStringLiteral("RecentFile") : own;
    }

    FuzzInput input;

private:
    QStringList m_seen;
};

// The visible items, which must be the first n of the five.
QStringList shown(const FakeRecentFileItems &items)
{
    QStringList captions;
    int visible = 0;
    for (int i = 0; i < RecentFileItems::Count; ++i) {
        if (items.isItemVisible(i)) {
            check(i == visible, "the visible menu items are the first n of the five");
            captions << items.itemCaption(i);
            ++visible;
        }
    }
    return captions;
}

// The menu shows the list: item i the list's path i, and no item past the list.
void checkMenuShowsList(const RecentFiles &recent, const FakeRecentFileItems &items)
{
    const QStringList menu = shown(items);
    check(menu == recent.paths(), "the menu shows the list's paths, in order",
          "menu: " + menu.join(QLatin1Char('|')).toUtf8() + "\nlist: " + recent.paths().join(QLatin1Char('|')).toUtf8());
    check(recent.paths().size() <= RecentFiles::MaxEntries, "the list holds at most four paths");
}

// The list once read from the store: its first places hold the non-empty RecentFile1..4 in order,
// and places past them keep what they held (the menu never hides an item); while RecentFile1 is
// empty the list stays as it was.
QStringList listRead(const QMap<QString, QString> &store, const QStringList &before)
{
    if (store.value(RecentFiles::key(1)).isEmpty())
        return before;
    QStringList listed;
    for (int k = 1; k <= RecentFiles::MaxEntries; ++k) {
        if (!store.value(RecentFiles::key(k)).isEmpty())
            listed << store.value(RecentFiles::key(k));
    }
    return listed + before.mid(listed.size());
}

void checkListRead(const WatchedSettingsStore &store, const RecentFiles &recent, const QStringList &before)
{
    const QStringList expected = listRead(store.snapshot(), before);
    check(recent.paths() == expected, "the list holds the non-empty RecentFile1..4 in order, then what it held past them",
          "list: " + recent.paths().join(QLatin1Char('|')).toUtf8() + "\nexpected: "
              + expected.join(QLatin1Char('|')).toUtf8());
}

void checkNothingDeleted(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        check(after.contains(it.key()), "the program never deletes a key", it.key().toUtf8());
}

// A push moves each of RecentFile1..3 one place down (an empty one moves nothing) and puts the
// path first; every other key keeps its value.
void checkPushed(const QMap<QString, QString> &before, const QMap<QString, QString> &after, const QString &path)
{
    check(after.value(RecentFiles::key(1)) == path, "a new path becomes RecentFile1");
    for (int k = 1; k < RecentFiles::MaxEntries; ++k) {
        const QString from = RecentFiles::key(k);
        const QString to = RecentFiles::key(k + 1);
        const bool moved = !before.value(from).isEmpty();
        const std::optional<QString> expected = moved ? std::optional(before.value(from))
            : before.contains(to) ? std::optional(before.value(to)) : std::nullopt;
        const std::optional<QString> actual = after.contains(to) ? std::optional(after.value(to)) : std::nullopt;
        check(actual == expected, "RecentFileN+1 holds what RecentFileN held before the push, or is unchanged",
              to.toUtf8() + ": " + actual.value_or(QStringLiteral("<none>")).toUtf8() + ", expected "
                  + expected.value_or(QStringLiteral("<none>")).toUtf8());
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!isListKey(it.key()))
            check(before.value(it.key()) == it.value(), "a push leaves other keys alone", it.key().toUtf8());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Decoder decode(data, size);
    EventLog log;
    WatchedSettingsStore store(log);
    const int entries = decode.input.byte() % 13;
    for (int i = 0; i < entries; ++i) {
        const QString key = decode.key();
        store.put(key, decode.text());
    }

    auto items = std::make_unique<CheckedRecentItems>(log);
    auto recent = std::make_unique<RecentFiles>(store, *items);
    while (!decode.input.atEnd()) {
        const QMap<QString, QString> before = store.snapshot();
        const QStringList listBefore = recent->paths();
        const int writes = store.writes;
        switch (decode.input.byte() % 5) {
        case 0: {
            const QString path = decode.text();
            if (path.isEmpty())
                break;
            // Noting reads the list from the store first (another copy may have changed it), so
            // "listed" means in the list as that read leaves it.
            const QStringList listed = listRead(before, listBefore);
            recent->noteRecentFile(path);
            const QMap<QString, QString> after = store.snapshot();
            checkNothingDeleted(before, after);
            if (listed.contains(path))
                check(after == before && store.writes == writes, "a listed path keeps its place: nothing is written");
            else
                checkPushed(before, after, path);
            checkListRead(store, *recent, listBefore);
            check(recent->isRecentFile(path), "a noted path is listed");
            break;
        }
        case 1:
            recent->loadRecentMenu();
            check(store.writes == writes, "loading the menu writes nothing");
            checkListRead(store, *recent, listBefore);
            break;
        case 2: {
            const QString path = decode.text();
            check(recent->isRecentFile(path) == listBefore.contains(path), "a path is recent when the list holds it");
            check(store.writes == writes && recent->paths() == listBefore, "asking changes nothing");
            break;
        }
        case 3:
            recent.reset();
            items = std::make_unique<CheckedRecentItems>(log);
            recent = std::make_unique<RecentFiles>(store, *items);
            recent->loadRecentMenu();
            check(store.writes == writes, "loading the menu writes nothing");
            checkListRead(store, *recent, QStringList());
            break;
        case 4: {
            // Between the program's own steps, so it sees the change only when it reads the store.
            const QString key = decode.key();
            store.put(key, decode.text());
            check(recent->paths() == listBefore, "another copy's write does not change the list by itself");
            break;
        }
        }
        checkMenuShowsList(*recent, *items);
        log.entries.clear();
    }
    return 0;
}
