/*
 * Gives byte and record access to one workbook stream, read from a file or written to a temporary
 * one. For reading, LoadFile maps the file under a SIGBUS guard, or copies it. OpenImage then
 * picks out the workbook stream from a compound file, or takes a plain file whole, and ReadBytes
 * copies from view_ at pos_. For writing, PutBytes appends to or overwrites data_, and Spill moves
 * data_ into the temporary file past the header once it grows; BeginSplit, WriteBytes and EndSplit
 * break long records into CONTINUE records by patching lengths afterwards. Close lays out the
 * container around the spilled bytes and commits the file, and Reset returns every member but the
 * names and version to the closed state.
 */
#include "xls/XlsStream.h"

#include "platform/TempFiles.h"
#include "xls/BiffRecordIds.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::xls {

namespace {

// Reads errno at the moment of the call, so it must come straight after the failing call; LoadFile
// sets EISDIR itself before calling it.
[[noreturn]] void ThrowErrno(const std::string& fileName) {
    throw std::system_error(errno, std::generic_category(), fileName);
}

// Closes a descriptor on every path.
class FileHandle {
public:
    // -1 means no descriptor; copying is deleted so only one object ever closes a given
    // descriptor.
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    ~FileHandle() { Reset(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }
    // Closes the descriptor held, if any, before taking the new one.
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

} // namespace

namespace {

// A mapped file that another program truncates while we read it would raise SIGBUS on the next
// access. Mapped ranges are registered here; the handler puts zero pages in place of the lost
// part of a registered range and marks it changed, so the read ends with a clear error instead.
struct TGuardSlot {
    // Begin 0 marks a free slot; GuardRange claims a slot by swapping Begin from 0, and the range
    // is [Begin, End).
    std::atomic<std::uintptr_t> Begin{0};
    std::atomic<std::uintptr_t> End{0};
    std::atomic<bool> Changed{false};
};
// At most 16 mappings are guarded at once; when all are taken, LoadFile unmaps and copies the file
// instead.
constexpr int kGuardSlots = 16;
TGuardSlot g_guards[kGuardSlots];
// The SIGBUS action in place before ours, used for faults outside every guarded range.
struct sigaction g_previousBus;
// Replaced by sysconf on the first GuardRange; the page masks below need a power of two.
std::uintptr_t g_pageSize = 4096;

// Looks for the guarded range holding the fault address and maps zero pages over it from the
// faulting page to the range's end, so returning repeats the access and it reads zeros.
void OnBusError(int sig, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (TGuardSlot& slot : g_guards) {
        const std::uintptr_t begin = slot.Begin.load(), end = slot.End.load();
        // A slot being claimed still has End 0 until GuardRange stores it, so no address matches
        // it yet.
        if (begin == 0 || at < begin || at >= end) continue;
        // With 4096-byte pages, a fault at 0x10001234 gives page 0x10001000, and everything from
        // there to End becomes zeros.
        const std::uintptr_t page = at & ~(g_pageSize - 1);
        void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                             MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (zeros != MAP_FAILED) {
            slot.Changed.store(true);
            return;
        }
    }
    // Not ours: what was there before decides.
    if ((g_previousBus.sa_flags & SA_SIGINFO) && g_previousBus.sa_sigaction) {
        g_previousBus.sa_sigaction(sig, info, context);
    } else if (g_previousBus.sa_handler != SIG_DFL && g_previousBus.sa_handler != SIG_IGN) {
        g_previousBus.sa_handler(sig);
    } else {
        ::signal(SIGBUS, SIG_DFL); // the access is repeated and ends the program as usual
    }
}

// Returns the slot guarding [begin, end), or -1 when the range cannot be guarded.
int GuardRange(const void* begin, std::size_t size) {
    // Installed once through a static initializer; if sigaction fails, the result stays false and
    // every later call returns -1.
    static const bool installed = [] {
        g_pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        // SA_NODEFER keeps SIGBUS unblocked while the handler runs.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &g_previousBus) == 0;
    }();
    if (!installed) return -1;
    for (int i = 0; i < kGuardSlots; ++i) {
        std::uintptr_t expected = 0;
        const auto b = reinterpret_cast<std::uintptr_t>(begin);
        // Claims the first free slot. Changed and End are set only after Begin, and End is stored
        // last, so the slot starts matching only once its range is complete.
        if (!g_guards[i].Begin.compare_exchange_strong(expected, b)) continue;
        g_guards[i].Changed.store(false);
        g_guards[i].End.store(b + size);
        return i;
    }
    return -1;
}

// End is cleared before Begin, so the handler stops matching the range before the slot can be
// claimed again.
void ReleaseGuard(int slot) {
    g_guards[slot].End.store(0);
    g_guards[slot].Begin.store(0);
}

} // namespace

// The bytes of a file opened for reading. Large files are mapped rather than copied: copying
// costs a fresh anonymous page for every 4 KiB, mapping shares the page cache.
struct TXlsStream::FileImage {
    // Points into Map when the file is mapped and guarded, otherwise into Copy.
    std::span<const std::uint8_t> Bytes;
    void* Map = nullptr;
    std::size_t MapSize = 0;
    int Guard = -1;
    std::size_t Released = 0; // bytes from the start of Map given back by ReleaseBefore
    std::vector<std::uint8_t> Copy;

