// How report jobs hand a report to the user. With the Qt backend the report shows in the
// preview window and the call returns when the window is closed; with the script backend the
// pages are rendered to a PDF and a text dump in the report folder and the transcript gets a
// `preview` event (and a `print` event when a print answer is queued).
#pragma once

#include "reports/engine/Report.h"

#include <string>

namespace tw::ui {
class ScriptUi;
}

namespace tw::reports {

// Previews a report in Tfrm_Preview; a composite report in the standard preview window. Does
// nothing while a preview of the same report is showing.
void Preview(report::Report& report);
void Preview(report::CompositeReport& report);

// Prints all pages to the default printer without any dialog (script backend: renders them and
// writes a `print` event).
void Print(report::Printable& report);

// The script backend's side of the above, on a given backend.
void PreviewScript(report::Printable& report, ui::ScriptUi& ui);
void PrintScript(report::Printable& report, ui::ScriptUi& ui);

// Where rendered reports go: TABWELL_REPORT_DIR (a relative folder taken from the start folder),
// else the user's private folder "tabwell-reports" (platform::PrivateFolder). Absolute; created
// when missing.
std::string ReportDir();

} // namespace tw::reports
