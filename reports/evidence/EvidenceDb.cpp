/*
 * Checks and opens the evidence database that a job parameter names, and reads one proof picture
 * from a result row. OpenEvidenceDatabase first requires the parameter's path to be a regular
 * file, then opens it and asks EvidenceDatabaseProblem whether each required table or view is
 * present. Either failure shows the job a message and returns null. ProofOfRow looks up the type,
 * JPEG, GIF and BP_NO columns by name and passes them to ReadProof.
 */
#include "reports/evidence/EvidenceDb.h"

#include "bid/u_dm_main.h"

#include <filesystem>

namespace tw::reports::evidence {

std::string EvidenceDatabaseProblem(db::TSqlDatabase& db, const std::string& path,
                                    std::initializer_list<const char*> tables) {
    constexpr int kNotADatabase = 26; // SQLite's result code for such a file
    const std::string unusable = "증빙자료 데이터베이스를 사용할 수 없습니다: " + path + "\r";
    std::string missing;
    try {
        for (const char* table : tables) {
            // The :name parameter is bound again for each table before its query runs. The lookup
            // ignores case and accepts views. Missing names are joined with commas, e.g. "A, B".
            db.AddTextParam(":name", table);
            if (db.OpenResult("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND "
                              "name = :name COLLATE NOCASE")
                    ->RowTotal() == 0)
                missing += (missing.empty() ? "" : ", ") + std::string(table);
        }
    } catch (const db::ESqlException& e) {
        // Masking with 0xff turns an extended SQLite result code into its primary code, so every
        // variant of "not a database" gets the fixed text. Other codes use SqliteCause, and the
        // exception's own text is used when that cause is empty.
        const std::string cause = (e.Code() & 0xff) == kNotADatabase
                                      ? std::string("데이터베이스 파일이 아닙니다.")
                                      : db::SqliteCause(e.Code());
        return unusable + (cause.empty() ? std::string(e.what()) : cause);
    }
    return missing.empty() ? std::string() : unusable + "테이블이 없습니다: " + missing;
}

std::unique_ptr<db::TSqlDatabase> OpenEvidenceDatabase(const TJobContext& job,
                                                       std::string_view param,
                                                       std::initializer_list<const char*> tables) {
    // `path` is the parameter as given and only appears in messages; `file` is the resolved path
    // that gets opened. The error_code overload does not throw: an error counts as "not found", so
    // a missing file never reaches OpenExistingDatabase.
    const std::string& path = job.params.Text(param);
    const std::string& file = job.params.Path(param);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        job.ShowMessage("증빙자료 데이터베이스 파일을 찾을 수 없습니다: " + path);
        return nullptr;
    }
    auto db = bid::OpenExistingDatabase(file);
    if (const std::string problem = EvidenceDatabaseProblem(*db, path, tables); !problem.empty()) {
        job.ShowMessage(problem);
        return nullptr;
    }
    return db;
}

// A row whose BP_NO is absent counts as having no joined proof row.
proof::ProofPicture ProofOfRow(const db::TSqlTable& row) {
    const int type = row.ColumnIndexOf("BP_IMAGETYPE");
    const int jpeg = row.ColumnIndexOf("BP_IMAGE");
    const int gif = row.ColumnIndexOf("BP_IMAGEGIF");
    const bool hasRow = !row.IsAbsent(row.ColumnIndexOf("BP_NO"));
    return proof::ReadProof(hasRow, row.TextAt(type), row.TextAt(jpeg), row.TextAt(gif));
}

} // namespace tw::reports::evidence