    FileImage() = default;
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;
    // The range stays guarded until it is unmapped.
    ~FileImage() {
        if (Map) ::munmap(Map, MapSize);
        if (Guard >= 0) ReleaseGuard(Guard);
    }
    // Only a guarded mapping can report a change; a copied file never does.
    bool Changed() const { return Guard >= 0 && g_guards[Guard].Changed.load(); }
};

namespace {

// Files under 256 KiB are always copied; mapping is only tried from this size up.
constexpr std::size_t kMapThreshold = 256 * 1024;

// Reads until end of file, not up to expected, so a file that grew or shrank since fstat yields
// what is actually there; expected only sizes the reserve, and EINTR is retried.
std::vector<std::uint8_t> ReadAllBytes(int fd, std::size_t expected, const std::string& fileName) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(expected);
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(fileName);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

} // namespace

// Opens, checks and loads the file; the descriptor is closed on every return and throw, and a
// mapping stays valid after the close.
std::unique_ptr<TXlsStream::FileImage> TXlsStream::LoadFile(const std::string& fileName) {
    FileHandle f(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.Get() < 0) ThrowErrno(fileName);
    struct stat st {};
    if (::fstat(f.Get(), &st) != 0) ThrowErrno(fileName);
    // A directory is reported as a system_error carrying EISDIR, like other open failures.
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        ThrowErrno(fileName);
    }
    // Devices and pipes could deliver bytes without end.
    if (!S_ISREG(st.st_mode)) throw EXlsStreamError("Not a regular file: " + fileName);
    auto image = std::make_unique<FileImage>();
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size >= kMapThreshold) {
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, f.Get(), 0);
        if (map != MAP_FAILED) {
            image->Map = map;
            image->MapSize = size;
            // A mapping is kept only if it can be guarded; otherwise it is unmapped and the file
            // is copied below.
            image->Guard = GuardRange(map, size);
            if (image->Guard >= 0) {
                ::madvise(map, size, MADV_SEQUENTIAL);
                image->Bytes = std::span<const std::uint8_t>(static_cast<std::uint8_t*>(map), size);
                return image;
            }
            ::munmap(map, size);
            image->Map = nullptr;
        }
    }
    // The descriptor's offset is still at the start, since nothing was read from it.
    image->Copy = ReadAllBytes(f.Get(), size, fileName);
    // Copy is not touched again, so the span stays valid as long as the image lives.
    image->Bytes = image->Copy;
    return image;
}

namespace {

// Writes at a fixed offset with pwrite, looping over short writes and retrying on EINTR, so the
// descriptor's own file position is never used.
void WriteAllAt(int fd, const std::uint8_t* p, std::size_t n, std::size_t offset,
                const std::string& fileName) {
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(offset));
        if (w < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(fileName);
        }
        p += w;
        offset += static_cast<std::size_t>(w);
        n -= static_cast<std::size_t>(w);
    }
}

} // namespace

// The file a write goes to: it takes the target's name in Close, and a stop before that leaves
// nothing of it.
struct TXlsStream::PendingFile {
    explicit PendingFile(const std::string& fileName) : File(fileName) {}
    platform::TNewFile File;
};

TXlsStream::TXlsStream(TXlsPreservedItems* preserved, bool preserveMacros)
    : preserved_(preserved), preserveMacros_(preserveMacros) {}

