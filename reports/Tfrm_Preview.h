// The preview window: tool bar, the page view and a status bar with the printer state and the
// page position. Keys work wherever the focus is inside the window.
#pragma once

#include "reports/ReportPrinter.h"
#include "reports/Tfrm_PrintOption.h"

#include <QMainWindow>
#include <QScrollArea>
#include <functional>
#include <string>

class QLabel;
class QToolButton;

namespace tw::reports {

// The page view: one page at a time at a zoom percentage, scroll bars tracking.
class PreviewControl : public QScrollArea {
public:
    explicit PreviewControl(const ReportPrinter& printer, QWidget* parent = nullptr);

    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 400;

    int PageNumber() const { return pageNumber_; }
    void SetPageNumber(int page); // kept within 1 .. page count
    int Zoom() const { return zoom_; }
    void SetZoom(int percent); // kept within kMinZoom .. kMaxZoom
    int PageCount() const { return printer_.PageCount(); }

private:
    void Relayout();
    const ReportPrinter& printer_;
    int pageNumber_ = 1;
    int zoom_ = 100;
};

class Tfrm_Preview : public QMainWindow {
public:
    // `standard`: the plain preview of composite reports (no caption changes).
    explicit Tfrm_Preview(ReportPrinter& printer, QWidget* parent = nullptr, bool standard = false);
    ~Tfrm_Preview() override;

    QToolButton* btnPrint;
    QToolButton* btnPrevPage;
    QToolButton* btnNextPage;
    QToolButton* btnZoomIn;
    QToolButton* btnZoomOut;
    QToolButton* btnClose;
    PreviewControl* Preview_Main;

    // Event handlers, public so that the entry points and tests drive them.
    void PageAvailable(int pageNumber);
    void NextPage();
    void PrevPage();
    void ZoomIn();
    void ZoomOut();
    void PrintClick();

    QString PanelText(int panel) const;

    // Called once when the window closes.
    std::function<void()> onClosed;
    // Where the print options get their printers (tests give their own).
    Tfrm_PrintOption::PrinterSource printerSource = &SystemPrinters;
    // Asks for the PDF file name when the pages are saved as a file; empty: cancelled.
    std::function<std::string(const std::string& proposed)> askPdfPath;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    void RefreshPagePanel();
    void RefreshPageButtons();

    ReportPrinter& printer_;
    bool standard_;
    QLabel* panels_[3];
    bool closed_ = false;
};

} // namespace tw::reports
