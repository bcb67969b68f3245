/*
 * Shows a prepared report one page at a time and lets the user page, zoom and print it. PageView
 * paints the current page of the shared ReportPrinter, scaled by the screen's DPI and the zoom.
 * PreviewControl, a scroll area around the view, keeps the page number and zoom in range and
 * resizes the view so the scroll bars follow. Tfrm_Preview adds the tool bar, the status panels
 * and the key handling, which works through an application-wide event filter. PrintClick runs the
 * print options dialog, which writes the printer's settings, asks for a PDF path when needed, then
 * calls ReportPrinter::Print.
 */
#include "reports/Tfrm_Preview.h"

#include "platform/ui.h"
#include "reports/engine/Painter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace tw::reports {

namespace {

constexpr int kPageMargin = 12; // grey border around the page, pixels

class PageView : public QWidget {
public:
    PageView(const ReportPrinter& printer, const PreviewControl& control, QWidget* parent)
        : QWidget(parent), printer_(printer), control_(control) {}

    // Logical DPI over 25.4 gives pixels per millimetre at 100%, then the zoom scales it: at 96
    // DPI and 150% that is 96 / 25.4 * 1.5 ≈ 5.67.
    double PixelsPerMm() const { return logicalDpiX() / 25.4 * control_.Zoom() / 100.0; }

    // The page size in pixels is rounded to the nearest pixel: a 210-wide page at 96 DPI and 100%
    // gives 210 * 3.78 ≈ 793.7, so 794. With no pages it returns an empty size, so the page is
    // never indexed.
    QSize PageSize() const {
        if (printer_.PageCount() == 0) return {0, 0};
        // The control's page number is 1-based; SetPageNumber keeps it within the page count, so
        // the index stays valid while there is a page.
        const auto& page = printer_.Document().pages[std::size_t(control_.PageNumber() - 1)];
        return {int(page.width * PixelsPerMm() + 0.5), int(page.height * PixelsPerMm() + 0.5)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The whole widget is filled grey first, so with no pages only the grey remains.
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        if (printer_.PageCount() == 0) return;
        const QSize size = PageSize();
        const QRect paper(kPageMargin, kPageMargin, size.width(), size.height());
        // The shadow is drawn first and offset 3 pixels, so the paper covers all of it except a
        // strip on the right and bottom.
        painter.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
        painter.fillRect(paper, Qt::white);
        // PaintPage draws in page coordinates from the origin; the translation puts that origin at
        // the paper's corner, and the clip keeps page content off the grey margin.
        painter.translate(paper.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), size));
        report::PaintPage(painter,
                          printer_.Document().pages[std::size_t(control_.PageNumber() - 1)],
                          PixelsPerMm());
    }

private:
    const ReportPrinter& printer_;
    const PreviewControl& control_;
};

