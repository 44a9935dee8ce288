/*
 * Drives the print dialog and the printer with a PDF file as output and checks what comes of it.
 * In the dialog tests a WindowWatcher is set up before showPrinter, which returns only once the
 * dialog is closed; the watcher's callback reads or clicks the widgets and closes the window. The
 * layout tests print text and read the PDF back through pdftotext and pdfinfo, so both tools must
 * be installed. The tests share m_printer, made anew for each, and name its output with printTo
 * before opening a dialog or printing.
 */
#include "EditorFixture.h"

#include "desktop/adapters/QtPrintDialog.h"
#include "desktop/adapters/QtPrinter.h"
#include "desktop/filedialog/FileChooser.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The page-range choices of Qt's print dialog, inside its group box "gbPrintRange".
const QStringList pageRangeWidgets {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit", "printCurrentPage"};

// A word with the box around it, in points from the top left corner of its page. Pages count from
// 1.
struct Word
{
    QString text;
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The words stand in the order the tool reports them, through all pages. Without any output the
// list is empty and the size invalid.
struct PdfText
{
    QSizeF pageSize;  // in points, of the first page
    QList<Word> words;
};

// Gives the program's standard output, or nothing if it is missing, runs into the timeout, crashes
// or exits with an error. Callers can't tell these apart from empty output, so they must expect
// some text for a failure to show.
QByteArray runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished() || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QByteArray();
    return tool.readAllStandardOutput();
}

// The text as pdftotext lays it out, one entry a line, without the page breaks' form feeds.
QStringList layoutLines(const QString &pdf)
{
    // The final "-" sends the text to standard output instead of a file beside the PDF.
    QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    text.remove(QLatin1Char('\f'));
    // The closing newline makes split return an empty last entry. Blank entries are taken off the
    // end only, so a blank line between two printed ones stays visible to the tests.
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

// Every word with its box on its page, as pdftotext -bbox reports them.
PdfText words(const QString &pdf)
{
    const QString html = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    // One pattern for both tags: a page fills groups 1 and 2, a word groups 3 to 7, and the groups
    // of the other tag stay empty.
    static const QRegularExpression item(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    PdfText result;
    int page = 0;
    // Matches come in the order of the text, so a word belongs to the page tag seen last before
    // it.
    for (const QRegularExpressionMatch &match : item.globalMatch(html)) {
        if (!match.captured(1).isEmpty()) {
            // Counts every page but keeps the size of the first only, which the tests then use for
            // all pages.
            if (++page == 1)
                result.pageSize = QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
            continue;
        }
        // The text is taken as it stands in the HTML, with entities left undecoded.
        result.words.append({match.captured(7), page, match.captured(3).toDouble(), match.captured(4).toDouble(),
                             match.captured(5).toDouble(), match.captured(6).toDouble()});
    }
    return result;
}

// Gives 0 when pdfinfo fails or prints no page count. The multiline option lets ^ match at the
// start of any line, as "Pages:" is not on the first.
int pageCount(const QString &pdf)
{
    static const QRegularExpression pages(QStringLiteral(R"(^Pages:\s+(\d+))"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf})));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Takes its argument by value, so the caller's text stays unchanged.
QString withoutSpaces(QString text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.remove(space);
}

// A line of the given length from a repeating run of letters and digits, optionally cut into
// words of uneven lengths, so that no row of the page can end on a word's end by chance.
QByteArray longLine(int length, bool spaced)
{
    static const QByteArray alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Used in turn and then from the start again.
    static const int wordLengths[] = {5, 11, 3, 8, 13, 2, 7};
    QByteArray line;
    int word = 0;
    int inWord = 0;
    for (int i = 0; i < length; ++i) {
        // A space takes up one of the line's characters, and the letter is chosen by position, so
        // each space also skips a letter: the spaced line starts "abcde ghijklmnopq stu".
        if (spaced && inWord == wordLengths[word % std::size(wordLengths)]) {
            line += ' ';
            ++word;
            inWord = 0;
            continue;
        }
        line += alphabet[i % alphabet.size()];
        ++inWord;
    }
    return line;
}

// What the print dialog showed while it was on screen.
struct Seen
{
    // Filled in while the dialog is open and checked after it has closed. As everything starts out
    // false, a callback that never ran fails the test on this field.
    bool shown = false;
    QStringList visibleRangeWidgets;
    bool selectionOffered = false;
    bool selectionChecked = false;
    bool allChecked = false;
};

// Searches all levels below the dialog and gives null when nothing has that name; isShown and
// isChecked then answer false.
QWidget *child(QWidget *dialog, const QString &name)
{
    return dialog->findChild<QWidget *>(name);
}

// A widget inside a hidden parent counts as not visible, so the range choices are reported only
// once unfoldOptions has run.
bool isShown(QWidget *dialog, const QString &name)
{
    QWidget *widget = child(dialog, name);
    return widget && widget->isVisible();
}

// The dialog opens with its options folded away; a person unfolds them to see the range choices.
bool unfoldOptions(QWidget *dialog)
{
    // The button is known by its text, looked up through QPrintDialog's own translation so that it
    // matches in any language. False means no visible button had that text.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->text() == QPrintDialog::tr("&Options >>")) {
            button->click();
            return true;
        }
    }
    return false;
}

