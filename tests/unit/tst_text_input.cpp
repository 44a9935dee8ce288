/*
 * Checks how typed Unicode text becomes Latin-1 bytes: characters up to U+00FF stay single bytes,
 * and anything above becomes a decimal character reference. A second test checks the yes-or-no
 * question whether a text fits Latin-1 as it is. Both are driven by data rows and share one string
 * of all 256 Latin-1 characters.
 */
#include "core/editing/CharacterReferences.h"
#include "EveryByte.h"

#include <QTest>

namespace {

QString everyLatin1Character()
{
    QString text;
    // The counter is wider than a byte so that it can pass 0xFF and end the loop. U+0000 is
    // included.
    for (char16_t c = 0; c <= 0xFF; ++c)
        text += QChar(c);
    return text;
}

} // namespace

class TextInputTest : public QObject
{
    Q_OBJECT

private slots:
    void toLatin1_data();
    void toLatin1();
    void fitsLatin1_data();
    void fitsLatin1();
};

void TextInputTest::toLatin1_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ASCII with CR LF") << QStringLiteral("<b>x</b>\r\n") << QByteArray("<b>x</b>\r\n");
    QTest::newRow("e acute") << QString(QChar(0xE9)) << QByteArray("\xE9");
    QTest::newRow("every Latin-1 character") << everyLatin1Character() << everyByteValue();
    QTest::newRow("euro sign") << QString(QChar(0x20AC)) << QByteArray("&#8364;");
    // QString stores this character as the surrogate pair D83D DE00, which must give one reference
    // for 0x1F600 = 128512, not one for each half.
    QTest::newRow("outside the BMP") << QString::fromUcs4(U"\U0001F600") << QByteArray("&#128512;");
    QTest::newRow("last code point") << QString::fromUcs4(U"\U0010FFFF") << QByteArray("&#1114111;");
    // The boundary: 0xFF still fits in a byte, 0x100 = 256 does not.
    QTest::newRow("first code point above Latin-1") << QString(QChar(0x100)) << QByteArray("&#256;");
    QTest::newRow("mixed, in order") << QString::fromUcs4(U"a\u20ACb\U0001F600c \u00E9\u00FF")
                                     << QByteArray("a&#8364;b&#128512;c \xE9\xFF");
    QTest::newRow("two references side by side") << QString::fromUcs4(U"\U0001F600\u20AC")
                                                 << QByteArray("&#128512;&#8364;");
}

void TextInputTest::toLatin1()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, expected);
    QCOMPARE(CharacterReferences::toLatin1(typed), expected);
}

void TextInputTest::fitsLatin1_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("fits");

    QTest::newRow("empty") << QString() << true;
    QTest::newRow("every Latin-1 character") << everyLatin1Character() << true;
    // A single character above U+00FF is enough for a no.
    QTest::newRow("euro sign after ASCII") << QString::fromUcs4(U"price \u20AC") << false;
    QTest::newRow("outside the BMP") << QString::fromUcs4(U"\U0001F600") << false;
}

void TextInputTest::fitsLatin1()
{
    QFETCH(QString, typed);
    QFETCH(bool, fits);
    QCOMPARE(CharacterReferences::fitsLatin1(typed), fits);
}

QTEST_GUILESS_MAIN(TextInputTest)
#include "tst_text_input.moc"