// Without Close, Discard drops the temporary file, so the target stays as it was.
TXlsStream::~TXlsStream() {
    Discard();
}

void TXlsStream::SetPreserve(TXlsPreservedItems* preserved, bool preserveMacros) {
    preserved_ = preserved;
    preserveMacros_ = preserveMacros;
}

// fileName_, streamName_ and version_ are kept, so Version still answers after Close; releasing
// image_ unmaps the file, and resetting pending_ drops an uncommitted temporary file.
void TXlsStream::Reset() {
    mode_ = Mode::Closed;
    compound_ = false;
    streamSize_ = 0;
    data_.clear();
    data_.shrink_to_fit();
    view_ = {};
    flushed_ = 0;
    image_.reset();
    pos_ = 0;
    splitMax_ = -1;
    pending_.reset();
}

[[noreturn]] void TXlsStream::ThrowChanged() const {
    throw EXlsStreamError("The file was changed while it was being read: " + fileName_);
}

bool TXlsStream::Changed() const {
    return image_ && image_->Changed();
}

// Close first finishes, and commits, any write in progress. If LoadFile throws, the stream is
// already closed.
TExcelVersion TXlsStream::OpenRead(const std::string& fileName) {
    Close();
    image_ = LoadFile(fileName);
    fileName_ = fileName;
    try {
        OpenImage();
    } catch (...) {
        // If a truncation was seen, it is reported instead of the original error, since the zeroed
        // bytes may be what caused that error.
        const bool changed = Changed();
        Reset();
        if (changed) ThrowChanged();
        throw;
    }
    // Truncation may also happen during a parse that succeeds, so it is checked again.
    if (Changed()) {
        Reset();
        ThrowChanged();
    }
    mode_ = Mode::Reading;
    return version_;
}

void TXlsStream::OpenImage() {
    const std::span<const std::uint8_t> image = image_->Bytes;
    // The list is emptied for plain files too.
    if (preserved_) preserved_->clear();

    if (!cfb::IsCompoundFile(image)) {
        // A plain BIFF2-4 file: the first record identifier tells the version.
        version_ = xvNone;
        if (image.size() >= 2) {
            // The first record identifier is read little-endian from the first two bytes.
            switch (image[0] | image[1] << 8) {
            case biff::kBOF2:
                version_ = xvExcel21;
                break;
            case biff::kBOF3:
                version_ = xvExcel30;
                break;
            case biff::kBOF4:
                version_ = xvExcel40;
                break;
            default:
                break;
            }
        }
        view_ = image;
        streamSize_ = image.size();
        return;
    }

    cfb::CompoundFileReader reader(image);
    std::optional<cfb::CompoundFileReader::Element> book, workbook;
    std::vector<cfb::CompoundFileReader::Element> others;
    bool encryptedPackage = false;
    // Only when both preserveMacros_ and preserved_ are set are the other elements collected; if a
    // name appears twice, the later entry wins.
    for (auto& e : reader.Elements()) {
        if (e.Type == cfb::EntryType::Stream && cfb::NamesEqual(e.Name, "EncryptedPackage"))
            encryptedPackage = true;
        if (e.Type == cfb::EntryType::Stream && cfb::NamesEqual(e.Name, "workbook"))
            workbook = e;
        else if (e.Type == cfb::EntryType::Stream && cfb::NamesEqual(e.Name, "book"))
            book = e;
        else if (preserveMacros_ && preserved_)
            others.push_back(e);
    }
    // A password-protected workbook of the newer format travels as an encrypted package:
    // named as the encrypted workbook it is, not as some other kind of file.
    if (!book && !workbook && encryptedPackage) throw EXlsStreamError("File is password protected");
    if (!book && !workbook) throw EXlsStreamError("File is not a Excel Workbook");
    // A Workbook stream is preferred over Book when the file has both.
    const auto& stream = workbook ? *workbook : *book;
    version_ = workbook ? xvExcel97 : xvExcel50;
    streamSize_ = stream.Size;
    streamName_ = stream.Name;

    // Built aside and moved in only at the end, so a failure while copying leaves the caller's
    // list empty rather than half filled.
    TXlsPreservedItems kept;
    for (auto& e : others) {
        if (e.Type == cfb::EntryType::Storage) {
            kept.push_back(reader.CopyStorage(e.Id));
        } else {
            cfb::Entry item;
            item.Name = e.Name;
            item.Data = reader.ReadStream(e.Id);
            kept.push_back(std::move(item));
        }
    }
    // A stream whose sectors follow each other is read in place, without a copy.
    if (const auto offset = reader.ContiguousOffset(stream.Id)) {
        view_ = image.subspan(*offset, stream.Size);
    } else {
        data_ = reader.ReadStream(stream.Id);
        view_ = data_;
        // Everything needed is copied: the file's pages need not stay in memory beside it.
        if (image_->Map) {
            ::madvise(image_->Map, image_->MapSize, MADV_DONTNEED);
            image_->Released = image_->MapSize;
        }
    }
    if (preserved_) *preserved_ = std::move(kept);
    compound_ = true;
}