// Also false if the widget is missing or isn't a radio button.
bool isChecked(QWidget *dialog, const QString &name)
{
    auto *radio = qobject_cast<QRadioButton *>(child(dialog, name));
    return radio && radio->isChecked();
}

} // namespace

// A document window's print dialog and the program's printer, printing to a PDF file.
class PrintingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogOffersNoPageNumbers_data();
    void dialogOffersNoPageNumbers();
    void dialogAnswers_data();
    void dialogAnswers();
    void outputFileIsBrowsedForInTheProgramsDialog_data();
    void outputFileIsBrowsedForInTheProgramsDialog();

    void printingAfterTheDialogKeepsTheMargins();
    void printsTheEmptyLineThenEachLine();
    void printsEightBitCharacters();
    void longLineWrapsWithinThePage_data();
    void longLineWrapsWithinThePage();
    void manyLinesMakeMorePages();
    void printerThatCannotStartFailsEveryStep();

private:
    // Gives a path inside the test's folder, without creating the file.
    QString pdf(const QString &name) const { return m_folder->filePath(name); }
    void printTo(const QString &file);
    bool print(const QByteArray &text);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QtPrinter> m_printer;
    std::unique_ptr<QWidget> m_parentWindow;
    QWidget *m_parent = nullptr;
};

// A new printer for each test keeps one test's output file and page settings from reaching the
// next.
void PrintingTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_printer = std::make_unique<QtPrinter>();
    m_parentWindow = std::make_unique<QWidget>();
    m_parentWindow->show();
    m_parent = m_parentWindow.get();
}

// The printer goes before the folder that holds its output.
void PrintingTest::cleanup()
{
    m_parentWindow.reset();
    m_printer.reset();
    m_folder.reset();
}

// Has to come before the first line of a document, since QPrinter refuses a new file name while it
// is printing.
void PrintingTest::printTo(const QString &file)
{
    m_printer->qprinter().setOutputFormat(QPrinter::PdfFormat);
    m_printer->qprinter().setOutputFileName(file);
}

// The steps of the program's Print command: an empty line, the text, the end of the document.
bool PrintingTest::print(const QByteArray &text)
{
    // Both results are stored first and endDocument is called before they are looked at. Joined in
    // one && chain, a failed line would skip endDocument and leave the document open for the next
    // print.
    const bool emptyLine = m_printer->printEmptyLine();
    const bool line = m_printer->printLine(text);
    return m_printer->endDocument() && emptyLine && line;
}

void PrintingTest::dialogOffersNoPageNumbers_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("rangeWidgets");
    QTest::addColumn<bool>("selection");
    // As the rows' names say, 8 rules out page numbers and the added 1 in 9 offers the selection.
    QTest::newRow("no page numbers") << 8 << QStringList() << false;
    QTest::newRow("no page numbers, selection") << 9 << QStringList() << true;
    // Qt's own choices when page numbers are allowed (it offers no "current page" unless asked).
    QTest::newRow("page numbers") << 0 << pageRangeWidgets.mid(0, 5) << false;
}

