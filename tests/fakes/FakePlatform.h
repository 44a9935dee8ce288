#pragma once

#include "FakeFolders.h"
#include "FakeRecoveryStore.h"
#include "FakeTextArea.h"
#include "core/ports/Document.h"
#include "core/ports/DocumentFrame.h"
#include "core/ports/FileDialog.h"
#include "core/ports/FileSystem.h"
#include "core/ports/MessageBox.h"
#include "core/ports/MousePointer.h"
#include "core/ports/Platform.h"
#include "core/ports/PrintDialog.h"
#include "core/ports/Printer.h"
#include "core/ports/Process.h"
#include "core/ports/RecentFileItems.h"
#include "core/ports/SettingsStore.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QMap>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

// Fakes of every platform interface, sharing one EventLog.

class FakePrintDialog : public PrintDialog
{
public:
    explicit FakePrintDialog(EventLog &log) : m_log(log) {}
    void setFlags(int flags) override { m_flags = flags; }
    int flags() const override { return m_flags; }
    bool showPrinter() override;
    Range chosenRange() const override { return range; }

    bool cancel = false;
    Range range = Range::All;
    QList<int> shownWithFlags;

private:
    EventLog &m_log;
    int m_flags = 0;
};

class FakeDocument : public Document
{
public:
    FakeDocument(EventLog &log, int number) : printer(log), m_log(log), m_number(number) { area.log = &log; }
    TextArea &textArea() override { return area; }
    PrintDialog &printDialog() override { return printer; }
    QString caption() const override { return m_caption; }
    void setCaption(const QString &caption) override;
    void show() override;
    bool isModified() const override { return modified; }
    void setModified(bool value) override { modified = value; }
    QString filePath() const override { return path; }
    void setFilePath(const QString &value) override { path = value; }
    std::optional<FileSeen> fileSeen() const override { return seen; }
    void setFileSeen(const std::optional<FileSeen> &value) override { seen = value; }

    FakeTextArea area;
    FakePrintDialog printer;
    bool shown = false;
    bool modified = false;
    QString path;
    std::optional<FileSeen> seen;
    int number() const { return m_number; }

private:
    EventLog &m_log;
    int m_number;
    QString m_caption;
};

class FakeFrame : public DocumentFrame
{
public:
    explicit FakeFrame(EventLog &log) : m_log(log) {}
    void showMaximized() override { m_log.add(QStringLiteral("frame shown")); }
    // Shown at once: the work runs at once.
    void afterShown(std::function<void()> work) override { work(); }
    Document *createDocument() override;
    Document *activeDocument() const override { return active; }
    void activate(Document &document) override;
    // The window closes the way the desktop closes it; the program is told by the caller.
    void close(FakeDocument *document);

    std::deque<std::unique_ptr<FakeDocument>> documents;
    Document *active = nullptr;

private:
    EventLog &m_log;
};

class FakeFileDialog : public FileDialog
{
public:
    explicit FakeFileDialog(EventLog &log) : m_log(log) {}
    std::optional<QString> showOpen(const QString &folder, const QString &fileName, const QStringList &offered = {}) override;
    std::optional<QString> showSave(const QString &folder, const QString &fileName, const QStringList &offered = {}) override;

    // The answers the dialogs give, in order; nothing left means a cancel.
    QList<std::optional<QString>> answers;
    // The folder each dialog opened in, in order, and the places each was given.
    QStringList folders;
    QList<QStringList> places;

private:
    std::optional<QString> answer();
    EventLog &m_log;
};

class FakeFileSystem : public FileSystem
{
public:
    explicit FakeFileSystem(EventLog &log) : m_log(log) {}
    std::optional<qint64> size(const QString &path) const override;
    ReadResult readAll(const QString &path) const override;
    WriteResult writeAll(const QString &path, const QByteArray &bytes) override;
    Presence presence(const QString &path) const override;

    // The stamp of a file as the system would give it: a write makes a new file (a new inode), as a
    // save by rename does. A file a test put in files itself has one made from its path and size.
    FileStamp stampOf(const QString &path) const;
    // Another program's change: bytes written over the same file, later.
    void writeBehind(const QString &path, const QByteArray &bytes);

    QHash<QString, QByteArray> files;
    QHash<QString, FileStamp> stamps;
    QHash<QString, QString> readErrors;   // path -> failure described when it is read
    QHash<QString, QString> writeErrors;  // path -> failure described when it is written
    QSet<QString> unknownSize;            // paths whose size cannot be read
    QSet<QString> others;                 // paths that lead to something not a file (a folder, a FIFO)

private:
    FileStamp nextStamp(const QString &path, quint64 inode);

