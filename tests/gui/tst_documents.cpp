#include "EditorFixture.h"

#include "desktop/filedialog/FileChooser.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/widgets/TagToolbar.h"
#include "desktop/windows/DocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QShortcut>
#include <QTest>
#include <QXmlStreamReader>

// What the manual page, the AppStream description and the README tell a user, against the program
// itself: every menu path ("File > Open") and key ("Ctrl+O", "F6", "Home") they name is one of the
// program's menus, shortcuts, toolbar keys or keys that switch document windows, and the manual page
// names every menu item, shortcut and switching key.
class DocumentsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documentsNameWhatTheProgramHas_data();
    void documentsNameWhatTheProgramHas();
    void manualPageNamesEveryMenuItemAndShortcut();

private:
    QSet<QString> m_paths;            // "File > Open", from the document window's menus and the frame's
    QSet<QKeySequence> m_shortcuts;   // of menu items, window actions and pane keys
    QSet<QKeySequence> m_barKeys;     // what the toolbar answers while a button has the focus
    QSet<QKeySequence> m_areaKeys;    // that bring another document window to the front, tried
    QSet<QKeySequence> m_dialogKeys;  // of the Open and Save dialog's actions and keys, while it shows
};

namespace {

// A file that can't be opened gives an empty string, which the callers' checks then turn into a
// failure.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The manual page as the words a reader sees: no requests, quotes or font changes.
QString manualText(const QString &source)
{
    QString text = source;
    // MultilineOption lets ^ match at each line's start. Only the request goes and its words stay:
    // .B "File > Open" ends up as File > Open.
    text.replace(QRegularExpression(QStringLiteral("^\\.[A-Z]{1,2}\\b ?"), QRegularExpression::MultilineOption),
                 QString());
    // Left in, the letters of \fBF6 would touch the key, and keysIn() takes no key that follows a
    // letter.
    text.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    text.remove(QLatin1Char('"'));
    return text;
}

// The AppStream description's texts.
QString metainfoText(const QString &source)
{
    QXmlStreamReader xml(source);
    QString text;
    while (!xml.atEnd()) {
        // The newline keeps the texts of neighbouring elements from running into one word.
        if (xml.readNext() == QXmlStreamReader::Characters)
            text += xml.text().toString() + QLatin1Char('\n');
    }
    return xml.hasError() ? QString() : text;
}

QString caption(const QAction *action)
{
    return action->text().remove(QLatin1Char('&'));
}

// Goes one level deep: the items directly in each top menu, without separators and hidden items.
QSet<QString> menuPathsOf(const QMenuBar *bar)
{
    QSet<QString> paths;
    for (const QAction *top : bar->actions()) {
        if (!top->menu())
            continue;
        for (const QAction *item : top->menu()->actions()) {
            if (!item->isSeparator() && item->isVisible())
                paths << caption(top) + QStringLiteral(" > ") + caption(item);
        }
    }
    return paths;
}

// The pattern needs a first capture group, since that is what is returned, once for each different
// text.
QStringList matches(const QString &text, const QString &pattern)
{
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(1);
    found.removeDuplicates();
    return found;
}

QStringList menuPathsIn(const QString &text)
{
    return matches(text, QStringLiteral("\\b([A-Z][A-Za-z]* > [A-Z][A-Za-z]*)\\b"));
}

QStringList keysIn(const QString &text)
{
    const QString mods = QStringLiteral("(?:(?:Ctrl|Shift|Alt)\\+)");
    const QString named = QStringLiteral("(?:F\\d{1,2}|Home|End|Space|Return|Enter|Escape|Tab|Backspace|Delete)");
    // An arrow with a modifier is a key of its own; bare arrows are spoken of as moves.
    const QString arrow = QStringLiteral("(?:Left|Right|Up|Down)");
    return matches(text, QStringLiteral("(?<![\\w+])(%1*%2|%1+%3|%1+[A-Z0-9])(?![\\w+])").arg(mods, named, arrow));
}

// The document area's own keys, as X delivers them: Shift+Tab comes as Backtab.
struct AreaKey
{
    QKeySequence named;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const AreaKey areaKeys[] = {
    {QKeySequence(Qt::CTRL | Qt::Key_Tab), Qt::Key_Tab, Qt::ControlModifier},
    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
};

// Whether the key, pressed as a person does (QTest presses the modifiers before it and lets them go
// after), takes the keyboard from one of two document windows to the other one's text.
bool switchesDocumentWindow(const EditorFixture &editor, const AreaKey &key)
{
    const DocumentWindow *before = editor.active();
    QWidget *target = QApplication::focusWidget();
    if (!before || target != before->textControl())
        return false;
    QTest::keyClick(target, key.key, key.modifiers);
    const DocumentWindow *after = editor.active();
    return after && after != before && QTest::qWaitFor([&] { return QApplication::focusWidget() == after->textControl(); });
}

QKeySequence keyOf(QString name)
{
    // Esc is the name that Qt's portable key text uses.
    name.replace(QStringLiteral("Escape"), QStringLiteral("Esc"));
    return QKeySequence::fromString(name, QKeySequence::PortableText);
}

} // namespace

void DocumentsTest::initTestCase()
{
    EditorFixture editor;
    QVERIFY(editor.start());
    m_paths = menuPathsOf(editor.frame.menuBar());
    for (const QAction *action : editor.frame.findChildren<QAction *>()) {
        for (const QKeySequence &key : action->shortcuts())
            m_shortcuts << key;
    }
    for (const QShortcut *shortcut : editor.frame.findChildren<QShortcut *>())
        m_shortcuts << shortcut->key();
    for (Qt::Key key : TagToolbar::keys())
        m_barKeys << QKeySequence(key);
    const FileChooser dialog(nullptr, FileChooser::Mode::Open, {});
    for (const QAction *action : dialog.actions()) {
        for (const QKeySequence &key : action->shortcuts())
            m_dialogKeys << key;
    }
    for (const QShortcut *shortcut : dialog.findChildren<QShortcut *>())
        m_dialogKeys << shortcut->key();
    editor.fileNew();
    QTRY_COMPARE(QApplication::focusWidget(), editor.active()->textControl());
    for (const AreaKey &key : areaKeys) {
        if (switchesDocumentWindow(editor, key))
            m_areaKeys << key.named;
    }
    editor.frame.findChild<QMdiArea *>()->closeAllSubWindows();
    QVERIFY(editor.waitForNoDocuments());
    m_paths += menuPathsOf(editor.frame.menuBar());
    QVERIFY(m_paths.contains(QStringLiteral("File > Save")));
    QVERIFY(m_paths.contains(QStringLiteral("Options > Toolbar")));
}

void DocumentsTest::documentsNameWhatTheProgramHas_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("manual page") << manualText(readAll(QStringLiteral(VELLORAN_MAN_PAGE)));
    QTest::newRow("AppStream description") << metainfoText(readAll(QStringLiteral(VELLORAN_METAINFO)));
    QTest::newRow("README") << readAll(QStringLiteral(VELLORAN_README));
}