// For example, with view_ at map+1000, 4096-byte pages and position 10000: upTo is 11000 and end
// is 8192, so the first two pages go. A later call with a smaller position does nothing, since end
// would not pass Released.
void TXlsStream::ReleaseBefore(std::size_t position) {
    if (mode_ != Mode::Reading || !image_ || !image_->Map) return;
    const auto* const map = static_cast<const std::uint8_t*>(image_->Map);
    // The stream must lie inside the mapping; a copied stream has no pages to give back here.
    if (view_.data() < map || view_.data() >= map + image_->MapSize) return;
    const std::size_t upTo =
        static_cast<std::size_t>(view_.data() - map) + std::min(position, view_.size());
    const std::size_t end = upTo & ~static_cast<std::size_t>(g_pageSize - 1);
    if (end <= image_->Released) return;
    ::madvise(static_cast<std::uint8_t*>(image_->Map) + image_->Released, end - image_->Released,
              MADV_DONTNEED);
    image_->Released = end;
}

void TXlsStream::OpenWrite(const std::string& fileName, TExcelVersion version) {
    Close();
    // Made now so that a folder that cannot take the file fails before any record is made.
    auto pending = std::make_unique<PendingFile>(fileName);
    pending_ = std::move(pending);
    fileName_ = fileName;
    version_ = version;
    // Every version from xvExcel50 up is written as a compound file.
    compound_ = version >= xvExcel50;
    streamName_ = version == xvExcel50 ? "Book" : "Workbook";
    data_.clear();
    flushed_ = 0;
    pos_ = 0;
    splitMax_ = -1;
    mode_ = Mode::Writing;
}

void TXlsStream::Close() {
    if (mode_ != Mode::Writing) {
        Reset();
        return;
    }
    try {
        const int fd = pending_->File.Fd();
        if (compound_) {
            cfb::Entry root;
            root.Type = cfb::EntryType::Storage;
            if (preserved_) {
                for (const auto& item : *preserved_) {
                    // A preserved item with the workbook stream's name is skipped, so the new
                    // stream is the only one of that name.
                    if (cfb::NamesEqual(item.Name, streamName_)) continue;
                    root.Children.push_back(item);
                }
            }
            cfb::Entry stream;
            stream.Name = streamName_;
            // Bytes already spilled lie at kHeaderSize. Spill moves the rest there too, so the
            // layout is given only the stream's size and leaves it in place.
            const bool leading = flushed_ > 0;
            if (leading) {
                Spill();
                stream.Leading = true;
                stream.LeadingSize = flushed_;
            } else {
                // A stream that never spilled is handed to the layout in memory.
                stream.Data = std::move(data_);
            }
            root.Children.push_back(std::move(stream));
            const cfb::CompoundFileLayout file = cfb::LayOutCompoundFile(root);
            static const std::uint8_t zeros[512] = {};
            std::size_t at = 0;
            const auto put = [&](const std::uint8_t* p, std::size_t n) {
                WriteAllAt(fd, p, n, at, fileName_);
                at += n;
            };
            // For example, if LeadingSectors is 2 and flushed_ is 1000, then 24 zero bytes follow
            // the stream at kHeaderSize+1000, and the rest of Head comes after them.
            if (leading) {
                // The stream is in place after the header: pad its last sector, then the rest.
                at = cfb::kHeaderSize + flushed_;
                put(zeros, file.LeadingSectors * 512 - flushed_);
                put(file.Head.data() + cfb::kHeaderSize, file.Head.size() - cfb::kHeaderSize);
            } else {
                put(file.Head.data(), file.Head.size());
            }
            // Each stream piece is padded with zeros from Size up to Padded.
            for (const auto& piece : file.Streams) {
                put(piece.Data, piece.Size);
                put(zeros, piece.Padded - piece.Size);
            }
            // The header goes to offset 0 last, once everything it describes has been written.
            if (leading) {
                at = 0;
                put(file.Head.data(), cfb::kHeaderSize);
            }
        } else {
            // A plain file is the stream itself, starting at offset 0.
            Spill();
        }
        // On disk before the rename, and the rename on disk after it: a power loss leaves the
        // old file or the new one, never an empty one.
        pending_->File.Commit();
        pending_.reset();
    } catch (...) {
        // Any failure drops the temporary file and rethrows, leaving the target untouched.
        Discard();
        throw;
    }
    Reset();
}

