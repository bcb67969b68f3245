#include "reports/evidence/EvidenceDb.h"

#include "bid/u_dm_main.h"
#include "platform/Paths.h"

#include <filesystem>

namespace tw::reports::evidence {

std::unique_ptr<db::TSqlDatabase> OpenEvidenceDatabase(const TJobContext& job,
                                                       const std::string& path) {
    const std::string file = path.empty() ? path : platform::FromStartFolder(path);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        job.ShowMessage("증빙자료 데이터베이스 파일을 찾을 수 없습니다.\r" + path);
        return nullptr;
    }
    return bid::OpenExistingDatabase(file);
}

proof::ProofPicture ProofOfRow(const db::TSqlTable& row) {
    const int type = row.ColumnIndexOf("BP_IMAGETYPE");
    const int jpeg = row.ColumnIndexOf("BP_IMAGE");
    const int gif = row.ColumnIndexOf("BP_IMAGEGIF");
    const bool hasRow = !row.IsAbsent(row.ColumnIndexOf("BP_NO"));
    return proof::ReadProof(hasRow, row.TextAt(type), row.TextAt(jpeg), row.TextAt(gif));
}

} // namespace tw::reports::evidence