// The six button pictures, drawn rather than loaded.
QIcon ButtonImage(int which) {
    // The icons are drawn on 20 by 20 transparent pixmaps. Indexes 0 to 4 select the pictures in
    // the switch, and any other index draws the close cross, which the window requests with 5.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x30, 0x60), 1.6));
    switch (which) {
    case 0: // printer
        p.drawRect(3, 8, 14, 7);
        p.drawRect(6, 3, 8, 5);
        p.drawRect(6, 13, 8, 5);
        break;
    case 1:   // previous
    case 2: { // next
        QPainterPath arrow;
        const bool left = which == 1;
        arrow.moveTo(left ? 14 : 6, 4);
        arrow.lineTo(left ? 6 : 14, 10);
        arrow.lineTo(left ? 14 : 6, 16);
        p.drawPath(arrow);
        break;
    }
    case 3: // zoom in
    case 4: // zoom out
        p.drawEllipse(3, 3, 11, 11);
        p.drawLine(13, 13, 18, 18);
        p.drawLine(6, 8, 11, 8);
        if (which == 3) p.drawLine(8, 6, 8, 11);
        break;
    default: // close
        p.drawLine(5, 5, 15, 15);
        p.drawLine(15, 5, 5, 15);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

// The scroll area owns the view. The view reads the zoom and page number through the reference to
// this control.
PreviewControl::PreviewControl(const ReportPrinter& printer, QWidget* parent)
    : QScrollArea(parent), printer_(printer) {
    setObjectName(QStringLiteral("Preview_Main"));
    setWidget(new PageView(printer, *this, this));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The view keeps the size Relayout gives it rather than the viewport's, so the scroll bars
    // appear once the zoomed page is larger than the viewport.
    setWidgetResizable(false);
    Relayout();
}

void PreviewControl::SetPageNumber(int page) {
    // The upper bound is at least 1, because std::clamp needs low ≤ high; with no pages the number
    // stays 1.
    pageNumber_ = std::clamp(page, 1, std::max(1, PageCount()));
    Relayout();
}

void PreviewControl::SetZoom(int percent) {
    zoom_ = std::clamp(percent, kMinZoom, kMaxZoom);
    Relayout();
}

void PreviewControl::Relayout() {
    auto* view = static_cast<PageView*>(widget());
    const QSize page = view->PageSize();
    // The view is the page plus the margin on both sides, e.g. 794 + 24 = 818 pixels wide.
    // update() repaints even when a page change leaves the size as it was.
    view->resize(page.width() + 2 * kPageMargin, page.height() + 2 * kPageMargin);
    view->update();
}

Tfrm_Preview::Tfrm_Preview(ReportPrinter& printer, QWidget* parent, bool standard)
    : QMainWindow(parent), printer_(printer), standard_(standard) {
    setObjectName(QStringLiteral("frm_Preview"));
    setWindowTitle(standard ? QStringLiteral("Print Preview") : QStringLiteral("frm_Preview"));
    setFont(QFont(QStringLiteral("굴림"), 9));
    // Closing does not delete the window, so the object remains after close.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setFont(QFont(QStringLiteral("굴림체"), 9));
    addToolBar(bar);
    // Each button has the same fixed width, text beside its drawn picture, and is added to the
    // tool bar in the order of creation.
    auto button = [&](const char* name, const QString& caption, int image) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setIcon(ButtonImage(image));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setFixedWidth(87);
        bar->addWidget(b);
        return b;
    };
    btnPrint = button("btnPrint", QStringLiteral("프린트"), 0);
    btnPrevPage = button("btnPrevPage", QStringLiteral("전페이지"), 1);
    btnNextPage = button("btnNextPage", QStringLiteral("다음페이지"), 2);
    btnZoomIn = button("btnZoomIn", QStringLiteral("확대"), 3);
    btnZoomOut = button("btnZoomOut", QStringLiteral("축소"), 4);
    btnClose = button("btnClose", QStringLiteral("닫기"), 5);
    // The preview starts on page 1, so there is no previous page.
    btnPrevPage->setEnabled(false);

    Preview_Main = new PreviewControl(printer, this);
    setCentralWidget(Preview_Main);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    // Panel 0 shows the printer state and panel 1 the page position.
    const int widths[3] = {100, 100, 50};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(status);
        panels_[i]->setFixedWidth(widths[i]);
        status->addWidget(panels_[i]);
    }
    setStatusBar(status);

    connect(btnPrint, &QToolButton::clicked, this, [this] { PrintClick(); });
    connect(btnPrevPage, &QToolButton::clicked, this, [this] { PrevPage(); });
    connect(btnNextPage, &QToolButton::clicked, this, [this] { NextPage(); });
    connect(btnZoomIn, &QToolButton::clicked, this, [this] { ZoomIn(); });
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { ZoomOut(); });
    connect(btnClose, &QToolButton::clicked, this, [this] { close(); });

    // The user interface's save dialog: it starts where the user last kept a PDF.
    askPdfPath = [](const std::string& proposed) {
        ui::FileDialog dialog;
        dialog.component = "sdlg_Pdf";
        dialog.filter = "PDF 파일(*.pdf)|*.pdf";
        dialog.defaultExt = "pdf";
        dialog.fileName = proposed;
        // A cancelled save dialog gives an empty string, which PrintClick reads as cancelled.
        return ui::Current().SaveFile(dialog).value_or(std::string());
    };
    // Keys reach the window wherever the focus is.
    qApp->installEventFilter(this);
}

Tfrm_Preview::~Tfrm_Preview() {
    // qApp may already be gone when the window is destroyed late, so it is checked first.
    if (qApp) qApp->removeEventFilter(this);
}

QString Tfrm_Preview::PanelText(int panel) const {
    return panels_[panel]->text();
}

void Tfrm_Preview::PageAvailable(int pageNumber) {
    // Only the non-standard preview puts the page count reported so far into its caption.
    if (!standard_) setWindowTitle(QStringLiteral("미리보기 - %1 pages").arg(pageNumber));
    switch (printer_.state) {
    case PrinterState::Ready:
        panels_[0]->setText(QStringLiteral("Ready"));
        break;
    case PrinterState::Busy:
        panels_[0]->setText(QStringLiteral("Busy"));
        break;
    case PrinterState::Finished:
        panels_[0]->setText(QStringLiteral("Finished"));
        break;
    }
    RefreshPagePanel();
}

