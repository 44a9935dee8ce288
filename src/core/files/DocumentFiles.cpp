#include "DocumentFiles.h"

#include "core/ports/DocumentCreator.h"
#include "FileMessages.h"
#include "core/ProductNames.h"
#include "RecentFiles.h"
#include "SaveConflict.h"
#include "core/ports/Document.h"
#include "core/ports/DocumentFrame.h"
#include "core/ports/FileDialog.h"
#include "core/ports/FileSystem.h"
#include "core/ports/MessageBox.h"
#include "core/ports/MousePointer.h"
#include "core/ports/PrintDialog.h"
#include "core/ports/Printer.h"
#include "core/ports/TextArea.h"

DocumentFiles::DocumentFiles(const Platform &platform, DocumentCreator &creator, RecentFiles &recent)
    : m_platform(platform), m_dialogFolders(platform.folders), m_creator(creator), m_recent(recent)
{
}

std::optional<QString> DocumentFiles::askPath(bool save, const QString &proposed)
{
    const DialogFolders::Start start = m_dialogFolders.startFor(proposed);
    const Document *active = m_platform.frame.activeDocument();
    const QStringList places = m_dialogFolders.placesNear(active ? active->filePath() : QString(), m_recent.paths());
    FileDialog &dialog = m_platform.fileDialog;
    const std::optional<QString> chosen =
        save ? dialog.showSave(start.folder, start.name, places) : dialog.showOpen(start.folder, start.name, places);
    if (chosen)
        m_dialogFolders.noteChosen(*chosen);
    return chosen;
}

void DocumentFiles::openDocumentCommand()
{
    if (const std::optional<QString> chosen = askPath(false, QString()))
        openChosen(*chosen);
}

void DocumentFiles::openChosen(const QString &path)
{
    // A size that cannot be read (a name typed for a file that does not exist) goes on to the
    // load, which tells the user the file cannot be opened.
    const std::optional<qint64> size = m_platform.files.size(path);
    if (size && *size > OpenLimit) {
        m_platform.messages.show(FileMessages::fileTooLarge, MessageBox::Icon::None, ProductNames::title);
        return;
    }
    loadDocument(path);
    m_recent.noteRecentFile(path);
}

void DocumentFiles::openDropped(const QStringList &paths)
{
    for (const QString &path : paths)
        openChosen(path);
}

bool DocumentFiles::loadDocument(const QString &path)
{
    // The file is read whole before any window exists, so a file that fails halfway takes no
    // slot and shows no part of itself.
    FileSystem::ReadResult read;
    {
        BusyPointer busy(m_platform.pointer);
        read = m_platform.files.readAll(path);
    }
    if (!read.bytes) {
        m_platform.messages.show(FileMessages::cannotOpen + path, MessageBox::Icon::None, ProductNames::title);
        return false;
    }
    // No hourglass over the message that no document slot is left.
    Document *document = m_creator.createDocumentWindow();
    if (!document)
        return false;
    BusyPointer busy(m_platform.pointer);
    document->setCaption(path.toUpper());
    document->setFilePath(path);
    document->setFileSeen(read.stamp ? std::optional(Document::FileSeen {*read.stamp, false}) : std::nullopt);
    document->textArea().loadBytes(*read.bytes);
    document->setModified(false);
    document->show();
    return true;
}

void DocumentFiles::reopenRecent(int index)
{
    // The path the item shows, as the list holds it: not re-read, since another running copy may
    // have changed the store since the menu was filled, and not the menu's text, drawn for display.
    const QStringList &paths = m_recent.paths();
    if (index < 0 || index >= paths.size())
        return;
    const QString path = paths[index];
    loadDocument(path);
    m_recent.loadRecentMenu();
}

QString DocumentFiles::proposedName(const Document &document)
{
    const QString caption = document.caption();
    if (caption.startsWith(QLatin1StringView("Untitled")))
        return QStringLiteral("Untitled.txt");
    // Names are case-sensitive here, so the upper-cased caption would name another file: the
    // proposal is the path the document was read from or saved to.
    if (!document.filePath().isEmpty())
        return document.filePath();
    return caption;
}

bool DocumentFiles::saveCommand(Document &document)
{
    QString proposed = proposedName(document);
    for (;;) {
        const QString name = askSaveName(proposed);
        if (name.isEmpty())
            return false;
        // A name given up at its question was not chosen: it is not noted as a recent file.
        switch (confirmTarget(savedDocument(document), name)) {
        case Answer::GoOn:
            break;
        case Answer::AnotherName:
            proposed = name;
            continue;
        case Answer::Stop:
            return false;
        }
        const bool written = writeDocument(name, document);
        m_recent.noteRecentFile(name);
        return written;
    }
}

DocumentFiles::Answer DocumentFiles::confirmTarget(Document &document, const QString &path)
{
    const SaveConflict conflict = SaveConflict::find(document, path, m_platform.files.presence(path));
    if (conflict.kind() == SaveConflict::Kind::None)
        return Answer::GoOn;
    // The question is about this document: it is in front while it is asked.
    m_platform.frame.activate(document);
    if (m_platform.messages.askReplace(conflict.question(), conflict.goOnButton(), ProductNames::title))
        return Answer::GoOn;
    // A slip of the name goes back to the dialog with that name in it; the document's own file stays.
    return conflict.kind() == SaveConflict::Kind::OtherFileExists ? Answer::AnotherName : Answer::Stop;
}

Document &DocumentFiles::savedDocument(Document &fallback) const
{
    Document *active = m_platform.frame.activeDocument();
    return active ? *active : fallback;
}

QString DocumentFiles::askSaveName(const QString &proposed)
{
    return askPath(true, proposed).value_or(QString());
}

bool DocumentFiles::writeDocument(const QString &path, Document &fallback)
{
    Document &document = savedDocument(fallback);
    // Appended in place: a large text is not copied a second time.
    QByteArray bytes = document.textArea().text();
    bytes.append("\r\n");
    FileSystem::WriteResult written;
    {
        BusyPointer busy(m_platform.pointer);
        written = m_platform.files.writeAll(path, bytes);
    }
    if (!written.error.isEmpty()) {
        m_platform.messages.show(written.error, MessageBox::Icon::Exclamation, ProductNames::title);
        return false;
    }
    document.setCaption(path.toUpper());
    document.setFilePath(path);
    // What the save left is what the next save compares with: the file is this document's now.
    document.setFileSeen(written.stamp ? std::optional(Document::FileSeen {*written.stamp, true}) : std::nullopt);
    document.setModified(false);
    if (m_saved)
        m_saved(document);
    return true;
}

void DocumentFiles::printCommand(Document &document)
{
    TextArea &area = document.textArea();
    PrintDialog &dialog = document.printDialog();
    const bool selection = area.selLength() > 0;
    dialog.setFlags(PrintDialog::NoPageNumbers | (selection ? PrintDialog::Selection : 0));
    if (!dialog.showPrinter())
        return;
    // Each step is tried whatever the one before did; a printer that fails says nothing.
    Printer &printer = m_platform.printer;
    printer.printEmptyLine();
    const bool onlySelection = selection && dialog.chosenRange() == PrintDialog::Range::Selection;
    printer.printLine(onlySelection ? area.selText() : area.text());
    printer.endDocument();
}