void TXlsStream::Discard() {
    pending_.reset();
    Reset();
}

// While writing, only a stream that has not spilled can be read back. A position at or past the
// end, which Seek allows, returns 0.
std::size_t TXlsStream::ReadBytes(void* buffer, std::size_t count) {
    const std::span<const std::uint8_t> from = Contents();
    if (pos_ >= from.size() || count == 0) return 0;
    const std::size_t n = std::min(count, from.size() - pos_);
    std::memcpy(buffer, from.data() + pos_, n);
    pos_ += n;
    return n;
}

std::size_t TXlsStream::ReadHeader(std::uint8_t* header) {
    return ReadBytes(header, 4);
}

void TXlsStream::PutBytes(const std::uint8_t* bytes, std::size_t count) {
    if (mode_ != Mode::Writing)
        throw EXlsStreamError("The workbook stream is not open for writing");
    if (count == 0) return;
    // The part of the write that falls over bytes already spilled is rewritten in the file.
    if (pos_ < flushed_) {
        const std::size_t n = std::min(count, flushed_ - pos_);
        WriteAt(pos_, bytes, n);
        pos_ += n;
        bytes += n;
        count -= n;
        if (count == 0) return;
    }
    const std::size_t at = pos_ - flushed_;
    // For example, a 100 KiB append at the end first spills what data_ holds and is then written
    // straight after it, without passing through data_.
    if (at == data_.size() && count >= kDirectSize) {
        // Large appends go straight to the file after what is held.
        Spill();
        WriteAllAt(pending_->File.Fd(), bytes, count, StreamBase() + flushed_, fileName_);
        flushed_ += count;
        pos_ += count;
        return;
    }
    if (at == data_.size()) {
        data_.insert(data_.end(), bytes, bytes + count);
    } else {
        // After a Seek past the end, resize fills the gap with zero bytes.
        if (at + count > data_.size()) data_.resize(at + count);
        std::memcpy(data_.data() + at, bytes, count);
    }
    pos_ += count;
    // A large stream goes on to the file as it grows instead of being held whole.
    if (data_.size() >= kSpillSize) Spill();
}

// Writes over bytes already written, in the file or in memory.
void TXlsStream::WriteAt(std::size_t pos, const std::uint8_t* bytes, std::size_t count) {
    // The range must lie inside StreamSize: PutBytes only sends the part below flushed_, and
    // PatchLength checks its bounds first.
    if (pos < flushed_) {
        const std::size_t n = std::min(count, flushed_ - pos);
        WriteAllAt(pending_->File.Fd(), bytes, n, StreamBase() + pos, fileName_);
        pos += n;
        bytes += n;
        count -= n;
    }
    if (count > 0) std::memcpy(data_.data() + (pos - flushed_), bytes, count);
}

// Appends data_ at StreamBase()+flushed_; clear keeps data_'s capacity for the bytes that follow.
void TXlsStream::Spill() {
    if (data_.empty()) return;
    WriteAllAt(pending_->File.Fd(), data_.data(), data_.size(), StreamBase() + flushed_, fileName_);
    flushed_ += data_.size();
    data_.clear();
}

void TXlsStream::PatchLength(std::size_t headerPos, std::uint16_t length) {
    // A header not yet written in full is left alone; the length is stored little-endian in bytes
    // 2 and 3.
    if (headerPos + 4 > StreamSize()) return;
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(length),
                                   static_cast<std::uint8_t>(length >> 8)};
    WriteAt(headerPos + 2, bytes, 2);
}

