/*
 * Records what the program asks of its platform and answers with what a test has set up
 * beforehand. Calls that act on the outside world mostly add a line to the one shared EventLog
 * before anything can fail or be cancelled, so a test can check the order of calls across several
 * fakes. Answers come from public queues consumed from the front, with a fixed default once a
 * queue is empty. File contents, stamps and settings live in memory, and later calls read back
 * what earlier ones stored.
 */
#include "FakePlatform.h"

bool FakePrintDialog::showPrinter()
{
    shownWithFlags << m_flags;
    m_log.add(QStringLiteral("print dialog %1").arg(m_flags));
    return !cancel;
}

void FakeDocument::setCaption(const QString &caption)
{
    m_log.add(QStringLiteral("caption %1: %2").arg(m_number).arg(caption));
    m_caption = caption;
}

void FakeDocument::show()
{
    m_log.add(QStringLiteral("show %1").arg(m_number));
    shown = true;
}

Document *FakeFrame::createDocument()
{
    // Numbers start at 1 and follow the size before the push: with two documents held, the next is
    // number 3. Closing removes nothing from the deque, so numbers are not reused and pointers
    // handed out stay valid.
    documents.push_back(std::make_unique<FakeDocument>(m_log, int(documents.size()) + 1));
    FakeDocument *document = documents.back().get();
    m_log.add(QStringLiteral("create %1").arg(document->number()));
    active = document;
    return document;
}

void FakeFrame::activate(Document &document)
{
    // The cast is unchecked, so the document must be a FakeDocument, as those from createDocument
    // are.
    m_log.add(QStringLiteral("activate %1").arg(static_cast<FakeDocument &>(document).number()));
    active = &document;
}

void FakeFrame::close(FakeDocument *document)
{
    // Closing a document that is not active leaves the active one alone; closing the active one
    // picks no successor.
    if (active == document)
        active = nullptr;
}

std::optional<QString> FakeFileDialog::answer()
{
    // Open and save dialogs draw on the same queue. A queued nullopt is a cancel too, which lets a
    // test cancel one dialog and answer the next.
    if (answers.isEmpty())
        return std::nullopt;
    return answers.takeFirst();
}

std::optional<QString> FakeFileDialog::showOpen(const QString &folder, const QString &fileName, const QStringList &offered)
{
    folders << folder;
    places << offered;
    m_log.add(QStringLiteral("open dialog [%1]").arg(fileName));
    return answer();
}

std::optional<QString> FakeFileDialog::showSave(const QString &folder, const QString &fileName, const QStringList &offered)
{
    folders << folder;
    places << offered;
    m_log.add(QStringLiteral("save dialog [%1]").arg(fileName));
    return answer();
}

std::optional<qint64> FakeFileSystem::size(const QString &path) const
{
    // A path in unknownSize gives no size even though readAll can still return its bytes.
    if (unknownSize.contains(path) || !files.contains(path))
        return std::nullopt;
    return files.value(path).size();
}

FileSystem::ReadResult FakeFileSystem::readAll(const QString &path) const
{
    m_log.add(QStringLiteral("read %1").arg(path));
    if (readErrors.contains(path))
        return {std::nullopt, readErrors.value(path)};
    if (!files.contains(path))
        return {std::nullopt, QStringLiteral("No such file or directory")};
    return {files.value(path), QString(), stampOf(path)};
}

FileSystem::WriteResult FakeFileSystem::writeAll(const QString &path, const QByteArray &bytes)
{
    m_log.add(QStringLiteral("write %1").arg(path));
    // A refused write is logged but leaves the old bytes and stamp in place.
    if (writeErrors.contains(path))
        return {writeErrors.value(path)};
    files.insert(path, bytes);
    // The bytes must be stored first, because nextStamp takes the size from files. The first write
    // gets inode 1001 and time 1001, both counters starting at 1000.
    stamps.insert(path, nextStamp(path, ++m_lastInode));
    return {QString(), stamps.value(path)};
}

FileSystem::Presence FakeFileSystem::presence(const QString &path) const
{
    if (others.contains(path))
        return {Presence::Kind::Other};
    if (!files.contains(path))
        return {Presence::Kind::Nothing};
    return {Presence::Kind::File, stampOf(path)};
}

FileStamp FakeFileSystem::stampOf(const QString &path) const
{
    if (stamps.contains(path))
        return stamps.value(path);
    // Setting bit 31 keeps this inode at 2147483648 or more, well apart from those writeAll counts
    // up from 1001. With both times zero, a test that swaps the bytes in files for others of equal
    // length leaves this stamp unchanged.
    return {1, quint64(qHash(path)) | 1u << 31, files.value(path).size(), 0, 0};
}

void FakeFileSystem::writeBehind(const QString &path, const QByteArray &bytes)
{
    // Keeping the inode marks this as the same file changed in place, whereas writeAll gives a new
    // one.
    const quint64 inode = stampOf(path).inode;
    files.insert(path, bytes);
    stamps.insert(path, nextStamp(path, inode));
}

