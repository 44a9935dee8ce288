/*
 * Checks which words of the user interface come out in German and which stay in English, by
 * building a real desktop and reading the text off its widgets. Each test gets a fresh desktop,
 * whose main window is the parent for the file chooser and the message boxes. The file dialog is
 * read without being answered, while the two questions are answered by a watcher that notes the
 * button texts and clicks Cancel. Captions pass through helpers that strip the mnemonic marks and
 * sort, so the expected lists have to be written in sorted order.
 */
#include "EditorFixture.h"

#include "core/commands/ObjectNames.h"
#include "desktop/Desktop.h"
#include "desktop/adapters/QtMessageBox.h"
#include "desktop/filedialog/FileChooser.h"
#include "desktop/windows/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTest>

// Run under LANG=de_DE.UTF-8 and LANGUAGE=de: the words Qt gives the dialogs and the question's
// buttons read in German, the program's own words as they are.
class LanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileDialogReadsInTheUsersLanguage();
    void unsavedQuestionsButtonsReadInTheUsersLanguage();
    void programsOwnWordsStayAsTheyAre();

private:
    std::unique_ptr<Desktop> m_desktop;
};

namespace {

// Sorting makes the result independent of the button order, which the platform's dialog layout
// decides. The ampersand is taken out of a copy of the text, so the button keeps its mnemonic.
QStringList texts(const QList<QAbstractButton *> &buttons)
{
    QStringList words;
    for (const QAbstractButton *button : buttons)
        words << button->text().remove(QLatin1Char('&'));
    words.sort();
    return words;
}

// The words of the dialog's labels; a label with nothing to say (the list's notice) has none.
QStringList labels(const QWidget &dialog)
{
    QStringList words;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            words << label->text().remove(QLatin1Char('&'));
    words.sort();
    return words;
}

} // namespace

void LanguageTest::init()
{
    m_desktop = std::make_unique<Desktop>(DesktopOptions {.sessionManagement = false, .stopSignals = false, .themeIcon = false});
}

void LanguageTest::cleanup()
{
    m_desktop.reset();
}

void LanguageTest::fileDialogReadsInTheUsersLanguage()
{
    FileChooser dialog(&m_desktop->mainWindow(), FileChooser::Mode::Open,
                       {QStringLiteral("html Files (*.htm)"), {QStringLiteral("*.htm")}, QStringLiteral("htm")});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Öffnen"));
    // Sorted by character code: "Dateien" comes before "Dateiname" because they first differ at
    // "e" against "n".
    QCOMPARE(labels(dialog), (QStringList {QStringLiteral("Dateien des Typs:"), QStringLiteral("Dateiname:"), QStringLiteral("Suchen in:")}));
    const auto *buttons = dialog.findChild<QDialogButtonBox *>(ObjectNames::buttonBox);
    // A failed check returns from the test here, before the null pointer would be used below.
    QVERIFY(buttons);
    // "Ö" has a higher code than the ASCII letters, so "Öffnen" sorts last.
    QCOMPARE(texts(buttons->buttons()), (QStringList {QStringLiteral("Abbrechen"), QStringLiteral("Öffnen")}));
    // The one file type is the program's own caption.
    QCOMPARE(dialog.findChild<QComboBox *>(ObjectNames::fileTypeCombo)->currentText(), QStringLiteral("html Files (*.htm)"));
    // With the variable set, the dialog is also shown and saved as a picture. This comes after the
    // comparisons, so it has no effect on them.
    if (const QByteArray folder = qgetenv("VELLORAN_SCREENSHOT_DIR"); !folder.isEmpty()) {
        dialog.setFolder(QDir::rootPath());
        dialog.show();
        QTest::qWait(200);
        dialog.grab().save(QFile::decodeName(folder) + QStringLiteral("/dialog-german.png"));
    }
}

void LanguageTest::unsavedQuestionsButtonsReadInTheUsersLanguage()
{
    QtMessageBox messages(m_desktop->mainWindow());
    QStringList seen;
    QString text;
    // The watcher has to exist before the question is asked, because askUnsaved returns only once
    // a choice is made, and that choice comes from this handler.
    WindowWatcher watcher([] { return WindowWatcher::activeWindow(QString::fromLatin1(ObjectNames::unsavedQuestion)); },
                          [&](QWidget *window) {
                              auto *box = static_cast<QMessageBox *>(window);
                              // The texts are read before the click, since the click closes the
                              // box.
                              seen = texts(box->buttons());
                              text = box->text();
                              box->button(QMessageBox::Cancel)->click();
                          });
    const QString question = QStringLiteral("Do you want to save the changes to the untitled document?");
    QCOMPARE(messages.askUnsaved(question, QStringLiteral("Velloran")), MessageBox::UnsavedChoice::Cancel);
    QCOMPARE(seen, (QStringList {QStringLiteral("Abbrechen"), QStringLiteral("Speichern"), QStringLiteral("Verwerfen")}));
    QCOMPARE(text, question);
}

void LanguageTest::programsOwnWordsStayAsTheyAre()
{
    const auto *file = m_desktop->mainWindow().findChild<QMenu *>(ObjectNames::mnuFile);
    QVERIFY(file);
    // Read directly rather than through the helper, so the mnemonic mark is part of the
    // comparison.
    QCOMPARE(file->title(), QStringLiteral("&File"));
    QtMessageBox messages(m_desktop->mainWindow());
    QStringList seen;
    WindowWatcher watcher([] { return WindowWatcher::activeWindow(QString::fromLatin1(ObjectNames::replaceQuestion)); },
                          [&](QWidget *window) {
                              auto *box = static_cast<QMessageBox *>(window);
                              seen = texts(box->buttons());
                              box->button(QMessageBox::Cancel)->click();
                          });
    // Cancel, clicked by the watcher, has to come back as false.
    QVERIFY(!messages.askReplace(QStringLiteral("Replace it?"), MessageBox::GoOnButton::Replace, QStringLiteral("Velloran")));
    // One box shows both sources of words: Qt's translated Cancel beside the program's own
    // "Replace".
    QCOMPARE(seen, (QStringList {QStringLiteral("Abbrechen"), QStringLiteral("Replace")}));
}

QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
