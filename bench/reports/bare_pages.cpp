// Reference for the report benchmarks: the texts a form printed, page by page as its text dump
// lists them, drawn bare through the report engine's own painter (COLUMNS texts a line in a plain
// grid, one font; no bands, no rules, no events, no layout) and handed over as a preview hands
// over its pages: a PDF and a text dump. What a form run takes beyond this is the form's work.
// usage: bare_pages DUMP.txt OUT.pdf COLUMNS portrait|landscape
#include "reports/engine/Document.h"
#include "reports/engine/Painter.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

using namespace tw::report;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bare_pages DUMP.txt OUT.pdf COLUMNS portrait|landscape\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::ifstream in(argv[1]);
    if (!in) return 1;
    const int columns = std::max(1, std::atoi(argv[3]));
    const bool portrait = std::string(argv[4]) == "portrait";
    const double width = portrait ? 210 : 297, height = portrait ? 297 : 210;

    // The texts of each page, as the dump lists them ("=== page N" heads a page).
    std::vector<std::vector<std::string>> pages;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("=== page ", 0) == 0)
            pages.emplace_back();
        else if (!pages.empty())
            pages.back().push_back(std::move(line));
    }

    Document doc;
    doc.title = "bare pages";
    const Font font{"굴림체", 8, FontUnit::Points};
    const double cellWidth = (width - 20) / columns;
    for (std::vector<std::string>& texts : pages) {
        Page& page = doc.pages.emplace_back();
        page.orientation = portrait ? Orientation::Portrait : Orientation::Landscape;
        page.width = width;
        page.height = height;
        const std::size_t lines = std::max<std::size_t>(1, (texts.size() + columns - 1) / columns);
        const double lineHeight = (height - 20) / static_cast<double>(lines);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            TextItem item;
            item.text = std::move(texts[i]);
            item.font = font;
            item.rect = {10 + static_cast<double>(i % columns) * cellWidth,
                         10 + static_cast<double>(i / columns) * lineHeight, cellWidth, lineHeight};
            page.items.push_back(std::move(item));
        }
    }
    try {
        WriteFileAtomically(std::string(argv[2]) + ".txt", TextDump(doc, 1, doc.PageCount()));
        WritePdf(doc, argv[2], 1, doc.PageCount());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bare_pages: %s\n", e.what());
        return 1;
    }
    return 0;
}
