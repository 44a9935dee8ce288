/*
 * Shows the file dialog without running it modally and asks Qt's accessibility interfaces for what
 * they report about its buttons and choice boxes. Both tests get their dialog from shown(), which
 * points it at a temporary folder filled once by initTestCase().
 */
#include "core/commands/ObjectNames.h"
#include "desktop/filedialog/FileChooser.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// What a screen reader is given of the Open and Save dialogs: each button's description and the
// values of the choice boxes. (What Orca says of the list as a name is typed: e2e.orca_dialog.)
class DialogSpeechTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyButtonHasADescription_data();
    void everyButtonHasADescription();
    void choiceBoxesGiveTheirValues();

private:
    std::unique_ptr<FileChooser> shown(FileChooser::Mode mode);
    // Lives as long as the test object, and its folder is removed from disk with it.
    QTemporaryDir m_folder;
};

void DialogSpeechTest::initTestCase()
{
    // Empty files are enough, as only their names matter to the list.
    for (const char *name : {"alpha.htm", "beta.htm", "contact.htm"}) {
        QFile file(m_folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

// The dialog has no parent, so the caller owns it. show() returns at once, where exec() would
// block the test.
std::unique_ptr<FileChooser> DialogSpeechTest::shown(FileChooser::Mode mode)
{
    auto dialog = std::make_unique<FileChooser>(nullptr, mode, FileChooser::FileType {"html Files (*.htm)", {"*.htm"}, "htm"});
    dialog->setFolder(m_folder.path());
    dialog->show();
    return dialog;
}

void DialogSpeechTest::everyButtonHasADescription_data()
{
    QTest::addColumn<FileChooser::Mode>("mode");
    QTest::newRow("Open") << FileChooser::Mode::Open;
    QTest::newRow("Save") << FileChooser::Mode::Save;
}

void DialogSpeechTest::everyButtonHasADescription()
{
    QFETCH(FileChooser::Mode, mode);
    const auto dialog = shown(mode);
    QStringList undescribed;
    const QList<QAbstractButton *> buttons = dialog->findChildren<QAbstractButton *>();
    // Guards the loop below: with no buttons found, it would pass without checking one.
    QCOMPARE(buttons.size(), 6);  // Back, Forward, Parent, New Folder, Open or Save, Cancel
    for (const QAbstractButton *button : buttons) {
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(const_cast<QAbstractButton *>(button));
        // Failures are collected as object name and spoken name, so one run reports all the
        // buttons that lack something.
        if (spoken->text(QAccessible::Description).isEmpty() || spoken->text(QAccessible::Name).isEmpty())
            undescribed << button->objectName() + QLatin1Char('/') + spoken->text(QAccessible::Name);
    }
    QCOMPARE(undescribed, QStringList());
}

void DialogSpeechTest::choiceBoxesGiveTheirValues()
{
    const auto dialog = shown(FileChooser::Mode::Open);
    const struct
    {
        const char *name;
        QString value;
    } boxes[] = {{ObjectNames::lookInCombo, m_folder.path()}, {ObjectNames::fileTypeCombo, QStringLiteral("html Files (*.htm)")}};
    for (const auto &box : boxes) {
        auto *combo = dialog->findChild<QComboBox *>(box.name);
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(combo);
        QCOMPARE(spoken->role(), QAccessible::ComboBox);
        QCOMPARE(spoken->text(QAccessible::Value), box.value);
        // Orca reads a choice box's value as its text.
        QAccessibleTextInterface *text = spoken->textInterface();
        // Checked before use, since textInterface() returns null for a widget that offers no text;
        // the message tells which box failed.
        QVERIFY2(text, box.name);
        QCOMPARE(text->text(0, text->characterCount()), box.value);
        // Its list is still there to choose from.
        QCOMPARE(spoken->childCount(), 1);
        // The single child must be the combo box's own list view.
        QCOMPARE(spoken->child(0)->object(), static_cast<QObject *>(combo->view()));
        // Showing the menu must remain on offer, so that assistive tools can open the list.
        QVERIFY(spoken->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    }
}

QTEST_MAIN(DialogSpeechTest)
#include "tst_dialog_speech.moc"
