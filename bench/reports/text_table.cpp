// Reference for the detail statement benchmark: the same rows drawn as a bare text table with
// QPdfWriter (one text per cell, no bands, no layout engine), as many rows per page as the
// statement prints.
// usage: text_table ROWS.tsv OUT.pdf ROWS_PER_PAGE
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: text_table ROWS.tsv OUT.pdf ROWS_PER_PAGE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) return 1;
    QTextStream text(&in);
    const int perPage = std::max(1, std::atoi(argv[3]));

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setResolution(600);
    QPainter painter(&pdf);
    QFont font("NanumGothicCoding");
    font.setPointSizeF(8);
    painter.setFont(font);
    const double mm = 600 / 25.4;
    const double rowHeight = 7.4 * mm;
    const double columnWidth = 277.0 * mm / 13;
    int row = 0;
    while (!text.atEnd()) {
        const QStringList cells = text.readLine().split(QLatin1Char('\t'));
        if (row > 0 && row % perPage == 0) pdf.newPage();
        const double y = (31 + (row % perPage) * 7.4) * mm;
        for (int c = 0; c < cells.size(); ++c)
            painter.drawText(QRectF(10 * mm + c * columnWidth, y, columnWidth, rowHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, cells[c]);
        ++row;
    }
    return painter.end() ? 0 : 1;
}
