// The one painter of prepared pages: screen, printer and PDF all draw through PaintPage.
#pragma once

#include "reports/engine/Document.h"

#include <string>

class QPainter;
class QPagedPaintDevice;

namespace tw::report {

// Draws a page with its top left corner at the painter's origin, `pixelsPerMm` device pixels
// to the millimetre. Texts are drawn word by word so that PDF text extraction keeps blanks.
void PaintPage(QPainter& painter, const Page& page, double pixelsPerMm);

// Pages from..to (1-based, inclusive, clamped to the document) on a paged device, each page in
// its own orientation. Returns the number of pages drawn; none when the range is empty.
int PrintPages(const Document& document, QPagedPaintDevice& device, int from, int to);

// The pages from..to as a PDF file (written through a temporary and a rename). Returns the
// number of pages written; with none, no file is written.
int WritePdf(const Document& document, const std::string& path, int from, int to);

// Every printed text in drawing order, page by page: "=== page N" and then one line per text.
std::string TextDump(const Document& document, int from, int to);

// Writes a file through a temporary and a rename (a link at the name is replaced, not followed).
void WriteFileAtomically(const std::string& path, const std::string& contents);

} // namespace tw::report