void DocumentsTest::documentsNameWhatTheProgramHas()
{
    QFETCH(QString, text);
    QVERIFY(!text.isEmpty());
    QStringList unknown;
    for (const QString &path : menuPathsIn(text)) {
        if (!m_paths.contains(path))
            unknown << path;
    }
    for (const QString &name : keysIn(text)) {
        const QKeySequence key = keyOf(name);
        if (key.isEmpty()
            || !(m_shortcuts.contains(key) || m_barKeys.contains(key) || m_areaKeys.contains(key) || m_dialogKeys.contains(key)))
            unknown << name;
    }
    // The toolbar's "arrow keys" are its four.
    if (text.contains(QStringLiteral("arrow keys"))) {
        for (Qt::Key arrow : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
            if (!m_barKeys.contains(QKeySequence(arrow)))
                unknown << QKeySequence(arrow).toString();
        }
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("named, but not the program's: ") + unknown.join(QStringLiteral(", "))));
    QVERIFY(!menuPathsIn(text).isEmpty());
    QVERIFY(!keysIn(text).isEmpty());
}

void DocumentsTest::manualPageNamesEveryMenuItemAndShortcut()
{
    const QString text = manualText(readAll(QStringLiteral(VELLORAN_MAN_PAGE)));
    QSet<QKeySequence> named;
    for (const QString &name : keysIn(text))
        named << keyOf(name);
    QStringList missing;
    for (const QString &path : std::as_const(m_paths)) {
        if (!menuPathsIn(text).contains(path))
            missing << path;
    }
    for (const QKeySequence &key : m_shortcuts + m_areaKeys) {
        if (!named.contains(key))
            missing << key.toString(QKeySequence::PortableText);
    }
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("the program's, but not named: ") + missing.join(QStringLiteral(", "))));
}

QTEST_MAIN(DocumentsTest)
#include "tst_documents.moc"