void Tfrm_Preview::RefreshPagePanel() {
    panels_[1]->setText(QStringLiteral("Page %1 of %2")
                            .arg(Preview_Main->PageNumber())
                            .arg(Preview_Main->PageCount()));
}

void Tfrm_Preview::RefreshPageButtons() {
    // Both buttons follow the clamped page number, so at the last page Next is disabled and at
    // page 1 Previous is.
    btnPrevPage->setEnabled(Preview_Main->PageNumber() > 1);
    btnNextPage->setEnabled(Preview_Main->PageNumber() < Preview_Main->PageCount());
}

void Tfrm_Preview::NextPage() {
    // SetPageNumber clamps, so on page 3 of 3 this stays on page 3.
    Preview_Main->SetPageNumber(Preview_Main->PageNumber() + 1);
    RefreshPagePanel();
    RefreshPageButtons();
}

void Tfrm_Preview::PrevPage() {
    Preview_Main->SetPageNumber(Preview_Main->PageNumber() - 1);
    RefreshPagePanel();
    RefreshPageButtons();
}

void Tfrm_Preview::ZoomIn() {
    // Zoom moves in steps of 10 percentage points, clamped to 10..400: 400 stays 400 and 10 stays
    // 10.
    Preview_Main->SetZoom(Preview_Main->Zoom() + 10);
}

void Tfrm_Preview::ZoomOut() {
    Preview_Main->SetZoom(Preview_Main->Zoom() - 10);
}

void Tfrm_Preview::PrintClick() {
    // The dialog writes printer_.settings when it is accepted.
    Tfrm_PrintOption options(printer_, this, printerSource);
    if (options.exec() != QDialog::Accepted) return;
    if (printer_.settings.toPdf) {
        // The proposed file name is the report's class name, or "report" when it has none, plus
        // ".pdf".
        const std::string name =
            (printer_.className.empty() ? "report" : printer_.className) + ".pdf";
        const std::string path = askPdfPath ? askPdfPath(name) : std::string();
        // An empty path means the save dialog was cancelled or there is no askPdfPath, and nothing
        // is printed.
        if (path.empty()) return;
        printer_.settings.pdfPath = path;
    }
    try {
        // Print gets the printer list the dialog loaded, so the printer index in the settings
        // refers to that same list.
        printer_.Print(options.Printers());
    } catch (const std::exception& e) {
        // A failing print is reported in a warning box. The state panel is still set to Finished
        // afterwards.
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.what()));
    }
    panels_[0]->setText(QStringLiteral("Finished"));
}

// It returns true only for keys it handled, so the event filter consumes those keys and passes all
// others on.
bool Tfrm_Preview::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ControlModifier) {
        QScrollBar* bar = nullptr;
        int direction = 0;
        switch (key) {
        case Qt::Key_Left:
            bar = Preview_Main->horizontalScrollBar();
            direction = -1;
            break;
        case Qt::Key_Right:
            bar = Preview_Main->horizontalScrollBar();
            direction = 1;
            break;
        case Qt::Key_Up:
            bar = Preview_Main->verticalScrollBar();
            direction = -1;
            break;
        case Qt::Key_Down:
            bar = Preview_Main->verticalScrollBar();
            direction = 1;
            break;
        default:
            return false;
        }
        // Ctrl+arrow scrolls by a tenth of the scroll range: with a range of 0..1000 each press
        // moves 100.
        bar->setValue(bar->value() + direction * ((bar->maximum() - bar->minimum()) / 10));
        return true;
    }
    switch (key) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_PageUp:
        PrevPage();
        return true;
    case Qt::Key_PageDown:
        NextPage();
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // The page buttons keep their state here.
        Preview_Main->SetPageNumber(key == Qt::Key_Home ? 1 : Preview_Main->PageCount());
        // Pending events run first, including the repaint queued by Relayout, and then the page
        // panel is updated.
        QCoreApplication::processEvents();
        RefreshPagePanel();
        return true;
    default:
        return false;
    }
}

bool Tfrm_Preview::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on widgets whose top-level window is this one are handled. The print
    // options dialog is its own window, so its keys pass through unchanged.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(key->key(), key->modifiers())) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tfrm_Preview::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // closed_ makes onClosed run at most once, because the window survives close and could be
    // shown and closed again.
    if (event->isAccepted() && !closed_) {
        closed_ = true;
        if (onClosed) onClosed();
    }
}

} // namespace tw::reports