// For example, with a limit of 100 and 250 bytes written: the first 100 fill the record, its
// length is patched to 100, and a CONTINUE takes the next 100. Another CONTINUE takes the last 50,
// which EndSplit patches. A full record is patched only when more bytes follow.
std::size_t TXlsStream::WriteBytes(const void* buffer, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    if (splitMax_ < 0) {
        PutBytes(p, count);
        return count;
    }
    std::size_t left = count;
    while (left > 0) {
        if (splitWritten_ >= splitMax_) {
            // The record is full: close it and go on in a CONTINUE record.
            PatchLength(splitHeaderPos_, static_cast<std::uint16_t>(splitMax_));
            splitHeaderPos_ = pos_;
            // Written with length 0; the length is patched when this record is full or when
            // EndSplit runs.
            const std::uint8_t header[4] = {biff::kContinue & 0xFF, biff::kContinue >> 8, 0, 0};
            PutBytes(header, 4);
            splitWritten_ = 0;
        }
        const std::size_t n =
            std::min<std::size_t>(left, static_cast<std::size_t>(splitMax_ - splitWritten_));
        PutBytes(p, n);
        p += n;
        left -= n;
        splitWritten_ += static_cast<std::int64_t>(n);
    }
    return count;
}

void TXlsStream::WriteHeader(std::uint16_t recordId, std::uint16_t length) {
    const std::uint8_t header[4] = {
        static_cast<std::uint8_t>(recordId), static_cast<std::uint8_t>(recordId >> 8),
        static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)};
    PutBytes(header, 4);
}

void TXlsStream::WriteRecord(std::uint16_t recordId, const void* data, std::size_t length) {
    // Data longer than 0xFFFF needs split writing. The header then carries at most 0xFFFF, and
    // patching corrects it.
    if (length > 0xFFFF && splitMax_ < 0)
        throw EXlsStreamError("Record data too long for one record");
    WriteHeader(recordId, static_cast<std::uint16_t>(std::min<std::size_t>(length, 0xFFFF)));
    WriteBytes(data, length);
}

void TXlsStream::WriteWordRecord(std::uint16_t recordId, std::uint16_t value) {
    const std::uint8_t data[2] = {static_cast<std::uint8_t>(value),
                                  static_cast<std::uint8_t>(value >> 8)};
    WriteRecord(recordId, data, 2);
}

std::int64_t TXlsStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == TSeekOrigin::Current) base = static_cast<std::int64_t>(pos_);
    if (origin == TSeekOrigin::End)
        base = static_cast<std::int64_t>(mode_ == Mode::Writing ? StreamSize() : view_.size());
    // Checked before adding, so base+offset can neither go below zero nor overflow.
    if ((offset < 0 && base + offset < 0) ||
        (offset > 0 && offset > std::numeric_limits<std::int64_t>::max() - base))
        throw EXlsStreamError("Seek outside the workbook stream");
    const std::int64_t target = base + offset;
    // While writing, positions are kept within 0x7FFFFFFF. A read position may go past the end,
    // where ReadBytes returns 0.
    if (mode_ == Mode::Writing && static_cast<std::uint64_t>(target) > std::uint64_t{0x7FFFFFFF})
        throw EXlsStreamError("Seek outside the workbook stream");
    pos_ = static_cast<std::size_t>(target);
    return target;
}

std::int64_t TXlsStream::Position() const {
    return static_cast<std::int64_t>(pos_);
}

void TXlsStream::BeginSplit(int maxDataSize) {
    if (maxDataSize <= 0) throw EXlsStreamError("Invalid maximum record size");
    // BeginSplit must come before WriteHeader, so the current position is the header that later
    // patches rewrite.
    splitHeaderPos_ = pos_;
    splitWritten_ = 0;
    splitMax_ = maxDataSize;
}

void TXlsStream::EndSplit() {
    // Without BeginSplit, this does nothing.
    if (splitMax_ < 0) return;
    PatchLength(splitHeaderPos_, static_cast<std::uint16_t>(splitWritten_));
    splitMax_ = -1;
}

// Preserved storages are laid out with everything else when Close builds the file.
void TXlsStream::WritePreservedStorages() {}

} // namespace tw::xls