void PrintingTest::dialogOffersNoPageNumbers()
{
    QFETCH(int, flags);
    QFETCH(QStringList, rangeWidgets);
    QFETCH(bool, selection);
    printTo(pdf(QStringLiteral("out.pdf")));
    QtPrintDialog dialog(*m_printer);
    dialog.setFlags(flags);
    QCOMPARE(dialog.flags(), flags);

    Seen seen;
    // The watcher must exist before showPrinter is called, as that call doesn't return while the
    // dialog is open.
    WindowWatcher watcher([] { return WindowWatcher::activeWindow(QStringLiteral("CommonDialog1")); }, [&seen](QWidget *window) {
        // The order matters: the cast confirms that this is Qt's dialog, then the options are
        // unfolded, and only after that can the range group be visible.
        seen.shown = qobject_cast<QPrintDialog *>(window) && unfoldOptions(window)
                     && isShown(window, QStringLiteral("gbPrintRange"));
        for (const QString &name : pageRangeWidgets) {
            if (isShown(window, name))
                seen.visibleRangeWidgets << name;
        }
        seen.selectionOffered = isShown(window, QStringLiteral("printSelection"));
        seen.selectionChecked = isChecked(window, QStringLiteral("printSelection"));
        seen.allChecked = isChecked(window, QStringLiteral("printAll"));
        window->close();
    });
    // Closing the window without pressing Print counts as a cancel, hence false.
    QVERIFY(!dialog.showPrinter());

    QVERIFY(seen.shown);
    QCOMPARE(seen.visibleRangeWidgets, rangeWidgets);
    QCOMPARE(seen.selectionOffered, selection);
    // When a selection is offered it is also the preset choice, in place of "All".
    QCOMPARE(seen.selectionChecked, selection);
    QCOMPARE(seen.allChecked, !selection);
}

void PrintingTest::dialogAnswers_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("choice");  // the range radio button chosen, if any
    QTest::addColumn<bool>("accept");
    QTest::addColumn<PrintDialog::Range>("range");
    QTest::newRow("selection kept, Print") << 9 << "" << true << PrintDialog::Range::Selection;
    QTest::newRow("all chosen, Print") << 9 << "printAll" << true << PrintDialog::Range::All;
    QTest::newRow("selection chosen again, Print") << 9 << "printSelection" << true << PrintDialog::Range::Selection;
    QTest::newRow("no selection, Print") << 8 << "" << true << PrintDialog::Range::All;
    // The range in the Cancel rows is only a filler, as it is compared for accepted dialogs alone.
    QTest::newRow("selection, Cancel") << 9 << "" << false << PrintDialog::Range::All;
    QTest::newRow("no selection, Cancel") << 8 << "" << false << PrintDialog::Range::All;
}

void PrintingTest::dialogAnswers()
{
    QFETCH(int, flags);
    QFETCH(QString, choice);
    QFETCH(bool, accept);
    QFETCH(PrintDialog::Range, range);
    printTo(pdf(QStringLiteral("out.pdf")));
    QtPrintDialog dialog(*m_printer);
    dialog.setFlags(flags);

    bool pressed = false;
    WindowWatcher watcher([] { return WindowWatcher::activeWindow(QStringLiteral("CommonDialog1")); }, [&](QWidget *window) {
        unfoldOptions(window);
        // Clicked only if the row names a button; otherwise the dialog keeps the range it opened
        // with.
        if (auto *radio = qobject_cast<QRadioButton *>(child(window, choice)); radio && !choice.isEmpty())
            radio->click();
        // Only the dialog's own button box is wanted, not one nested in a widget inside it.
        auto *buttons = window->findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
        QPushButton *button = buttons ? buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel) : nullptr;
        if (button) {
            button->click();
            // Remembered because a Cancel row would otherwise pass even if the button were
            // missing: closing the window gives the same answer.
            pressed = true;
        }
        // Makes sure that showPrinter returns even if no button was found or the click left the
        // dialog open.
        if (window->isVisible())
            window->close();
    });
    QCOMPARE(dialog.showPrinter(), accept);
    QVERIFY(pressed);
    if (accept)
        QCOMPARE(dialog.chosenRange(), range);
}

void PrintingTest::outputFileIsBrowsedForInTheProgramsDialog_data()
{
    QTest::addColumn<QString>("typed");   // into the browse dialog's name box; empty to cancel it
    QTest::addColumn<QString>("outcome"); // the print dialog's output file afterwards
    QTest::newRow("a name chosen") << "chosen.pdf" << "chosen.pdf";
    // The name is taken as typed: "plain" must not become "plain.pdf".
    QTest::newRow("no extension added") << "plain" << "plain";
    QTest::newRow("cancelled") << "" << "out.pdf";
}

