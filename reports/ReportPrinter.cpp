/*
 * Lists the system's printers through Qt and prints a prepared report document. SystemPrinters
 * fills a PrinterList, whose NameAt resolves a chosen index and falls back to the default printer.
 * ReportPrinter::Print uses that name to set up a QPrinter, or writes a PDF instead when the
 * settings ask for one. It marks the printer state busy for the duration.
 */
#include "reports/ReportPrinter.h"

#include "reports/engine/Painter.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <stdexcept>

namespace tw::reports {

int PrinterList::DefaultIndex() const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!defaultName.empty() && names[i] == defaultName) return int(i);
    // Returns -1 when there is no default name or no listed printer has it.
    return -1;
}

std::string PrinterList::NameAt(int index) const {
    if (index >= 0 && std::size_t(index) < names.size()) return names[std::size_t(index)];
    return defaultName;
}

PrinterList SystemPrinters() {
    PrinterList list;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        list.names.push_back(name.toStdString());
    list.defaultName = QPrinterInfo::defaultPrinterName().toStdString();
    // The lambda captures copies of the names and the default, so it stays usable after the list
    // is returned. It reports the copy count the driver keeps, or 1.
    list.acceptCopies = [names = list.names, fallback = list.defaultName](int index, int copies) {
        const std::string name =
            index >= 0 && std::size_t(index) < names.size() ? names[std::size_t(index)] : fallback;
        if (name.empty()) return 1;
        QPrinter printer;
        printer.setPrinterName(QString::fromStdString(name));
        printer.setCopyCount(copies);
        return printer.supportsMultipleCopies() ? printer.copyCount() : 1;
    };
    return list;
}

int ReportPrinter::Print(const PrinterList& printers) {
    // Sets the state to Busy, then back to Finished on every exit, including a throw.
    struct Busy {
        PrinterState& s;
        explicit Busy(PrinterState& state) : s(state) { s = PrinterState::Busy; }
        ~Busy() { s = PrinterState::Finished; }
    } busy(state);
    const int first = FirstPage();
    const int last = LastPage();
    if (settings.toPdf) return report::WritePdf(document_, settings.pdfPath, first, last);
    const std::string name = printers.NameAt(settings.printerIndex);
    if (name.empty()) throw std::runtime_error("설치된 프린터가 없습니다.");
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromStdString(name));
    if (!printer.isValid()) throw std::runtime_error("프린터로 인쇄할 수 없습니다: " + name);
    printer.setFullPage(true);
    printer.setDocName(QString::fromStdString(document_.title));
    // Copies below 1 count as 1. Without driver-side copies the pages are sent once per copy, so 3
    // copies give 3 runs; with them, one run carries the count.
    const int copies = std::max(1, settings.copies);
    int runs = copies;
    if (printer.supportsMultipleCopies()) {
        printer.setCopyCount(copies);
        runs = 1;
    }
    int pages = 0;
    // The return value is the page count of the last run.
    for (int i = 0; i < runs; ++i) pages = report::PrintPages(document_, printer, first, last);
    return pages;
}

} // namespace tw::reports
