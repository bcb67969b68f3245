// The Qt Widgets backend of the user-interface layer. The QApplication is created when a window
// is first needed, so that runs which show nothing never start the GUI.
#pragma once

#include "platform/ui.h"

#include <QStringList>
#include <memory>

class QApplication;
class QTranslator;
class QWidget;

namespace tw::ui {

// "desc|pattern|desc|pattern" (patterns separated by ';') as Qt name filters "desc (p1 p2)".
// A description without a pattern is dropped; a pattern Qt cannot hold (blanks, brackets) is
// reduced to the wildcard inside its brackets, e.g. "Excel 파일(*.xls)" to "*.xls", and
// characters Qt's patterns cannot hold (Hangul) to '*': "입찰내역_*.xls" to "*_*.xls".
QStringList QtNameFilters(const std::string& filter);

// The kind of file a dialog asks for, by which the folder it last used is kept: its default
// extension, else the extension of its first filter pattern ("xls"), else "any".
std::string FileKind(const FileDialog& dialog);

// Where a file dialog opens: the folder of the proposed name or the job's initial folder when it
// names one, else the folder last used for this kind of file when it still exists, else the
// user's documents folder when there is one, else the home folder.
QString DialogFolder(const FileDialog& dialog);

// Keeps the folder of a chosen file for the next dialog of its kind.
void RememberFolder(const FileDialog& dialog, const std::string& chosen);

// The report fonts of the Windows system mapped to installed fonts with Hangul.
void RegisterFontSubstitutions();

class QtUi final : public Ui {
public:
    QtUi();
    ~QtUi() override;
    QtUi(const QtUi&) = delete;
    QtUi& operator=(const QtUi&) = delete;

    Answer Message(const std::string& caption, const std::string& text, Icon icon,
                   Buttons buttons) override;
    std::optional<std::string> SaveFile(const FileDialog& dialog) override;
    std::optional<std::string> OpenFile(const FileDialog& dialog) override;
    std::unique_ptr<ProgressWindow> OpenProgress() override;
    void ReportError(const std::string& message) override;
    void StartApplication() override { EnsureApplication(); }

    // The hidden main form: the owner that a progress window disables while it is active.
    // Creates the application when needed.
    QWidget& MainForm();

    // Closes every window of this backend and ends the application it created.
    void EndApplication();

private:
    void EnsureApplication();
    void LoadTranslations();
    std::optional<std::string> RunFileDialog(const FileDialog& dialog, bool save);

    std::unique_ptr<QApplication> app_; // only when this backend created it
    std::unique_ptr<QTranslator> translator_;
    std::unique_ptr<QWidget> mainForm_;
};

} // namespace tw::ui
