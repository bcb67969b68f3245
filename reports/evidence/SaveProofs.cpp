#include "reports/evidence/SaveProofs.h"

#include "base/Text.h"
#include "bid/u_dm_main.h"
#include "platform/Paths.h"
#include "platform/UniqueFd.h"
#include "reports/evidence/EvidenceDb.h"
#include "reports/proof/ProofImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::reports::evidence {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCaption = "증빙자료 저장";
constexpr const char* kSaving = "증빙자료 저장중입니다.";
constexpr const char* kFailed = " 파일저장중 오류가 발생하였습니다.";

constexpr const char* kProofQuery =
    " SELECT A.BP_CD, A.BR_NO, A.BR_TITLE, A.BD_DetailCd, C.BP_No, C.BP_ProofName, "
    "C.BP_ImageType, C.BP_Memo, C.BP_Image, C.BP_ImageGIF FROM BID_REASONPAPER A, BID_PROOFCON "
    "B, BID_PROOF C WHERE A.BR_NO = B.BR_NO AND B.BP_NO = C.BP_NO ";

// A temporary file beside the target that is removed unless it was renamed onto the target.
class TempBeside {
public:
    explicit TempBeside(const fs::path& target) : path_(target.parent_path() / ".tabwell-XXXXXX") {
        std::string pattern = path_.string();
        fd_ = platform::UniqueFd(::mkstemp(pattern.data()));
        if (!fd_.Valid()) throw std::runtime_error("Cannot create " + target.string());
        path_ = pattern;
    }
    ~TempBeside() {
        if (!renamed_) ::unlink(path_.c_str());
    }
    TempBeside(const TempBeside&) = delete;
    TempBeside& operator=(const TempBeside&) = delete;

    void Write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_.Get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw std::runtime_error("Cannot write " + path_.string());
            done += std::size_t(n);
        }
    }
    void RenameTo(const fs::path& target) {
        // The file gets the mode a plainly created file would have.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd_.Get(), 0666 & ~mask) != 0 || ::fsync(fd_.Get()) != 0)
            throw std::runtime_error("Cannot write " + path_.string());
        fd_.Reset();
        if (::rename(path_.c_str(), target.c_str()) != 0)
            throw std::runtime_error("Cannot create " + target.string());
        renamed_ = true;
    }

private:
    fs::path path_;
    platform::UniqueFd fd_;
    bool renamed_ = false;
};

void SaveFile(const fs::path& target, const std::string& bytes) {
    TempBeside temp(target);
    temp.Write(bytes);
    temp.RenameTo(target);
}

// Whether `path` lies within `base` once links are followed (both exist).
bool Inside(const fs::path& path, const fs::path& base) {
    const fs::path p = fs::canonical(path), b = fs::canonical(base);
    auto pi = p.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++pi)
        if (pi == p.end() || *pi != *bi) return false;
    return true;
}

void SaveAll(TJobContext& job, ui::ProgressWindow& progress, const fs::path& base) {
    const auto rows = job.dm.dbJob1->OpenResult(kProofQuery);
    progress.SetMax(rows->RowTotal());
    for (; !rows->AtEnd(); rows->StepForward()) {
        const std::string trade =
            job.dm.ReviewTradeTitle(rows->TextByName("BD_DETAILCD"), rows->TextByName("BP_CD"));
        const fs::path folder = base / PathComponent(trade, kFolderNameRemoved) /
                                PathComponent(rows->TextByName("BR_TITLE"), kFolderNameRemoved);
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder) || !Inside(folder, base))
            throw std::runtime_error("Cannot create " + folder.string());

        const proof::ProofPicture picture = ProofOfRow(*rows);
        const bool gif = picture.format == proof::ProofFormat::Gif;
        auto save = [&](const std::string& bytes) {
            SaveFile(folder /
                         PathComponent(rows->TextByName("BP_PROOFNAME") + picture.Extension(), ""),
                     bytes);
        };
        if (picture.state == proof::ProofState::Picture) {
            save(picture.bytes);
        } else if (!gif && picture.state == proof::ProofState::Invalid) {
            // A JPEG that no page can show is still saved as it is stored.
            if (const auto jpeg = proof::StoredJpeg(rows->TextByName("BP_IMAGE"))) save(*jpeg);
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

void RunSaveProofs(TJobContext& job, int) {
    std::unique_ptr<ui::ProgressWindow> progress = job.ui.OpenProgress();
    progress->SetCaption(kCaption);
    progress->SetMessage(kSaving);
    progress->Show();
    // Either parameter missing leaves nothing to read or nowhere to write.
    if (Trimmed(job.sParam2).empty() || Trimmed(job.sParam3).empty()) {
        progress->Close();
        job.ShowMessage("파라미터(sParam2=" + job.sParam2 + ", sParam3=" + job.sParam3 +
                        ")를 확인하세요!!!");
        return;
    }
    const fs::path base = platform::FromStartFolder(job.sParam3);
    try {
        // A path that names no database says so in its own words rather than as a failed save;
        // any other unusable file is a failed save.
        job.dm.dbJob1 = OpenEvidenceDatabase(job, job.sParam2, {});
        if (!job.dm.dbJob1) {
            progress->Close();
            return;
        }
        SaveAll(job, *progress, base);
    } catch (const std::exception& e) {
        progress->Close();
        std::fprintf(stderr, "Tabwell: %s\n", e.what());
        job.ui.Message("알림", kFailed, ui::Icon::Warning, ui::Buttons::Ok);
        return;
    }
    progress->Close();
}

} // namespace tw::reports::evidence
