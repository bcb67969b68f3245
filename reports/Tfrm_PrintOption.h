// The print options dialog: printer, page range, copies, and saving as a PDF file instead.
#pragma once

#include "reports/ReportPrinter.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tw::reports {

// The copies the spin edit holds.
constexpr int kMinCopies = 1;
constexpr int kMaxCopies = 99;

// What the user set in the print options, before the dialog's rules apply.
struct PrintOptionEntry {
    bool range = false;      // "Pages" rather than all pages
    std::optional<int> from; // the page edits; nullopt when empty or not a number
    std::optional<int> to;
    int copies = 1;
};

// The first and last page (0, 0: all pages) and the copies the printer is given.
struct PrintChoice {
    int firstPage = 0;
    int lastPage = 0;
    int copies = 1;
};

// The rules of the print options, for the dialog and for answers given without it. An empty or
// invalid page number is page 1; the range is then limited to the pages (a number beyond the
// last page is the last page; 0 leaves that end open: from the first, to the last page) and its
// order kept: 3 to 2 stays 3 to 2 and prints nothing. Copies are kept within 1 to 99.
PrintChoice PrintOptionRules(const PrintOptionEntry& entry, int pageCount);

class Tfrm_PrintOption : public QDialog {
public:
    using PrinterSource = std::function<PrinterList()>;

    // Configures `printer`; the printer list comes from `source` when the dialog is shown.
    Tfrm_PrintOption(ReportPrinter& printer, QWidget* owner = nullptr,
                     PrinterSource source = &SystemPrinters);
    ~Tfrm_PrintOption() override;

    int proposedCopies = 0; // 0: 1

    QComboBox* cbPrinters;
    QRadioButton* AllPagesRb;
    QRadioButton* RangeRb;
    QLineEdit* FromEdt;
    QLineEdit* ToEdt;
    QSpinBox* CopiesSe;
    QCheckBox* PdfCb;
    QPushButton* BitBtn1; // 확인
    QPushButton* BitBtn2; // 취소
    QPushButton* BitBtn3; // 초기화
    QLabel* StatusLbl;

    const PrinterList& Printers() const { return printers_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void PrinterChanged();
    void ResetPrinter();
    void Accept();

    ReportPrinter& printer_;
    PrinterSource source_;
    PrinterList printers_;
    bool shown_ = false;
};

} // namespace tw::reports
