/*
 * Lets the user choose a printer, a page range, the number of copies or a PDF file, and writes the
 * choice into a ReportPrinter's settings. The printer list comes from a source function called
 * when the dialog is first shown. FormShow fills the widgets from that list and the current
 * settings, and PrinterChanged reports whether the chosen printer takes multiple copies. Accept
 * passes the widgets' values through PrintOptionRules, a free function also usable without the
 * dialog, before storing them.
 */
#include "reports/Tfrm_PrintOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace tw::reports {

namespace {

template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// An empty text counts as all digits, so clearing an edit does not trigger another clear.
bool AllDigits(const QString& text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The number in a page edit; nullopt when it is empty or not a number.
std::optional<int> PageNumber(const QLineEdit* edit) {
    bool ok = false;
    // toInt fails on empty text, so an empty edit gives nullopt.
    const int n = edit->text().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

PrintChoice PrintOptionRules(const PrintOptionEntry& entry, int pageCount) {
    PrintChoice choice;
    // The rules apply in order. Copies are clamped to 1..99 first. Without a range the pages stay
    // 0, 0, which means all pages.
    choice.copies = std::clamp(entry.copies, kMinCopies, kMaxCopies);
    if (!entry.range) return choice;
    // A report with no pages still gets 1 as its last page, so std::min has a positive bound.
    const int last = std::max(pageCount, 1);
    // A page below 1 becomes that end's open value, and a page above the last becomes the last.
    // With 5 pages, from 0 gives 1, from 9 gives 5, and to 9 gives 5. A missing "to" becomes 1
    // through value_or, so it prints only page 1.
    auto limit = [last](int page, int open) { return page < 1 ? open : std::min(page, last); };
    choice.firstPage = limit(entry.from.value_or(1), 1);
    choice.lastPage = limit(entry.to.value_or(1), last);
    return choice;
}

Tfrm_PrintOption::Tfrm_PrintOption(ReportPrinter& printer, QWidget* owner, PrinterSource source)
    : QDialog(owner), printer_(printer), source_(std::move(source)) {
    setObjectName(QStringLiteral("frm_PrintOption"));
    setWindowTitle(QStringLiteral("Select the printer"));
    setFont(QFont(QStringLiteral("굴림체"), 9));

    cbPrinters = Named(new QComboBox(this), "cbPrinters");
    AllPagesRb = Named(new QRadioButton(QStringLiteral("모든 페이지"), this), "AllPagesRb");
    RangeRb = Named(new QRadioButton(QStringLiteral("Pages"), this), "RangeRb");
    FromEdt = Named(new QLineEdit(this), "FromEdt");
    ToEdt = Named(new QLineEdit(this), "ToEdt");
    CopiesSe = Named(new QSpinBox(this), "CopiesSe");
    PdfCb = Named(new QCheckBox(QStringLiteral("PDF 파일로 저장"), this), "PdfCb");
    BitBtn1 = Named(new QPushButton(QStringLiteral("확인"), this), "BitBtn1");
    BitBtn2 = Named(new QPushButton(QStringLiteral("취소"), this), "BitBtn2");
    BitBtn3 = Named(new QPushButton(QStringLiteral("초기화"), this), "BitBtn3");
    StatusLbl = Named(new QLabel(this), "StatusLbl");

    // The dialog starts on all pages, so the page edits start disabled; the toggled handlers then
    // keep them in step with the range button.
    AllPagesRb->setChecked(true);
    FromEdt->setEnabled(false);
    ToEdt->setEnabled(false);
    CopiesSe->setRange(kMinCopies, kMaxCopies);
    CopiesSe->setValue(1);
    BitBtn1->setDefault(true);

    auto* printerRow = new QHBoxLayout;
    auto* printerLabel = new QLabel(QStringLiteral("프린터"), this);
    printerLabel->setBuddy(cbPrinters);
    printerRow->addWidget(printerLabel);
    printerRow->addWidget(cbPrinters, 1);

    auto* range = new QGroupBox(QStringLiteral(" 인쇄 범위 "), this);
    auto* rangeGrid = new QGridLayout(range);
    rangeGrid->addWidget(AllPagesRb, 0, 0, 1, 5);
    rangeGrid->addWidget(RangeRb, 1, 0);
    auto* fromLabel = new QLabel(QStringLiteral("&from"), range);
    fromLabel->setBuddy(FromEdt);
    auto* toLabel = new QLabel(QStringLiteral("&to"), range);
    toLabel->setBuddy(ToEdt);
    rangeGrid->addWidget(fromLabel, 1, 1);
    rangeGrid->addWidget(FromEdt, 1, 2);
    rangeGrid->addWidget(toLabel, 1, 3);
    rangeGrid->addWidget(ToEdt, 1, 4);

    auto* copies = new QGroupBox(QStringLiteral(" Copies "), this);
    auto* copiesRow = new QHBoxLayout(copies);
    auto* copiesLabel = new QLabel(QStringLiteral("Number of &copies:"), copies);
    copiesLabel->setBuddy(CopiesSe);
    copiesRow->addWidget(copiesLabel);
    copiesRow->addWidget(CopiesSe);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(printerRow);
    layout->addWidget(PdfCb);
    layout->addWidget(range);
    layout->addWidget(copies);
    layout->addWidget(StatusLbl);
    layout->addLayout(buttons);

    auto pageEditsFollowRadio = [this] {
        FromEdt->setEnabled(RangeRb->isChecked());
        ToEdt->setEnabled(RangeRb->isChecked());
    };
    connect(AllPagesRb, &QRadioButton::toggled, this, pageEditsFollowRadio);
    connect(RangeRb, &QRadioButton::toggled, this, pageEditsFollowRadio);
    for (QLineEdit* edit : {FromEdt, ToEdt})
        connect(edit, &QLineEdit::textChanged, this, [edit](const QString& text) {
            if (!AllDigits(text)) edit->clear();
        });
    // activated fires only on a user's choice and not on setCurrentIndex, so FormShow and
    // ResetPrinter call PrinterChanged themselves.
    connect(cbPrinters, &QComboBox::activated, this, [this] { PrinterChanged(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Accept(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ResetPrinter(); });
}

Tfrm_PrintOption::~Tfrm_PrintOption() = default;

void Tfrm_PrintOption::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs only on the first show, so showing the dialog again keeps the user's entries.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void Tfrm_PrintOption::FormShow() {
    StatusLbl->setText(QStringLiteral("Please wait..."));
    printers_ = source_();
    cbPrinters->clear();
    for (const auto& name : printers_.names) cbPrinters->addItem(QString::fromStdString(name));
    const int current = printer_.settings.printerIndex;
    // A saved index is used only when it is within the list. Otherwise the default's index is
    // used, which is -1 when the default is not listed and leaves no selection.
    cbPrinters->setCurrentIndex(
        current >= 0 && current < cbPrinters->count() ? current : printers_.DefaultIndex());
    // Without any printer the pages can only go to a file.
    const bool noPrinter = printers_.names.empty() && printers_.defaultName.empty();
    // With no printers listed and no default name, the PDF box is forced on and disabled;
    // otherwise it starts from the saved setting.
    PdfCb->setChecked(noPrinter || printer_.settings.toPdf);
    PdfCb->setEnabled(!noPrinter);
    CopiesSe->setValue(proposedCopies > 0 ? proposedCopies : 1);
    const int pages = printer_.PageCount();
    AllPagesRb->setText(QStringLiteral("All %1 pages").arg(pages));
    FromEdt->setText(QStringLiteral("1"));
    ToEdt->setText(QString::number(pages));
    // Pending events run before PrinterChanged, so the list and the "Please wait..." text are
    // processed before the printer is queried.
    QCoreApplication::processEvents();
    PrinterChanged();
}

// Asks the chosen printer for two copies and tells whether it takes them.
void Tfrm_PrintOption::PrinterChanged() {
    // Without acceptCopies the answer is taken as 1, so the label says the printer does not take
    // multiple copies.
    const int accepted =
        printers_.acceptCopies ? printers_.acceptCopies(cbPrinters->currentIndex(), 2) : 1;
    StatusLbl->setText(accepted >= 2 ? QStringLiteral("Printer supports multiple copies")
                                     : QStringLiteral("Printer does not supports multiple copies"));
}

void Tfrm_PrintOption::ResetPrinter() {
    // The settings lose their printer index at once, even if the dialog is then cancelled.
    printer_.settings.printerIndex = -1;
    cbPrinters->setCurrentIndex(printers_.DefaultIndex());
    PrinterChanged();
}

void Tfrm_PrintOption::Accept() {
    auto& s = printer_.settings;
    const PrintChoice choice = PrintOptionRules(
        {RangeRb->isChecked(), PageNumber(FromEdt), PageNumber(ToEdt), CopiesSe->value()},
        printer_.PageCount());
    s.firstPage = choice.firstPage;
    s.lastPage = choice.lastPage;
    // The combo box index may be -1, which the settings read as the default printer.
    s.printerIndex = cbPrinters->currentIndex();
    s.copies = choice.copies;
    s.toPdf = PdfCb->isChecked();
    accept();
}

} // namespace tw::reports
