#include "EditorFixture.h"

#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/widgets/TagToolbar.h"
#include "desktop/windows/DocumentWindow.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <memory>

// What a drag brings to a document window: local files open as File > Open opens them, anything
// else goes where the text area's own drop puts it.
class DropTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void droppedFilesOpen_data();
    void droppedFilesOpen();
    void otherDropsKeepToTheText_data();
    void otherDropsKeepToTheText();

private:
    // Drags data over target at point and drops it there, as the window system delivers a drag;
    // the drop action the drop was given, or IgnoreAction when it was refused.
    static Qt::DropAction dragAndDrop(QWidget *target, const QPoint &point, const QMimeData &data);

    std::unique_ptr<EditorFixture> m_editor;
};

namespace {

const QByteArray typed = QByteArrayLiteral("<P>typed here</P>");

QMimeData *urls(const QStringList &addresses)
{
    auto *data = new QMimeData;
    QList<QUrl> list;
    for (const QString &address : addresses)
        list << QUrl(address);
    data->setUrls(list);
    return data;
}

} // namespace

void DropTest::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->start());
}

void DropTest::cleanup()
{
    m_editor.reset();
}

Qt::DropAction DropTest::dragAndDrop(QWidget *target, const QPoint &point, const QMimeData &data)
{
    // Each event proposes a move, as a file manager's drag does, and carries on only if the one
    // before it was accepted.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QDragMoveEvent move(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    for (QDropEvent *event : std::initializer_list<QDropEvent *> {&enter, &move, &drop}) {
        event->setDropAction(Qt::MoveAction);
        event->setAccepted(event == &move);
        QCoreApplication::sendEvent(target, event);
        if (!event->isAccepted())
            return Qt::IgnoreAction;
    }
    return drop.dropAction();
}

void DropTest::droppedFilesOpen_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("on the text") << QStringLiteral("text");
    QTest::newRow("on the toolbar") << QStringLiteral("toolbar");
}

void DropTest::droppedFilesOpen()
{
    QFETCH(QString, target);
    const QStringList paths {QStringLiteral("/site/one.htm"), QStringLiteral("/site/Two Words.htm")};
    const QList<QByteArray> bytes {QByteArrayLiteral("<P>one</P>\r\n"), QByteArrayLiteral("<P>two</P>\r\n")};
    for (int i = 0; i < paths.size(); ++i)
        m_editor->fakes.files.files.insert(paths[i], bytes[i]);
    DocumentWindow *first = m_editor->active();
    first->textControl()->setText(typed);
    first->setModified(false);
    const std::unique_ptr<QMimeData> data(urls({QUrl::fromLocalFile(paths[0]).toString(),
                                                QStringLiteral("https://example.org/page.htm"),
                                                QUrl::fromLocalFile(paths[1]).toString()}));
    QWidget *widget = target == QLatin1StringView("text") ? first->textControl()->viewport() : first;
    const QPoint point = target == QLatin1StringView("text") ? QPoint(20, 10) : first->toolbar()->geometry().center();

    // A copy, not a move: the files stay where they are.
    QCOMPARE(dragAndDrop(widget, point, *data), Qt::CopyAction);

    QTRY_COMPARE(m_editor->documents().size(), 3);
    for (int i = 0; i < paths.size(); ++i) {
        DocumentWindow *opened = m_editor->documents()[i + 1];
        QCOMPARE(opened->filePath(), paths[i]);
        QCOMPARE(opened->caption(), paths[i].toUpper());
        QCOMPARE(opened->textControl()->text(), bytes[i]);
        QVERIFY(!opened->isModified());
    }
    QCOMPARE(m_editor->active(), m_editor->documents().last());
    QCOMPARE(first->textControl()->text(), typed);
    QVERIFY(!first->isModified());
    QVERIFY(m_editor->fakes.messages.shown.isEmpty());
    QCOMPARE(m_editor->frame.recentItems().itemCaption(0), paths[1]);
    QCOMPARE(m_editor->frame.recentItems().itemCaption(1), paths[0]);
}

void DropTest::otherDropsKeepToTheText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("plain text") << QStringLiteral("text") << QStringLiteral("new") << QByteArray("<P>typed here</P>new");
    QTest::newRow("text beyond Latin-1") << QStringLiteral("text") << QStringLiteral("5\u20AC") << QByteArray("<P>typed here</P>5&#8364;");
    QTest::newRow("a web address") << QStringLiteral("url") << QStringLiteral("https://example.org/page.htm") << typed;
}

void DropTest::otherDropsKeepToTheText()
{
    QFETCH(QString, kind);
    QFETCH(QString, offered);
    QFETCH(QByteArray, result);
    DocumentWindow *first = m_editor->active();
    ScintillaTextArea *text = first->textControl();
    text->setText(typed);
    std::unique_ptr<QMimeData> data(kind == QLatin1StringView("url") ? urls({offered}) : new QMimeData);
    if (kind == QLatin1StringView("text"))
        data->setText(offered);

    // Past the end of the only line: the drop lands at its end.
    dragAndDrop(text->viewport(), QPoint(text->viewport()->width() - 10, 5), *data);
    QTest::qWait(settleMs);

    QCOMPARE(text->text(), result);
    QCOMPARE(m_editor->documents().size(), 1);
    QVERIFY(m_editor->fakes.messages.shown.isEmpty());
}

QTEST_MAIN(DropTest)
#include "tst_drop.moc"