// The print dialog's "..." opens the program's own file dialog, in the output file's folder, not
// Qt's, which would write its history to QtProject.conf.
void PrintingTest::outputFileIsBrowsedForInTheProgramsDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    printTo(pdf(QStringLiteral("out.pdf")));
    QtPrintDialog dialog(*m_printer);
    QString browsedIn, outputFile;
    bool qtsDialog = false;
    WindowWatcher watcher([] { return WindowWatcher::activeWindow(QStringLiteral("CommonDialog1")); }, [&](QWidget *window) {
        auto *browse = window->findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
        auto *name = window->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(browse && name && browse->isEnabled());
        // Nested in the outer callback and set up before the click, because the click returns only
        // when the file dialog it opens has closed.
        WindowWatcher chooserWatcher([] { return WindowWatcher::activeWindow<FileChooser>(); }, [&](QWidget *shown) {
            auto *chooser = static_cast<FileChooser *>(shown);
            browsedIn = chooser->folder();
            // Looks through all top-level windows, so a dialog of Qt's is noticed even if it is
            // not the active one.
            for (QWidget *top : QApplication::topLevelWidgets())
                qtsDialog = qtsDialog || qobject_cast<QFileDialog *>(top);
            if (typed.isEmpty()) {
                chooser->reject();
                return;
            }
            chooser->setFileName(typed);
            chooser->accept();
        });
        browse->click();
        // Read after the click has returned, when the file dialog's answer has reached the name
        // box or a cancel has left it alone.
        outputFile = name->text();
        window->close();
    });
    dialog.showPrinter();
    // The file dialog has to start in the folder of out.pdf, which is the test's own folder.
    QCOMPARE(browsedIn, m_folder->path());
    QVERIFY(!qtsDialog);
    QCOMPARE(outputFile, pdf(outcome));
}

// Accepting the dialog may change the printer's page settings, so the margins are measured on a
// document printed afterwards with the same printer.
void PrintingTest::printingAfterTheDialogKeepsTheMargins()
{
    const QString file = pdf(QStringLiteral("after dialog.pdf"));
    printTo(file);
    QtPrintDialog dialog(*m_printer);
    dialog.setFlags(PrintDialog::NoPageNumbers);
    WindowWatcher watcher([] { return WindowWatcher::activeWindow(QStringLiteral("CommonDialog1")); }, [](QWidget *window) {
        auto *buttons = window->findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
        if (QPushButton *print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr)
            print->click();
        if (window->isVisible())
            window->close();
    });
    QVERIFY(dialog.showPrinter());
    // 300 characters without a space don't fit in one row, so the text reaches the right margin as
    // well as the left.
    QVERIFY(print(longLine(300, false)));

    // The text starts one empty line below the 20 mm (56.7 points) top margin and keeps to the side margins.
    const PdfText text = words(file);
    QVERIFY(text.words.size() > 1);
    // 20 mm / 25.4 * 72 is 56.69 points, which rounds to 57. The limit of 56 below allows for a
    // little rounding.
    QCOMPARE(qRound(text.words[0].xMin), 57);
    for (const Word &word : text.words)
        QVERIFY2(word.xMin >= 56 && word.xMax <= text.pageSize.width() - 56, qPrintable(word.text));
    // The text area begins at 56.7 points, so a top above 60 shows that the empty line came first,
    // and one below 80 that it was a single line.
    QVERIFY(text.words[0].yMin > 60 && text.words[0].yMin < 80);
}

void PrintingTest::printsTheEmptyLineThenEachLine()
{
    const QString file = pdf(QStringLiteral("lines.pdf"));
    printTo(file);
    // Each kind of line end occurs once. CR and LF together must count as one end, or an empty
    // line would stand between "first" and "second".
    QVERIFY(print(QByteArrayLiteral("first\r\nsecond\rthird\nfourth")));
    QCOMPARE(layoutLines(file), (QStringList {"first", "second", "third", "fourth"}));

    // pdftotext drops the blank top of a page, so the empty line is measured: "first" stands
    // where the second line of a page does.
    const QString reference = pdf(QStringLiteral("reference.pdf"));
    printTo(reference);
    // Printed line by line without the leading empty one, so "first" is on the second row here
    // too.
    QVERIFY(m_printer->printLine("top") && m_printer->printLine("first") && m_printer->endDocument());
    const QList<Word> printed = words(file).words;
    const QList<Word> expected = words(reference).words;
    QCOMPARE(printed.size(), 4);
    QCOMPARE(expected.size(), 2);
    // Multiplied by ten before rounding, so the two heights are compared to about a tenth of a
    // point.
    QCOMPARE(qRound(printed[0].yMin * 10), qRound(expected[1].yMin * 10));
    // Guards the comparison above, which would prove nothing if both reference lines stood at the
    // same height.
    QVERIFY(expected[0].yMin < expected[1].yMin);
}

