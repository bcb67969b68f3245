// The exports that write a query's rows straight into the cells of a sheet: each job is one row
// of the table in DirectExports.cpp (word, file name, query, format set, columns), run by the
// direct-export runner of the job layer.
#pragma once

#include "job/ExportPipeline.h"
#include "job/JobContext.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::db {
class TSqlDatabase;
class TSqlTable;
} // namespace tw::db

namespace tw::exports {

// Binds what a job's query takes from the job's parameters or settings.
using TBindParams = void (*)(const TJobContext& job, db::TSqlDatabase& db);
// A query of the data module instead of a statement of the row.
using TOpenRows = std::unique_ptr<db::TSqlTable> (*)(TJobContext& job);
// The proposed file name when it is not the prefix + bid name + ".xls".
using TDefaultName = std::string (*)(const TJobContext& job);
// A further condition on the settings besides the organisation.
using TCondition = bool (*)(const TGlobal& global);
// A condition on what the organisation's profile answers.
using TOrgCondition = bool (*)(const TOrgProfile& org);
// The fixed file of a job that shows no dialog, or nullopt when the job is to end.
using TFixedFile = std::optional<std::string> (*)(TJobContext& job);
// Header rows below row 0 (texts, merged ranges, row heights).
using THeaderRows = void (*)(xls::TSheet& sheet);

// A format set of its own for the organisations the condition names.
struct TOrgFormats {
    TOrgCondition when = nullptr;
    std::vector<TCellStyle> formats{};
};

// A value the row binds to its statement under a name; digits are bound as integers.
struct TBoundValue {
    const char* name = "";
    double value = 0;
    bool integer = false;
};

// One direct export, or one variant of it: the job's row names it by `name`; where a name has
// several rows, the organisation and the settings choose one.
struct TDirectExportDef {
    const char* name = "";
    TOrgCondition org = nullptr; // null: every organisation no other row of the name takes
    TCondition when = nullptr;
    const char* word = "";    // progress texts and the refusal of organisations without a query
    const char* caption = ""; // the word of the progress caption when it is not `word`
    const char* prefix = "";  // the name check; the default name is prefix + bid name + ".xls"
    TDefaultName defaultName = nullptr;
    bool nameCheck = true;
    bool askOverwrite = true;
    bool clearFirst = false;
    bool checkEmpty = true;
    bool noQuery = false; // the organisation has no query: the job says so and ends
    std::string sql{};
    std::vector<TBoundValue> values{};
    TBindParams bind = nullptr;
    TOpenRows open = nullptr;
    std::vector<TCellStyle> formats{}; // format 1 first: the header format
    TOrgFormats orgFormats{};
    bool wrapHeader = false; // headers with a line break show both lines
    bool wrapCells = false;  // so do the texts of format 2
    std::vector<TDirectColumn> columns{};
    THeaderRows headerRows = nullptr;
    int firstRow = 1;
    TFixedFile fixedFile = nullptr;
};

// The row of that name for the organisation and settings, or null.
const TDirectExportDef* FindDirectExport(std::string_view name, const TGlobal& global);

// The text an organisation without a query gets.
std::string NoQueryText(const std::string& word);

// The folder under the user's home that job 94 writes into, and its file name there.
inline constexpr const char* kReviewTradeFolder = "심사공종엑셀저장";
std::string ReviewTradeFileName(const std::string& constCd, const std::string& coRegNo);

// The handler of every direct export: the job's row names its definition.
void RunDirectExportJob(TJobContext& job, int code);

} // namespace tw::exports
