/*
 * Prints text in a fixed-width font, wrapping it to the page width and starting new pages as
 * needed. The first print call opens a job through begin(), and later ones go on from the height
 * reached, m_y. endDocument() closes the job but keeps the QPrinter, and with it the printer
 * chosen.
 */
#include "QtPrinter.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextLayout>

QtPrinter::QtPrinter() = default;

QtPrinter::~QtPrinter() = default;

QPrinter &QtPrinter::qprinter()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool QtPrinter::begin()
{
    if (m_painter)
        return true;
    // The print dialog puts the chosen queue's own page layout in place; the margins are ours.
    QPrinter &printer = qprinter();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    auto painter = std::make_unique<QPainter>();
    // m_painter is set only once painting has begun, so after a failure the next print call tries
    // again.
    if (!painter->begin(&printer))
        return false;
    painter->setFont(QFont(font, &printer));
    m_painter = std::move(painter);
    m_y = 0;
    return true;
}

// Moves m_y without a page check; the next row drawn by printLine() makes the break, so trailing
// empty lines add no page.
void QtPrinter::newLine()
{
    const int lineHeight = m_painter->fontMetrics().lineSpacing();
    m_y += lineHeight;
}

bool QtPrinter::printEmptyLine()
{
    if (!begin())
        return false;
    newLine();
    return true;
}

bool QtPrinter::printLine(const QByteArray &text)
{
    if (!begin())
        return false;
    const int pageHeight = m_painter->window().height();
    const int width = m_painter->window().width();
    const int lineHeight = m_painter->fontMetrics().lineSpacing();

    // CR LF, a lone CR and a lone LF each end a line.
    QByteArray normalised = text;
    // CR LF goes first, or it would turn into two line ends.
    normalised.replace("\r\n", "\n").replace('\r', '\n');
    const QList<QByteArray> lines = normalised.split('\n');
    for (const QByteArray &line : lines) {
        QTextLayout layout(QString::fromLatin1(line), m_painter->font(), m_printer.get());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine())
            row.setLineWidth(width);
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            // With a page height of 1000 and a line height of 60, a row at 940 still fits and one
            // at 941 starts a new page.
            if (m_y + lineHeight > pageHeight) {
                if (!m_printer->newPage())
                    return false;
                m_y = 0;
            }
            QTextLine row = layout.lineAt(i);
            // draw() adds the row's own position, so it is taken off here.
            row.draw(m_painter.get(), QPointF(-row.x(), m_y - row.y()));
            m_y += lineHeight;
        }
        if (layout.lineCount() == 0)
            newLine();
    }
    return true;
}

bool QtPrinter::endDocument()
{
    if (!m_painter)
        return false;
    const bool ended = m_painter->end();
    m_painter.reset();
    return ended;
}
