// The printer of a prepared report: its pages, the print settings the print options fill in,
// and printing them to an installed printer or a PDF file.
#pragma once

#include "reports/engine/Document.h"

#include <functional>
#include <string>
#include <vector>

namespace tw::reports {

enum class PrinterState { Ready, Busy, Finished };

struct PrinterSettings {
    int printerIndex = -1; // in the installed printer list; -1: the default printer
    int firstPage = 0;     // 0: from the first page
    int lastPage = 0;      // 0: to the last page
    int copies = 1;
    bool toPdf = false; // save the pages as a PDF file instead
    std::string pdfPath;
};

// The installed printers as the print options show them.
struct PrinterList {
    std::vector<std::string> names;
    std::string defaultName; // empty when there is none
    // How many copies the printer at an index of `names` (-1: the default) takes when asked
    // for `copies`.
    std::function<int(int index, int copies)> acceptCopies;

    int DefaultIndex() const;            // -1 when the default is not in the list
    std::string NameAt(int index) const; // -1: the default name
};

// The printers of the system (through CUPS; none without it).
PrinterList SystemPrinters();

class ReportPrinter {
public:
    explicit ReportPrinter(report::Document document) : document_(std::move(document)) {}

    const report::Document& Document() const { return document_; }
    int PageCount() const { return document_.PageCount(); }

    PrinterSettings settings;
    PrinterState state = PrinterState::Finished;
    std::string className; // of the report, for names of saved files

    // The pages of the settings' range (1-based, inclusive); first > last: none.
    int FirstPage() const { return settings.firstPage > 0 ? settings.firstPage : 1; }
    int LastPage() const { return settings.lastPage > 0 ? settings.lastPage : PageCount(); }

    // Prints the range with the copies of the settings to their printer, or writes the PDF.
    // Returns the number of pages sent (copies not counted).
    int Print(const PrinterList& printers);

private:
    report::Document document_;
};

} // namespace tw::reports
