// The main form: the dispatcher that turns the host's command line into one job and an exit
// code. What the job itself has lives in its context, which the main form is.
#pragma once

#include "job/JobContext.h"

#include <string>
#include <vector>

namespace tw {

struct JobRow;

class Tfrm_Excel : public TJobContext {
public:
    Tfrm_Excel(bid::Tdm_main& dm, TGlobal& global, ui::Ui& ui = ui::Current());

    // The dispatcher: parses the command line (arguments after the program name), opens the
    // databases, loads the settings and runs the one job. Exceptions leave it unhandled.
    void FormShow(const std::vector<std::string>& args);

    // Runs a job's row: resolves its parameters, shows its missing-parameter message or runs its
    // handler. A parameter the row does not declare (EParamSchema) is a fault of the program:
    // it leaves as an error that names the job (ParamSchemaFault), never as the job's failure.
    void RunRow(const JobRow& row, int code);

    // Fills the header fields of TGlobal from the first row of Bid_Info.
    void LoadBidHeader();

    // The exit code the dispatcher set: iJobResult once a job has run.
    int ExitCode() const { return exitCode_; }

    // The folder the program was started in: relative database paths are taken from here
    // even though the current folder becomes the data folder.
    std::string startFolder;

    // The command line as given: the job code and its parameters. Only the dispatcher reads
    // them; a handler reads `params`, which the job's row declares.
    std::string sParam1, sParam2, sParam3, sParam4, sParam5, sParam6;

private:
    int exitCode_ = 0;
};

// The error for a job whose handler and row disagree on its parameters.
std::string ParamSchemaFault(int code, const EParamSchema& e);

} // namespace tw
