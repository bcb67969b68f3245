// The print options dialog: printer, page range, copies, and saving as a PDF file instead.
#pragma once

#include "reports/ReportPrinter.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tw::reports {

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