FileStamp FakeFileSystem::nextStamp(const QString &path, quint64 inode)
{
    // The clock moves on every stamp, so two writes of equal size still differ.
    m_clock += 1;
    return {1, inode, files.value(path).size(), m_clock, m_clock};
}

void FakeMessageBox::show(const QString &message, Icon icon, const QString &title)
{
    m_log.add(QStringLiteral("message %1").arg(message));
    shown.append({message, icon, title});
}

void FakeMessageBox::showLater(const QString &message, Icon icon, const QString &title)
{
    m_log.add(QStringLiteral("message later %1").arg(message));
    shownLater.append({message, icon, title});
}

MessageBox::RecoverChoice FakeMessageBox::askRecover(const QString &message, const QString &)
{
    m_log.add(QStringLiteral("recover question"));
    recoverAsked << message;
    return recoverChoices.isEmpty() ? RecoverChoice::Later : recoverChoices.takeFirst();
}

MessageBox::UnsavedChoice FakeMessageBox::askUnsaved(const QString &message, const QString &title)
{
    m_log.add(QStringLiteral("ask %1").arg(message));
    asked.append({message, Icon::Exclamation, title});
    // A copy runs: the callback may clear or replace whileAsking, which would destroy it mid-call.
    if (const std::function<void()> action = whileAsking)
        action();
    // Taken only after the callback has run, so whileAsking can still queue the answer to this
    // very question.
    return choices.isEmpty() ? UnsavedChoice::Cancel : choices.takeFirst();
}

bool FakeMessageBox::askReplace(const QString &message, GoOnButton button, const QString &title)
{
    m_log.add(QStringLiteral("ask replace %1").arg(message));
    replaceAsked.append({message, button, title});
    // The empty check comes first, so takeFirst never runs on an empty list.
    return replaceAnswers.isEmpty() || replaceAnswers.takeFirst();
}

void FakeMousePointer::moveTo(QPoint position)
{
    m_log.add(QStringLiteral("pointer %1,%2").arg(position.x()).arg(position.y()));
    moves << position;
}

void FakeMousePointer::setBusy(bool busy)
{
    m_log.add(busy ? QStringLiteral("busy") : QStringLiteral("not busy"));
    // Balanced calls bring the depth back to 0, while busyTimes counts only the starts: busy,
    // busy, not busy leaves depth 1 and times 2.
    busyDepth += busy ? 1 : -1;
    if (busy)
        ++busyTimes;
}

bool FakePrinter::printEmptyLine()
{
    m_log.add(QStringLiteral("print empty line"));
    if (broken)
        return false;
    printed << QByteArray();
    return true;
}

bool FakePrinter::printLine(const QByteArray &text)
{
    m_log.add(QStringLiteral("print line"));
    if (broken)
        return false;
    printed << text;
    return true;
}

bool FakePrinter::endDocument()
{
    m_log.add(QStringLiteral("end document"));
    if (broken)
        return false;
    printed << QByteArrayLiteral("<end>");
    return true;
}

void FakeProcess::exitNow()
{
    // Unlike a real exit this returns, so the caller's following code still runs in a test.
    m_log.add(QStringLiteral("exit"));
    ++exits;
}

void FakeProcess::endBySignal(int signal)
{
    m_log.add(QStringLiteral("end by signal %1").arg(signal));
    signalEnds << signal;
}

FakeRecentFileItems::FakeRecentFileItems(EventLog &log)
    : captions {QStringLiteral("-"), QStringLiteral("RecentFile1"), QStringLiteral("RecentFile2"),
                QStringLiteral("RecentFile3"), QStringLiteral("RecentFile4")},
      visible(Count, false), m_log(log)
{
}

void FakeRecentFileItems::setItemCaption(int index, const QString &caption)
{
    m_log.add(QStringLiteral("recent item %1: %2").arg(index).arg(caption));
    // The index must lie within the five captions set at construction, 0 to 4.
    captions[index] = caption;
}

void FakeRecentFileItems::showItem(int index)
{
    visible[index] = true;
}

QString FakeSettingsStore::value(const QString &app, const QString &section, const QString &key,
                                 const QString &defaultValue) const
{
    for (const auto &[k, v] : sections.value(app + QLatin1Char('/') + section)) {
        if (k == key)
            return v;
    }
    return defaultValue;
}

QList<QPair<QString, QString>> FakeSettingsStore::section(const QString &app, const QString &section) const
{
    return sections.value(app + QLatin1Char('/') + section);
}

void FakeSettingsStore::setValue(const QString &app, const QString &section, const QString &key, const QString &value)
{
    m_log.add(QStringLiteral("store %1=%2").arg(key, value));
    ++writes;
    // Creates the section on its first write; the reference makes the changes below land in the
    // stored list.
    auto &entries = sections[app + QLatin1Char('/') + section];
    for (auto &entry : entries) {
        if (entry.first == key) {
            // Overwriting in place keeps the key's position: writing a, b, then a again leaves the
            // order a, b.
            entry.second = value;
            return;
        }
    }
    entries.append({key, value});
}
