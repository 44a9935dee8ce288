#pragma once

class ChangesQuestion;
class RecoveryCopies;
class Document;
class OpenDocuments;
class Process;
class SessionSave;

// The end of a run, from wherever it is asked for: Exit, the session manager's save and end, the stop
// signals, and the close of one document window. It holds the questions about changed text and what
// is remembered while they are up.
class RunEnd
{
public:
    RunEnd(const OpenDocuments &documents, ChangesQuestion &question, Process &process, RecoveryCopies &copies);

    // Asks about every changed document in turn and ends the program; false when the user kept one.
    bool exitProgram();
    // The session manager saves the session; a logout may follow.
    void sessionSaving(SessionSave &save);
    // The session manager ends the program.
    void sessionEnds();
    void stopSignal(int signal);
    // Asks about the document if it changed; false keeps its window open.
    bool documentMayClose(Document &document);
    // A window that was let close has gone from the open documents.
    void documentClosed();
    // The user changed a document's text.
    void documentEdited();

private:
    class Asking;

    bool anyChanged() const;
    // Asks about every changed document in turn, as Exit does; false at the first one the user keeps.
    bool mayDropAllChanges();
    // Asks about a changed document; false when the user chose to keep it (or its save failed).
    bool mayDropChanges(Document &document);
    // The questions of Exit for a stop signal; a second signal while they are up ends the program.
    void endForSignal();
    // Ends the run with nothing left to keep: the recovery copies go too.
    void endNormally();

    const OpenDocuments &m_documents;
    ChangesQuestion &m_question;
    Process &m_process;
    RecoveryCopies &m_copies;
    // Questions about changed text are on screen (or the Save dialog of one of them), how many deep.
    int m_asking = 0;
    // A stop signal came while they are; the next one ends the program at once.
    bool m_signalledWhileAsking = false;
    // Such a signal came while a document's own close was asked about; the end follows the close.
    bool m_endAfterClose = false;
    // The session's last save found nothing the user wants kept, and nothing changed since: its end
    // comes without questions.
    bool m_sessionEndAgreed = false;
    // That save allowed no questions: the changed documents stay in their copies for the next start.
    bool m_sessionEndKeepsCopies = false;
};