    EventLog &m_log;
    qint64 m_clock = 1000;
    quint64 m_lastInode = 1000;
};

class FakeMessageBox : public MessageBox
{
public:
    struct Shown { QString message; Icon icon; QString title; };

    explicit FakeMessageBox(EventLog &log) : m_log(log) {}
    void show(const QString &message, Icon icon, const QString &title) override;
    void showLater(const QString &message, Icon icon, const QString &title) override;
    UnsavedChoice askUnsaved(const QString &message, const QString &title) override;
    bool askReplace(const QString &message, GoOnButton button, const QString &title) override;
    RecoverChoice askRecover(const QString &message, const QString &title) override;

    struct Replace { QString message; GoOnButton button; QString title; };

    QList<Shown> shown;
    QList<Shown> shownLater;
    QList<Shown> asked;
    QList<UnsavedChoice> choices;  // answers to the unsaved-work question, in order
    QList<Replace> replaceAsked;
    // Answers to the question before a save replaces a file, in order; with none left the save goes
    // on, as it did before it asked.
    QList<bool> replaceAnswers;
    QStringList recoverAsked;
    QList<RecoverChoice> recoverChoices;  // answers to the offer of recovered documents; Later when none is left
    // Runs while the question is on screen, so a test can look at what the user sees then.
    std::function<void()> whileAsking;

private:
    EventLog &m_log;
};

class FakeMousePointer : public MousePointer
{
public:
    explicit FakeMousePointer(EventLog &log) : m_log(log) {}
    void moveTo(QPoint position) override;
    void setBusy(bool busy) override;

    QList<QPoint> moves;
    int busyDepth = 0;
    int busyTimes = 0;

private:
    EventLog &m_log;
};

class FakePrinter : public Printer
{
public:
    explicit FakePrinter(EventLog &log) : m_log(log) {}
    bool printEmptyLine() override;
    bool printLine(const QByteArray &text) override;
    bool endDocument() override;

    QList<QByteArray> printed;  // "" for the empty line, the text for a line, "<end>" for the end
    bool broken = false;

private:
    EventLog &m_log;
};

class FakeProcess : public Process
{
public:
    explicit FakeProcess(EventLog &log) : m_log(log) {}
    void setWorkingFolderToProgramFolder() override { m_log.add(QStringLiteral("working folder")); }
    void exitNow() override;
    void endBySignal(int signal) override;

    int exits = 0;
    QList<int> signalEnds;  // the signals the program ended by, in order

private:
    EventLog &m_log;
};

class FakeRecentFileItems : public RecentFileItems
{
public:
    explicit FakeRecentFileItems(EventLog &log);
    void setItemCaption(int index, const QString &caption) override;
    void showItem(int index) override;

    // What the menu shows, for the tests to read back.
    QString itemCaption(int index) const { return captions.value(index); }
    bool isItemVisible(int index) const { return visible.value(index); }

    QStringList captions;
    QList<bool> visible;

private:
    EventLog &m_log;
};

// Keeps each section's keys in the order they were first written.
class FakeSettingsStore : public SettingsStore
{
public:
    explicit FakeSettingsStore(EventLog &log) : m_log(log) {}
    QString value(const QString &app, const QString &section, const QString &key,
                  const QString &defaultValue) const override;
    QList<QPair<QString, QString>> section(const QString &app, const QString &section) const override;
    void setValue(const QString &app, const QString &section, const QString &key, const QString &value) override;

    QMap<QString, QList<QPair<QString, QString>>> sections;  // "app/section" -> entries
    int writes = 0;

private:
    EventLog &m_log;
};

// One of each, wired into the Platform the program takes.
struct FakePlatform
{
    EventLog log;
    FakeFrame frame {log};
    FakeFileDialog fileDialog {log};
    FakeFileSystem files {log};
    FakeFolders folders {QStringLiteral("/home/user")};
    FakeMessageBox messages {log};
    FakeMousePointer pointer {log};
    FakePrinter printer {log};
    FakeProcess process {log};
    FakeRecentFileItems recentItems {log};
    FakeSettingsStore settings {log};
    FakeRecoveryStore recovery;

    // The fakes, with the file layer given in place of the fake one (the real one, say) when there is one.
    Platform platform(FileSystem *realFiles = nullptr)
    {
        return {frame, fileDialog, realFiles ? *realFiles : files, folders, messages, pointer, printer, process, recentItems, settings, recovery};
    }
    FakeDocument *document(int index) { return frame.documents.at(std::size_t(index)).get(); }
};
