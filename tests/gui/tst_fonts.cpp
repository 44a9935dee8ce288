#include "EditorFixture.h"

#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/widgets/DocumentStatusBar.h"
#include "desktop/windows/DocumentWindow.h"
#include "desktop/widgets/Fonts.h"
#include "desktop/widgets/TagToolbar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstdio>

// The document window's fonts on a desktop that has "MS Sans Serif": there the window, the text
// area and the status bar are in it, and the toolbar's captions stay in the desktop's font. The
// desktop here is the system's font configuration plus DejaVu Sans under that name, renamed as
// fontconfig scans it, in a configuration of the test's own (set before the toolkit starts).
class FontsTest : public QObject
{
    Q_OBJECT

private slots:
    void documentFontsAreMsSansSerif();
    void textAreaRebuildsTheWindowFont();
    void windowsUseThem();
};

namespace {

const QString preferred = QStringLiteral("MS Sans Serif");

// Writes the configuration and returns its folder, or an empty string when the fonts to rename
// are not there.
QString installRenamedFont(const QTemporaryDir &dir)
{
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    const QString fonts = dir.filePath(QStringLiteral("fonts"));
    if (!QDir().mkpath(fonts) || !QDir().mkpath(dir.filePath(QStringLiteral("cache")))
        || !QFile::copy(dejavu + QStringLiteral("DejaVuSans.ttf"), fonts + QStringLiteral("/ms-sans-serif.ttf"))
        || !QFile::copy(dejavu + QStringLiteral("DejaVuSans-Bold.ttf"), fonts + QStringLiteral("/ms-sans-serif-bold.ttf")))
        return {};
    QFile config(dir.filePath(QStringLiteral("fonts.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return {};
    config.write(QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>%1/cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>%2</dir>
  <match target="scan">
    <test name="file" compare="contains"><string>ms-sans-serif</string></test>
    <edit name="family" mode="assign" binding="strong"><string>MS Sans Serif</string></edit>
  </match>
</fontconfig>
)")
                     .arg(dir.path(), fonts)
                     .toUtf8());
    return dir.path();
}

} // namespace

void FontsTest::documentFontsAreMsSansSerif()
{
    QVERIFY2(QFontDatabase::families().contains(preferred), "the renamed font is not installed");
    const QFont document = Fonts::documentFont();
    QCOMPARE(document.family(), preferred);
    QCOMPARE(document.pointSizeF(), 12.0);
    QVERIFY(document.bold());
    const QFont status = Fonts::statusFont();
    QCOMPARE(status.family(), preferred);
    QCOMPARE(status.pointSizeF(), 8.25);
    QVERIFY(!status.bold());
}

// Any difference between the window's font and the text area's own would load a second font.
void FontsTest::textAreaRebuildsTheWindowFont()
{
    const QFont font = Fonts::documentFont();
    QCOMPARE(asTheTextAreaBuildsIt(font), font);
}

void FontsTest::windowsUseThem()
{
    EditorFixture editor;
    QVERIFY(editor.start());
    const DocumentWindow *document = editor.active();
    QCOMPARE(document->font().family(), preferred);
    QCOMPARE(pageFont(*editor.activeText()).family(), preferred);
    QCOMPARE(document->statusBar()->font().family(), preferred);
    for (const QToolButton *button : document->toolbar()->findChildren<QToolButton *>())
        QCOMPARE(button->font(), QApplication::font());
    QVERIFY(QApplication::font().family() != preferred);
}

int main(int argc, char *argv[])
{
    const QTemporaryDir dir;
    const QString config = dir.isValid() ? installRenamedFont(dir) : QString();
    if (config.isEmpty()) {
        std::fprintf(stderr, "cannot set up the renamed font (fonts-dejavu-core missing?)\n");
        return 1;
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(config + QStringLiteral("/fonts.conf")));
    QApplication app(argc, argv);
    FontsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fonts.moc"
