#include "reports/evidence/SaveProofs.h"

#include "base/Text.h"
#include "bid/u_dm_main.h"
#include "job/Definitions.h"
#include "job/FailureCause.h"
#include "platform/TempFiles.h"
#include "platform/UniqueFd.h"
#include "reports/evidence/EvidenceDb.h"
#include "reports/proof/ProofImage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::reports::evidence {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFailed = " 파일저장중 오류가 발생하였습니다.";

const TSaveProofsDef kSaves[] = {
    {.name = "reasonPaperProofs",
     .caption = "증빙자료 저장",
     .saving = "증빙자료 저장중입니다.",
     .sql = " SELECT A.BP_CD, A.BR_NO, A.BR_TITLE, A.BD_DetailCd, C.BP_No, C.BP_ProofName, "
            "C.BP_ImageType, C.BP_Memo, C.BP_Image, C.BP_ImageGIF FROM BID_REASONPAPER A, "
            "BID_PROOFCON B, BID_PROOF C WHERE A.BR_NO = B.BR_NO AND B.BP_NO = C.BP_NO "},
};

// Opens (making it when missing) the folder `name` inside the open folder `parent`. A link under
// that name is refused, not followed: nothing is made outside the target folder.
platform::UniqueFd OpenSubfolder(int parent, const std::string& name, const fs::path& shown) {
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
        throw std::runtime_error("Cannot create " + shown.string());
    platform::UniqueFd folder(
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) throw std::runtime_error("Cannot create " + shown.string());
    return folder;
}

void SaveFile(int folder, const std::string& name, const std::string& bytes) {
    platform::TNewFile file(folder, name);
    file.Write(bytes);
    file.Commit();
}

// The bytes a "JPG" proof that does not decode still has: from its JPEG start on. A GIF start
// under that type is a proof that cannot be saved as what it claims to be.
std::optional<std::string> JpegBytesOf(const std::string& stored) {
    const std::size_t start = proof::FindImageStart(stored);
    if (start == std::string::npos) return std::nullopt; // not an image at all: passed over
    if (stored.compare(start, 3, "\xFF\xD8\xFF") != 0)
        throw std::runtime_error("A JPG proof holds no JPEG");
    return stored.substr(start);
}

void SaveAll(TJobContext& job, const TSaveProofsDef& def, ui::ProgressWindow& progress,
             const fs::path& base) {
    const auto rows = job.dm.dbJob1->OpenResult(def.sql);
    progress.SetMax(rows->RowTotal());
    // The target itself is the user's choice (made with its parents when the first proof needs
    // it); below it every folder is opened from its parent.
    platform::UniqueFd target;
    for (; !rows->AtEnd(); rows->StepForward()) {
        if (!target.Valid()) {
            std::error_code ec;
            fs::create_directories(base, ec);
            target = platform::UniqueFd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!target.Valid()) throw std::runtime_error("Cannot create " + base.string());
        }
        const std::string trade = PathComponent(
            job.dm.ReviewTradeTitle(rows->TextByName("BD_DETAILCD"), rows->TextByName("BP_CD")),
            kFolderNameRemoved);
        const std::string title = PathComponent(rows->TextByName("BR_TITLE"), kFolderNameRemoved);
        const platform::UniqueFd tradeFolder = OpenSubfolder(target.Get(), trade, base / trade);
        const platform::UniqueFd folder =
            OpenSubfolder(tradeFolder.Get(), title, base / trade / title);

        const proof::ProofPicture picture = ProofOfRow(*rows);
        const bool gif = picture.format == proof::ProofFormat::Gif;
        const std::string name = rows->TextByName("BP_PROOFNAME");
        if (picture.state == proof::ProofState::Picture) {
            SaveFile(folder.Get(), PathComponent(name + picture.Extension(), ""), picture.bytes);
        } else if (!gif && picture.state == proof::ProofState::Invalid) {
            // Kept as stored rather than lost without a word.
            if (const auto bytes = JpegBytesOf(rows->TextByName("BP_IMAGE")))
                SaveFile(folder.Get(), PathComponent(name + picture.Extension(), ""), *bytes);
        } else if (gif && picture.state == proof::ProofState::Invalid &&
                   !rows->TextByName("BP_IMAGEGIF").empty()) {
            // A stored GIF text that does not decode is a failure, not a proof to pass over.
            throw std::runtime_error("Invalid GIF proof " + rows->TextByName("BP_NO"));
        }
        progress.Step();
    }
}

} // namespace

std::string PathComponent(const std::string& name, const char* removed) {
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        if (c != '/' && c != '\0' && std::strchr(removed, c) == nullptr) out.push_back(c);
    if (out.empty() || out == "." || out == "..")
        throw std::runtime_error("No file name can be made of \"" + name + "\"");
    return out;
}

const TSaveProofsDef& SaveProofsDef(std::string_view name) {
    return FindDefinition(kSaves, name, "saving of proofs");
}

void RunSaveProofs(TJobContext& job, int) {
    const TSaveProofsDef& def = SaveProofsDef(job.def ? job.def : "");
    const TJobParams& params = job.params;
    std::unique_ptr<ui::ProgressWindow> progress = job.ui.OpenProgress();
    progress->SetCaption(def.caption);
    progress->SetMessage(def.saving);
    progress->Show();
    // Either parameter missing leaves nothing to read or nowhere to write.
    if (Trimmed(params.Text("evidence")).empty() || Trimmed(params.Text("folder")).empty()) {
        progress->Close();
        job.ShowMessage(params.Said("notBoth"));
        return;
    }
    const fs::path base = params.Path("folder");
    try {
        // A path that names no database says so in its own words rather than as a failed save;
        // any other unusable file is a failed save.
        job.dm.dbJob1 = OpenEvidenceDatabase(job, "evidence", {});
        if (!job.dm.dbJob1) {
            progress->Close();
            return;
        }
        SaveAll(job, def, *progress, base);
    } catch (const std::exception& e) {
        progress->Close();
        // The message stays as the users know it; the cause is noted for whoever looks.
        Fail(job.ui, {"알림", ui::Icon::Warning}, kFailed, e, CauseShown::Noted);
        return;
    }
    progress->Close();
}

} // namespace tw::reports::evidence
