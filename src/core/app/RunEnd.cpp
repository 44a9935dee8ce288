#include "RunEnd.h"

#include "RecoveryCopies.h"
#include "core/ports/ChangesQuestion.h"
#include "core/ports/Document.h"
#include "core/ports/OpenDocuments.h"
#include "core/ports/Process.h"
#include "core/ports/SessionSave.h"

#include <utility>

// Marks questions about changed text as being on screen, for the stop signals that come meanwhile.
class RunEnd::Asking
{
public:
    explicit Asking(RunEnd &end) : m_end(end) { ++m_end.m_asking; }
    ~Asking()
    {
        if (--m_end.m_asking == 0)
            m_end.m_signalledWhileAsking = false;
    }
    Asking(const Asking &) = delete;
    Asking &operator=(const Asking &) = delete;

private:
    RunEnd &m_end;
};

RunEnd::RunEnd(const OpenDocuments &documents, ChangesQuestion &question, Process &process, RecoveryCopies &copies)
    : m_documents(documents), m_question(question), m_process(process), m_copies(copies)
{
}

bool RunEnd::exitProgram()
{
    if (!mayDropAllChanges())
        return false;
    endNormally();
    return true;
}

void RunEnd::endNormally()
{
    m_copies.close();
    m_process.exitNow();
}

bool RunEnd::anyChanged() const
{
    for (const Document *document : m_documents.openDocuments()) {
        if (document->isModified())
            return true;
    }
    return false;
}

bool RunEnd::mayDropAllChanges()
{
    const Asking asking(*this);
    for (Document *document : m_documents.openDocuments()) {
        if (!mayDropChanges(*document))
            return false;
    }
    return true;
}

bool RunEnd::mayDropChanges(Document &document)
{
    if (!document.isModified())
        return true;
    switch (m_question.ask(document)) {
    case MessageBox::UnsavedChoice::Save:
        return m_question.save(document);
    case MessageBox::UnsavedChoice::Discard:
        // The text stays in its window until the end goes on (a later Cancel, a checkpoint's session
        // goes on): its copy goes with the window or at the end, not before.
        return true;
    case MessageBox::UnsavedChoice::Cancel:
        break;
    }
    return false;
}

void RunEnd::sessionSaving(SessionSave &save)
{
    m_sessionEndAgreed = false;
    m_sessionEndKeepsCopies = false;
    // A question that is up already is the user's to answer first: the session cannot end before.
    if (m_asking > 0) {
        save.cancelEnd();
        return;
    }
    const Asking asking(*this);
    if (anyChanged()) {
        // Where the session manager forbids questions, the changes stay in their recovery copies,
        // which the next start offers back.
        if (!save.allowsQuestions())
            m_sessionEndKeepsCopies = true;
        else if (!mayDropAllChanges()) {
            save.cancelEnd();
            return;
        }
    }
    m_sessionEndAgreed = true;
}

void RunEnd::sessionEnds()
{
    if (m_sessionEndAgreed) {
        if (m_sessionEndKeepsCopies)
            m_process.exitNow();
        else
            endNormally();
        return;
    }
    // Told to end unasked: the questions of Exit, unless they are on screen already.
    if (m_asking == 0)
        exitProgram();
}

void RunEnd::stopSignal(int signal)
{
    if (m_asking > 0) {
        // The first signal is answered by the questions on screen; a second one insists.
        if (m_signalledWhileAsking)
            m_process.endBySignal(signal);
        m_signalledWhileAsking = true;
        return;
    }
    endForSignal();
}

void RunEnd::endForSignal()
{
    const Asking asking(*this);
    m_signalledWhileAsking = true;
    exitProgram();
}

bool RunEnd::documentMayClose(Document &document)
{
    const bool outermost = m_asking == 0;
    const Asking asking(*this);
    const bool mayClose = mayDropChanges(document);
    // A stop signal that came while this document was asked about wants the whole program ended: once the
    // document has gone, the others are asked about.
    m_endAfterClose = mayClose && outermost && m_signalledWhileAsking;
    return mayClose;
}

void RunEnd::documentEdited()
{
    // What the user agreed to lose at the last session save is not what there is now.
    m_sessionEndAgreed = false;
}

void RunEnd::documentClosed()
{
    if (std::exchange(m_endAfterClose, false))
        endForSignal();
}