void PrintingTest::printsEightBitCharacters()
{
    // A document's bytes are Latin-1 characters, one byte each.
    const QString file = pdf(QStringLiteral("latin1.pdf"));
    printTo(file);
    // For example, the byte e9 must print as é. Read as UTF-8, these bytes would be invalid.
    QVERIFY(print(QByteArrayLiteral("caf\xe9 \xa9 \xfc\xdf \xbd")));
    QCOMPARE(layoutLines(file), QStringList {QStringLiteral("café © üß ½")});
}

void PrintingTest::longLineWrapsWithinThePage_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("500 characters, no space") << longLine(500, false);
    QTest::newRow("500 characters, words") << longLine(500, true);
}

void PrintingTest::longLineWrapsWithinThePage()
{
    QFETCH(QByteArray, line);
    const QString file = pdf(QStringLiteral("long.pdf"));
    printTo(file);
    QVERIFY(print(line));

    const QStringList lines = layoutLines(file);
    QVERIFY2(lines.size() > 1, qPrintable(lines.join(QLatin1Char('\n'))));
    // Breaking a line may swallow a space and the layout may add some, so only the other
    // characters and their order are compared.
    QCOMPARE(withoutSpaces(lines.join(QString())), withoutSpaces(QString::fromLatin1(line)));
    // A line of words is broken between words, never inside one.
    if (line.contains(' ')) {
        // The rows are split one by one and never joined, so a word broken over two rows would
        // give two entries and the lists would differ.
        QStringList printed;
        for (const QString &row : lines)
            printed << row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(printed, QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    // Every word lies inside the page's 20 mm margins (56.7 points).
    const PdfText text = words(file);
    // Without this check the loop below would pass on a page with no words at all.
    QVERIFY(!text.words.isEmpty());
    for (const Word &word : text.words) {
        QVERIFY2(word.xMin >= 56 && word.xMax <= text.pageSize.width() - 56, qPrintable(word.text));
    }
}

// Prints 200 numbered lines, more than one page holds, to see that none is lost, doubled or moved
// where a page ends.
void PrintingTest::manyLinesMakeMorePages()
{
    const QString file = pdf(QStringLiteral("many.pdf"));
    printTo(file);
    QByteArray text;
    QStringList expected;
    for (int i = 1; i <= 200; ++i) {
        const QByteArray line = "line " + QByteArray::number(i);
        text += line + "\r\n";
        expected << QString::fromLatin1(line);
    }
    text.chop(2);
    QVERIFY(print(text));

    QVERIFY(pageCount(file) > 1);
    QStringList lines = layoutLines(file);
    // Blank lines, such as the printed empty one, are left out, because only the numbered lines
    // are compared.
    lines.removeAll(QString());
    QCOMPARE(lines, expected);
    // No line runs into the bottom margin; each new page starts at the top.
    const PdfText printed = words(file);
    for (const Word &word : printed.words) {
        // Heights are measured from the top of each page, so the same two limits hold for every
        // page.
        QVERIFY2(word.yMin >= 56 && word.yMax <= printed.pageSize.height() - 56,
                 qPrintable(QStringLiteral("page %1: %2").arg(word.page).arg(word.text)));
    }
}

void PrintingTest::printerThatCannotStartFailsEveryStep()
{
    // The folder is missing, so the output file can't be created.
    printTo(m_folder->filePath(QStringLiteral("no such folder/out.pdf")));
    QVERIFY(!m_printer->printEmptyLine());
    // Each step has to report the failure for itself, also after an earlier one has failed.
    QVERIFY(!m_printer->printLine("first\r\nsecond"));
    QVERIFY(!m_printer->endDocument());
    // The printer must not create the missing folder to get its file written.
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("no such folder"))));

    // The failure leaves the printer usable for the next document.
    const QString file = pdf(QStringLiteral("after.pdf"));
    printTo(file);
    QVERIFY(print(QByteArrayLiteral("after")));
    QCOMPARE(layoutLines(file), QStringList {QStringLiteral("after")});
}

QTEST_MAIN(PrintingTest)
#include "tst_printing.moc"
