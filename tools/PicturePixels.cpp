// Build tool: reads the program's picture files with the toolkit's own readers and writes their
// pixels as a C++ source, so that the program shows its pictures without decoding any at start-up.
// Usage: velloran_picture_pixels OUTPUT.cpp PICTURE...   (PICTURE: NAME_SIZE.xpm or NAME_SIZE.png)

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp PICTURE...\n", argv[0]);
        return 2;
    }
    QString pixels;
    QString table;
    QTextStream code(&pixels);
    QTextStream rows(&table);
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const QString base = QFileInfo(path).completeBaseName();
        const qsizetype cut = base.lastIndexOf(QLatin1Char('_'));
        QImageReader reader(path);
        // Read as the program read them before: the format is taken from the contents.
        const QImage read = reader.read();
        const QImage image = read.convertToFormat(QImage::Format_ARGB32);
        if (read.isNull() || cut < 1 || image.width() != image.height()
            || base.mid(cut + 1).toInt() != image.width()) {
            std::fprintf(stderr, "%s: not a square picture named NAME_SIZE: %s\n", argv[i],
                         qPrintable(reader.errorString()));
            return 1;
        }
        const QString array = QStringLiteral("picture%1").arg(i - 2);
        code << "const quint32 " << array << "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            code << "\n   ";
            for (int x = 0; x < image.width(); ++x)
                code << " 0x" << QString::number(line[x], 16).rightJustified(8, QLatin1Char('0')) << ',';
        }
        code << "\n};\n\n";
        rows << "    {\"" << base.left(cut) << "\", " << image.width() << ", " << array << "},\n";
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(out.errorString()));
        return 1;
    }
    QTextStream text(&out);
    text << "// Made by the build from the picture files in src/desktop/pictures; not to be edited.\n"
            "#include \"desktop/widgets/PicturePixels.h\"\n\n"
            "namespace {\n\n"
         << pixels << "} // namespace\n\n"
         << "const PicturePixels::Picture PicturePixels::pictures[] = {\n"
         << table << "};\n\n"
         << "const int PicturePixels::count = " << (argc - 2) << ";\n";
    text.flush();
    return out.error() == QFile::NoError ? 0 : 1;
}
