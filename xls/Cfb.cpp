/*
 * Reads and writes compound files: a header, an allocation table that chains fixed-size sectors, a
 * directory of 128-byte entries whose sibling links form one tree per storage, and a mini stream
 * that packs small streams into 64-byte mini sectors. The reader's constructors run Load, which
 * parses the header, allocation table, directory, mini table and mini stream chain once. Elements,
 * Find, ReadStream and CopyStorage then only walk that parsed state and the viewed image. Writing
 * first flattens an Entry tree into directory order with LayOutCompoundFile, then
 * BuildCompoundFile joins the returned head with the large streams. Names compare
 * case-insensitively and shorter names come first, both when reading and when writing.
 */
#include "xls/Cfb.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstring>

namespace tw::xls::cfb {

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Sector numbers above this are markers; the reader caps its sector count here and the writer
// refuses files that reach it.
constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kDirEntrySize = 128;
constexpr std::size_t kHeaderDifatCount = 109;
constexpr std::uint32_t kMiniSectorSize = 64;
// Streams smaller than this many bytes go to the mini stream when writing; the reader uses the
// cutoff from the header instead.
constexpr std::uint32_t kMiniCutoff = 4096;
// Deeper nesting than any real file has; keeps recursion bounded on hostile input.
constexpr int kMaxStorageDepth = 64;

// Little-endian field readers and writers; every multi-byte field in this file goes through them.
std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

[[noreturn]] void Damaged(const std::string& what) {
    throw ECfbError("Compound file is damaged: " + what);
}

// Simple upper-casing of the scripts whose letters have case; Hangul and CJK have none.
char16_t Upper(char16_t c) {
    // Worked cases: 'a' becomes 'A'; in 0x100–0x137 odd code points drop by one (0x101 to 0x100);
    // in 0x139–0x148 even ones do (0x13A to 0x139); 0xFF maps to 0x178, and 0x450–0x45F drop by 80
    // to 0x400–0x40F.
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    if (c == 0xFF) return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? static_cast<char16_t>(c - 1) : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : static_cast<char16_t>(c - 1);
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9) return static_cast<char16_t>(c - 32);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
    return c;
}

int CompareUtf16(std::u16string_view a, std::u16string_view b) {
    // Length decides first, so "Z" sorts before "AA"; only names of equal length are compared
    // letter by letter, after both are upper-cased.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = Upper(a[i]), y = Upper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

int CompareNames(std::string_view a, std::string_view b) {
    // Both names arrive as UTF-8 and are converted to UTF-16, so this ordering matches the one
    // used to build and search directory trees.
    return CompareUtf16(codepage::Utf8ToUtf16(a), codepage::Utf8ToUtf16(b));
}

bool NamesEqual(std::string_view a, std::string_view b) {
    return CompareNames(a, b) == 0;
}

// Only the signature is checked; a true result does not mean the rest of the file parses.
bool IsCompoundFile(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof kSignature &&
           std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

// ---------------------------------------------------------------------------------------------
// Reading

CompoundFileReader::CompoundFileReader(std::vector<std::uint8_t> image)
    : owned_(std::move(image)), image_(owned_) {
    // Load may throw ECfbError, so a reader exists only for an image whose header, allocation
    // table and directory tree passed its checks.
    Load();
}

// Unlike the vector overload, this one fills no owned copy; image_ refers to the caller's bytes,
// which must stay alive while the reader is used.
CompoundFileReader::CompoundFileReader(std::span<const std::uint8_t> image) : image_(image) {
    Load();
}

void CompoundFileReader::Load() {
    if (!IsCompoundFile(image_)) throw ECfbError("Not a compound file");
    if (image_.size() < kHeaderSize) Damaged("the header is truncated");
    const std::uint8_t* h = image_.data();
    // Only shifts 9 and 12 are accepted, giving 512- or 4096-byte sectors; the mini sector shift
    // must be 6 to match the fixed 64-byte kMiniSectorSize.
    sectorShift_ = Get16(h + 30);
    if (sectorShift_ != 9 && sectorShift_ != 12) Damaged("unsupported sector size");
    if (Get16(h + 32) != 6) Damaged("unsupported mini sector size");
    miniCutoff_ = Get32(h + 56);
    const std::size_t ss = SectorSize();
    // Sector 0 starts right after the first sector-sized block, which holds the header, and a
    // partial last sector still counts. Example with 512-byte sectors and a 1600-byte image: (1600
    // - 512 + 511) / 512 = 3 sectors.
    sectorCount_ = image_.size() > ss ? static_cast<std::uint32_t>(std::min<std::size_t>(
                                            (image_.size() - ss + ss - 1) / ss, kMaxRegSect))
                                      : 0;

    // Allocation table: its sector numbers come from the header, then from the DIFAT chain.
    const std::uint32_t fatCount = Get32(h + 44);
    // Each table sector needs a file sector of its own, so more table sectors than file sectors
    // cannot be genuine; this also bounds the reservation below.
    if (fatCount > sectorCount_) Damaged("the allocation table is larger than the file");
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(fatCount);
    // The header lists up to 109 table sector numbers; any further ones come from DIFAT sectors.
    for (std::size_t i = 0; i < kHeaderDifatCount && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(Get32(h + 76 + 4 * i));
    const std::size_t perSector = ss / 4;
    std::vector<bool> seenDifat(sectorCount_);
    // The DIFAT chain is followed only while sector numbers are still missing, so a file whose
    // header list is enough never reads its DIFAT start field.
    for (std::uint32_t dif = Get32(h + 68); fatSectors.size() < fatCount;) {
        if (dif >= sectorCount_) Damaged("the allocation table list is broken");
        if (seenDifat[dif]) Damaged("the allocation table list loops");
        seenDifat[dif] = true;
        std::vector<std::uint8_t> buf(ss);
        ReadSectorBytes(dif, 0, buf.data(), ss);
        // The last four bytes of each DIFAT sector link to the next one, so only perSector - 1
        // entries are table sector numbers; with 512-byte sectors that is 127.
        for (std::size_t i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(Get32(buf.data() + 4 * i));
        dif = Get32(buf.data() + ss - 4);
    }
    // Each table sector holds perSector four-byte entries; fat_[s] is the sector that follows s in
    // its chain.
    fat_.resize(static_cast<std::size_t>(fatCount) * perSector);
    std::vector<std::uint8_t> buf(ss);
    for (std::size_t i = 0; i < fatSectors.size(); ++i) {
        if (fatSectors[i] >= sectorCount_)
            Damaged("an allocation table sector is outside the file");
        ReadSectorBytes(fatSectors[i], 0, buf.data(), ss);
        for (std::size_t k = 0; k < perSector; ++k)
            fat_[i * perSector + k] = Get32(buf.data() + 4 * k);
    }

    // This needs fat_ complete, because the directory is itself a chain in it.
    LoadDirectory(Get32(h + 48));

    // Mini allocation table, as far as its chain goes (its sector count is not relied on); a
    // broken one only matters once a small stream is read.
    const std::uint32_t miniFatStart = Get32(h + 60);
    // Errors here are swallowed and miniFat_ stays empty, so a later read of a small stream fails
    // inside Chain, since every index is then outside the table.
    if (miniFatStart != kEndOfChain) {
        try {
            const auto chain =
                Chain(fat_, miniFatStart, sectorCount_, sectorCount_, "mini allocation table");
            miniFat_.resize(chain.size() * perSector);
            for (std::size_t i = 0; i < chain.size(); ++i) {
                ReadSectorBytes(chain[i], 0, buf.data(), ss);
                for (std::size_t k = 0; k < perSector; ++k)
                    miniFat_[i * perSector + k] = Get32(buf.data() + 4 * k);
            }
        } catch (const ECfbError&) {
            miniFat_.clear();
        }
    }

    // The mini stream, as far as its chain goes; streams in it are checked when read.
    const DirEntry& root = dir_[RootId];
    if (root.Size > 0 && root.Start != kEndOfChain) {
        // The root entry holds the mini stream; only as many sectors as its size needs are
        // followed, capped at the file's sector count.
        const std::uint64_t need = (root.Size + ss - 1) / ss;
        try {
            miniStreamSectors_ =
                Chain(fat_, root.Start, sectorCount_,
                      static_cast<std::size_t>(std::min<std::uint64_t>(need, sectorCount_)),
                      "mini stream");
        } catch (const ECfbError&) {
            miniStreamSectors_.clear(); // a file without small streams is still readable
        }
    }
}

// Follows table links from start and collects at most maxLength sector numbers. It stops early at
// kEndOfChain, so callers compare the length with what they need. A number at or past limit or
// past the table, or one already seen, throws; links beyond maxLength are not inspected.
std::vector<std::uint32_t> CompoundFileReader::Chain(const std::vector<std::uint32_t>& table,
                                                     std::uint32_t start, std::uint32_t limit,
                                                     std::size_t maxLength,
                                                     const char* what) const {
    std::vector<std::uint32_t> chain;
    chain.reserve(std::min<std::size_t>(maxLength, limit));
    std::vector<bool> seen(limit);
    for (std::uint32_t s = start; s != kEndOfChain && chain.size() < maxLength; s = table[s]) {
        if (s >= limit || s >= table.size())
            Damaged(std::string("the chain of the ") + what + " is broken");
        if (seen[s]) Damaged(std::string("the chain of the ") + what + " loops");
        seen[s] = true;
        chain.push_back(s);
    }
    return chain;
}

void CompoundFileReader::ReadSectorBytes(std::uint32_t sector, std::size_t offset,
                                         std::uint8_t* out, std::size_t count) const {
    // The last sector of a file may be cut short; what is missing reads as zero.
    const std::size_t at = (static_cast<std::size_t>(sector) + 1) * SectorSize() + offset;
    // Sector n begins at (n + 1) * SectorSize() because the header takes the first sector-sized
    // block; with 512-byte sectors, sector 3 starts at byte 2048. A read that starts past the end
    // gets have = 0 and is filled with zeros.
    const std::size_t have = at < image_.size() ? std::min(count, image_.size() - at) : 0;
    if (have > 0) std::memcpy(out, image_.data() + at, have);
    if (have < count) std::memset(out + have, 0, count - have);
}

void CompoundFileReader::LoadDirectory(std::uint32_t firstSector) {
    // Both limits are sectorCount_: the directory may use any sector, but none twice.
    const auto chain = Chain(fat_, firstSector, sectorCount_, sectorCount_, "directory");
    const std::size_t ss = SectorSize();
    // Entries never straddle sectors, with 4 per 512-byte sector and 32 per 4096-byte one; entry i
    // sits in chain sector i / perSector at offset (i % perSector) * 128.
    const std::size_t perSector = ss / kDirEntrySize;
    dir_.resize(chain.size() * perSector);
    std::uint8_t e[kDirEntrySize];
    for (std::size_t i = 0; i < dir_.size(); ++i) {
        ReadSectorBytes(chain[i / perSector], (i % perSector) * kDirEntrySize, e, kDirEntrySize);
        DirEntry& d = dir_[i];
        d.Type = e[66];
        // Only types 1, 2 and 5 are kept. Any other type byte becomes 0, which the tree walk
        // treats as an empty link and the listings skip.
        if (d.Type != 1 && d.Type != 2 && d.Type != 5) {
            d.Type = 0;
            continue;
        }
        // The length field counts bytes including the terminator. It is halved and capped at 32
        // units, and the name also ends at the first zero unit, so a bad length cannot run past
        // the 64-byte name field.
        std::size_t units = std::min<std::size_t>(Get16(e + 64) / 2, 32);
        std::size_t n = 0;
        while (n < units && Get16(e + 2 * n) != 0) ++n;
        d.Name = codepage::Utf16LeToUtf8(std::string_view(reinterpret_cast<const char*>(e), 2 * n));
        d.Left = Get32(e + 68);
        d.Right = Get32(e + 72);
        d.Child = Get32(e + 76);
        std::memcpy(d.Clsid.data(), e + 80, 16);
        d.StateBits = Get32(e + 96);
        d.Start = Get32(e + 116);
        // Old writers left garbage in the upper half of the size in 512-byte-sector files.
        d.Size = sectorShift_ == 9
                     ? Get32(e + 120)
                     : (static_cast<std::uint64_t>(Get32(e + 124)) << 32 | Get32(e + 120));
    }
    // Entry RootId must have the root type; an empty directory, or one that starts with another
    // type, is rejected before CheckTree relies on it.
    if (dir_.empty() || dir_[RootId].Type != 5) Damaged("the root storage is missing");
    CheckTree();
}

// In-order walk of one storage's element tree, without recursion. With `seen`, refuses an
// element met before (in this tree or any other); without, the tree must have been checked.
std::vector<std::uint32_t> CompoundFileReader::TreeIds(std::uint32_t storageId,
                                                       std::vector<bool>* seen) const {
    // stack holds nodes whose left subtree is still being visited. Popping a node emits it and
    // then descends into its right subtree, giving name order for a well-formed tree: a top B with
    // left A and right C is emitted as A, B, C.
    std::vector<std::uint32_t> ids, stack;
    auto descend = [&](std::uint32_t n) {
        while (n != kNoStream) {
            if (n >= dir_.size()) Damaged("the directory points outside itself");
            if (dir_[n].Type == 0) return; // unused entry: treat as an empty link
            if (seen) {
                // The seen marks are shared across all storages, so any child reached a second
                // time, from any tree, throws; so does the root reached as a child.
                if (n == RootId || (*seen)[n]) Damaged("the directory tree loops");
                (*seen)[n] = true;
            }
            stack.push_back(n);
            n = dir_[n].Left;
        }
    };
    descend(dir_[storageId].Child);
    while (!stack.empty()) {
        const std::uint32_t n = stack.back();
        stack.pop_back();
        ids.push_back(n);
        descend(dir_[n].Right);
    }
    return ids;
}

// Every element must be reachable from the root along one path only; afterwards walks need
// no guard against loops or shared subtrees.
void CompoundFileReader::CheckTree() {
    // reachable_ ends up marking every element placed in some storage's tree; ChildIds later
    // refuses ids outside it.
    reachable_.assign(dir_.size(), false);
    reachable_[RootId] = true;
    std::vector<std::uint32_t> storages{RootId};
    // Storages are handled from a work list instead of by recursion, so deep nesting cannot
    // exhaust the stack; each storage is pushed at most once, because its id can be marked only
    // once.
    while (!storages.empty()) {
        const std::uint32_t s = storages.back();
        storages.pop_back();
        for (std::uint32_t id : TreeIds(s, &reachable_))
            if (dir_[id].Type == 1) storages.push_back(id);
    }
}

std::vector<std::uint32_t> CompoundFileReader::ChildIds(std::uint32_t storageId) const {
    // Ids refused here would be walked without the loop guard, which is only sound for trees
    // CheckTree has already walked.
    if (storageId >= dir_.size() || !reachable_[storageId] ||
        (dir_[storageId].Type != 1 && storageId != RootId))
        throw ECfbError("Not a storage");
    return TreeIds(storageId, nullptr);
}

std::vector<CompoundFileReader::Element>
CompoundFileReader::Elements(std::uint32_t storageId) const {
    std::vector<Element> out;
    for (std::uint32_t id : ChildIds(storageId)) {
        const DirEntry& d = dir_[id];
        // Entries of other types, such as a stray root-typed entry inside a tree, are left out;
        // storages report size 0.
        if (d.Type != 1 && d.Type != 2) continue;
        out.push_back({d.Name, d.Type == 1 ? EntryType::Storage : EntryType::Stream,
                       d.Type == 2 ? d.Size : 0, id});
    }
    return out;
}

std::optional<CompoundFileReader::Element> CompoundFileReader::Find(std::string_view name,
                                                                    std::uint32_t storageId) const {
    // Linear scan of the storage's children that returns the first match; names match
    // case-insensitively, so "workbook" finds "Workbook".
    for (auto& e : Elements(storageId))
        if (NamesEqual(e.Name, name)) return e;
    return std::nullopt;
}

std::vector<std::uint8_t> CompoundFileReader::ReadStream(std::uint32_t streamId) const {
    if (streamId >= dir_.size() || dir_[streamId].Type != 2) throw ECfbError("Not a stream");
    const DirEntry& d = dir_[streamId];
    std::vector<std::uint8_t> out;
    // An empty stream returns at once, without its start sector being checked.
    if (d.Size == 0) return out;
    const std::string what = "stream \"" + d.Name + "\"";
    // Small streams live in the mini stream. Mini sector m is in mini stream sector m / perSector
    // at offset (m % perSector) * 64; with 512-byte sectors perSector is 8, so mini sector 19 is
    // read from miniStreamSectors_[2] at byte 192.
    if (d.Size < miniCutoff_) {
        const std::size_t perSector = SectorSize() / kMiniSectorSize;
        const std::size_t available = miniStreamSectors_.size() * perSector;
        const std::size_t need =
            static_cast<std::size_t>((d.Size + kMiniSectorSize - 1) / kMiniSectorSize);
        // The limit is the number of mini sectors the loaded mini stream really covers, so a chain
        // cannot point past it.
        const auto chain =
            Chain(miniFat_, d.Start,
                  static_cast<std::uint32_t>(std::min<std::size_t>(available, kMaxRegSect)), need,
                  what.c_str());
        if (chain.size() < need) Damaged("the " + what + " is truncated");
        out.resize(static_cast<std::size_t>(d.Size));
        for (std::size_t i = 0; i < need; ++i) {
            // The last mini sector is copied only up to the stream's size.
            const std::size_t n =
                std::min<std::size_t>(kMiniSectorSize, out.size() - i * kMiniSectorSize);
            ReadSectorBytes(miniStreamSectors_[chain[i] / perSector],
                            (chain[i] % perSector) * kMiniSectorSize,
                            out.data() + i * kMiniSectorSize, n);
        }
        return out;
    }
    const std::size_t ss = SectorSize();
    const std::uint64_t need = (d.Size + ss - 1) / ss;
    // Sizes that need more sectors than the file has are rejected before out is allocated.
    if (need > sectorCount_) Damaged("the " + what + " is larger than the file");
    const auto chain =
        Chain(fat_, d.Start, sectorCount_, static_cast<std::size_t>(need), what.c_str());
    if (chain.size() < need) Damaged("the " + what + " is truncated");
    out.resize(static_cast<std::size_t>(d.Size));
    // Sectors that follow each other in the file are copied in one piece.
    for (std::size_t i = 0; i < chain.size();) {
        // The chain 5, 6, 7, 10 gives runs [5..7] and [10]; each run is one ReadSectorBytes call,
        // and the final one is clipped to the stream's size.
        std::size_t run = 1;
        while (i + run < chain.size() && chain[i + run] == chain[i] + run) ++run;
        const std::size_t at = i * ss;
        ReadSectorBytes(chain[i], 0, out.data() + at, std::min(run * ss, out.size() - at));
        i += run;
    }
    return out;
}

// Returns where a large stream's bytes lie in one piece inside the image, so a caller can use them
// in place. It gives std::nullopt for empty or small streams, for chains with gaps and for streams
// whose end lies past the image, and throws for broken chains.
std::optional<std::size_t> CompoundFileReader::ContiguousOffset(std::uint32_t streamId) const {
    if (streamId >= dir_.size() || dir_[streamId].Type != 2) throw ECfbError("Not a stream");
    const DirEntry& d = dir_[streamId];
    const std::size_t ss = SectorSize();
    if (d.Size < miniCutoff_ || d.Size == 0) return std::nullopt;
    const std::uint64_t need = (d.Size + ss - 1) / ss;
    if (need > sectorCount_) Damaged("the stream \"" + d.Name + "\" is larger than the file");
    const auto chain = Chain(fat_, d.Start, sectorCount_, static_cast<std::size_t>(need),
                             ("stream \"" + d.Name + "\"").c_str());
    if (chain.size() < need) Damaged("the stream \"" + d.Name + "\" is truncated");
    for (std::size_t i = 1; i < chain.size(); ++i)
        if (chain[i] != chain[0] + i) return std::nullopt;
    // Example: a stream starting at sector 3 with 512-byte sectors begins at byte 2048.
    const std::size_t offset = (static_cast<std::size_t>(chain[0]) + 1) * ss;
    if (offset + d.Size > image_.size()) return std::nullopt; // cut short: copy and pad instead
    return offset;
}

// The storage's own name, class id and state bits are copied too; ids that are not reachable
// storages throw through ChildIds.
Entry CompoundFileReader::CopyStorage(std::uint32_t storageId) const {
    Entry e;
    if (storageId >= dir_.size()) throw ECfbError("Not a storage");
    e.Name = dir_[storageId].Name;
    e.Type = EntryType::Storage;
    e.Clsid = dir_[storageId].Clsid;
    e.StateBits = dir_[storageId].StateBits;
    CopyInto(storageId, e, 0);
    return e;
}

void CompoundFileReader::CopyInto(std::uint32_t storageId, Entry& into, int depth) const {
    // Recursion is bounded here even though CheckTree has ruled out loops, because nesting alone
    // can be deep.
    if (depth > kMaxStorageDepth) Damaged("storages are nested too deeply");
    for (std::uint32_t id : ChildIds(storageId)) {
        const DirEntry& d = dir_[id];
        if (d.Type != 1 && d.Type != 2) continue;
        Entry child;
        child.Name = d.Name;
        child.Clsid = d.Clsid;
        child.StateBits = d.StateBits;
        if (d.Type == 2) {
            child.Type = EntryType::Stream;
            // A damaged stream throws and aborts the whole copy.
            child.Data = ReadStream(id);
        } else {
            child.Type = EntryType::Storage;
            CopyInto(id, child, depth + 1);
        }
        into.Children.push_back(std::move(child));
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// One directory slot under construction. Its index in Layout::Flat becomes its directory index, so
// Left, Right and Child are indices into Flat, and Source points into the caller's Entry tree.
struct FlatEntry {
    const Entry* Source = nullptr;
    std::u16string Name;
    std::uint8_t Type = 0;
    std::uint8_t Color = 1; // black
    std::uint32_t Left = kNoStream, Right = kNoStream, Child = kNoStream;
    std::uint32_t Start = kEndOfChain;
    std::uint64_t Size = 0;
};

// Flattens an Entry tree so that each storage's children fill one contiguous block of Flat, sorted
// by name, with a balanced red-black tree built over that block.
class Layout {
public:
    std::vector<FlatEntry> Flat;

    void AddStorage(std::size_t flatIndex, const Entry& storage, int depth) {
        if (depth > 2 * kMaxStorageDepth) throw ECfbError("Storages are nested too deeply");
        std::vector<std::pair<std::u16string, const Entry*>> kids;
        kids.reserve(storage.Children.size());
        for (const Entry& c : storage.Children) {
            std::u16string name = codepage::Utf8ToUtf16(c.Name);
            // Names must be 1 to 31 UTF-16 units, leaving room in the 32-unit field for the
            // terminating zero.
            if (name.empty() || name.size() > 31)
                throw ECfbError("Invalid element name \"" + c.Name + "\"");
            kids.emplace_back(std::move(name), &c);
        }
        std::sort(kids.begin(), kids.end(),
                  [](const auto& a, const auto& b) { return CompareUtf16(a.first, b.first) < 0; });
        // Sorting puts names that compare equal next to each other, so checking neighbours finds
        // every duplicate, including names that differ only in case.
        for (std::size_t i = 1; i < kids.size(); ++i)
            if (CompareUtf16(kids[i - 1].first, kids[i].first) == 0)
                throw ECfbError("Duplicate element name \"" + kids[i].second->Name + "\"");
        const std::size_t base = Flat.size();
        for (auto& [name, src] : kids) {
            FlatEntry f;
            f.Source = src;
            f.Name = std::move(name);
            f.Type = src->Type == EntryType::Storage ? 1 : 2;
            // A leading stream takes its size from LeadingSize, because its Data is never copied
            // by the writer.
            f.Size = src->Type != EntryType::Stream ? 0
                     : src->Leading                 ? src->LeadingSize
                                                    : src->Data.size();
            Flat.push_back(std::move(f));
        }
        // maxDepth is the depth of the deepest level, floor(log2(n)). For n = 5 it is 2, since 2
        // and 4 are at most 5 and 8 is not; for n = 1 it is 0.
        int maxDepth = 0;
        while ((std::size_t{2} << maxDepth) <= kids.size()) ++maxDepth;
        Flat[flatIndex].Child = Balance(base, base + kids.size(), 0, maxDepth);
        // Child storages are expanded only after all siblings are appended, which keeps each
        // sibling block contiguous for Balance.
        for (std::size_t i = base; i < base + kids.size(); ++i)
            if (Flat[i].Type == 1) AddStorage(i, *Flat[i].Source, depth + 1);
    }

private:
    // Midpoint tree over [lo, hi): every level but the last is full, so colouring the last
    // level red keeps the black height equal on every path.
    std::uint32_t Balance(std::size_t lo, std::size_t hi, int depth, int maxDepth) {
        // Example with 4 children: index 2 is the top, 1 and 3 sit below it, and 0 alone is on
        // level 2 and red; both paths then pass two black nodes.
        if (lo >= hi) return kNoStream;
        const std::size_t mid = lo + (hi - lo) / 2;
        // A single child (maxDepth 0) stays black rather than red.
        Flat[mid].Color = (depth == maxDepth && depth > 0) ? 0 : 1;
        Flat[mid].Left = Balance(lo, mid, depth + 1, maxDepth);
        Flat[mid].Right = Balance(mid + 1, hi, depth + 1, maxDepth);
        return static_cast<std::uint32_t>(mid);
    }
};

std::size_t Ceil(std::uint64_t n, std::uint64_t d) {
    return static_cast<std::size_t>((n + d - 1) / d);
}

} // namespace

CompoundFileLayout LayOutCompoundFile(const Entry& root) {
    // The writer always uses 512-byte sectors, so a table sector holds 128 entries and a directory
    // sector 4 entries.
    constexpr std::size_t ss = 512;
    constexpr std::size_t perFat = ss / 4;
    Layout layout;
    FlatEntry rootFlat;
    rootFlat.Source = &root;
    rootFlat.Name = u"Root Entry";
    rootFlat.Type = 5;
    layout.Flat.push_back(rootFlat);
    layout.AddStorage(0, root, 0);
    auto& flat = layout.Flat;

    // A leading stream takes the first sectors; it must be a root element of regular size.
    const FlatEntry* leading = nullptr;
    for (const auto& f : flat) {
        if (f.Type != 2 || !f.Source->Leading) continue;
        // At most one stream may be leading, and it must be large enough to need regular sectors
        // rather than the mini stream.
        if (leading || f.Size < kMiniCutoff || f.Child != kNoStream)
            throw ECfbError("Invalid leading stream \"" + f.Source->Name + "\"");
        leading = &f;
    }
    // Addresses are compared with root.Children, so a stream marked Leading inside a nested
    // storage is refused.
    if (leading && std::none_of(root.Children.begin(), root.Children.end(),
                                [&](const Entry& c) { return &c == leading->Source; }))
        throw ECfbError("Invalid leading stream \"" + leading->Source->Name + "\"");
    const std::size_t leadSectors = leading ? Ceil(leading->Size, ss) : 0;

    // Small streams go to the mini stream, the rest to sectors of their own.
    std::size_t miniSectors = 0, streamSectors = 0;
    for (auto& f : flat) {
        if (f.Type != 2 || f.Size == 0) continue;
        // Sizes are kept below 2^31 so they fit the 32-bit size field the writer fills.
        if (f.Size >= 0x80000000u) throw ECfbError("Stream \"" + f.Source->Name + "\" is too large");
        if (f.Size < kMiniCutoff)
            miniSectors += Ceil(f.Size, kMiniSectorSize);
        else
            streamSectors += Ceil(f.Size, ss);
    }
    // flat includes the root entry, so a root with three streams needs ceil(4 / 4) = 1 directory
    // sector.
    const std::size_t dirSectors = Ceil(flat.size(), ss / kDirEntrySize);
    const std::size_t miniFatSectors = Ceil(miniSectors, perFat);
    const std::size_t miniStreamSectors = Ceil(miniSectors * kMiniSectorSize, ss);
    const std::size_t dataSectors = dirSectors + miniFatSectors + miniStreamSectors + streamSectors;
    // The allocation table covers itself and its own list (DIFAT) sectors.
    std::size_t fatSectors = Ceil(dataSectors, perFat), difSectors = 0;
    // Adding table sectors can itself need more table sectors, so the counts are recomputed until
    // they stop changing. With 128 data sectors, 1 table sector comes first, 129 sectors then need
    // 2, and 130 still need 2, so the loop stops at 2. Beyond 109 table sectors, each DIFAT sector
    // lists 127 more.
    for (;;) {
        const std::size_t needFat = Ceil(dataSectors + fatSectors + difSectors, perFat);
        const std::size_t needDif =
            needFat > kHeaderDifatCount ? Ceil(needFat - kHeaderDifatCount, perFat - 1) : 0;
        if (needFat == fatSectors && needDif == difSectors) break;
        fatSectors = needFat;
        difSectors = needDif;
    }
    const std::size_t total = fatSectors + difSectors + dataSectors;
    // Sector numbers from kMaxRegSect up are markers, so the largest number used must stay below
    // it.
    if (total >= kMaxRegSect) throw ECfbError("Compound file too large");

    // Large streams follow everything else and are not copied into the image; Head holds the
    // sectors from the allocation table on, which come right after the leading stream.
    CompoundFileLayout result;
    result.LeadingSectors = leadSectors;
    std::vector<std::uint8_t>& image = result.Head;
    // Head holds the header plus every sector except the stream sectors. The leading stream's
    // sectors come first and the other large streams last, so what remains is one contiguous range
    // that starts with the table.
    image.resize(kHeaderSize + (total - streamSectors) * ss);
    std::uint8_t* const sectors = image.data() + kHeaderSize;
    // Maps an absolute sector number into Head; it is only valid from sector leadSectors to the
    // end of the mini stream.
    auto sectorPtr = [&](std::size_t s) { return sectors + (s - leadSectors) * ss; };
    // Address of the table entry for sector s: entry 300 lies in table sector 2 at byte 176.
    auto fatAt = [&](std::size_t s) {
        return sectorPtr(leadSectors + s / perFat) + 4 * (s % perFat);
    };
    // Unused table entries are free; the whole table area starts out as 0xFF bytes.
    std::memset(sectors, 0xFF, fatSectors * ss);
    std::size_t next = 0;
    // Hands out the next count sectors in order and links each to the following one; a count of 0
    // allocates nothing and yields kEndOfChain, the value the header and directory use for absent
    // chains.
    auto allocChain = [&](std::size_t count) {
        const std::size_t first = next;
        for (std::size_t i = 0; i < count; ++i)
            Put32(fatAt(first + i),
                  i + 1 < count ? static_cast<std::uint32_t>(first + i + 1) : kEndOfChain);
        next += count;
        return count ? static_cast<std::uint32_t>(first) : kEndOfChain;
    };

    // Allocation order fixes the layout: leading stream, table, DIFAT, directory, mini table, mini
    // stream, then the large streams in flat order, matching how Head and Streams are laid out.
    const std::uint32_t leadStart = allocChain(leadSectors);
    const std::size_t fatStart = next;
    // Table and DIFAT sectors are marked with marker values instead of being chained.
    for (std::size_t i = 0; i < fatSectors; ++i) Put32(fatAt(next++), kFatSect);
    const std::size_t difStart = next;
    for (std::size_t i = 0; i < difSectors; ++i) Put32(fatAt(next++), kDifSect);
    const std::uint32_t dirStart = allocChain(dirSectors);
    const std::uint32_t miniFatStart = allocChain(miniFatSectors);
    const std::uint32_t miniStreamStart = allocChain(miniStreamSectors);

    // Header.
    std::uint8_t* h = image.data();
    std::memcpy(h, kSignature, sizeof kSignature);
    // Header fields go at the offsets Load reads back, including sector shift 9 and mini sector
    // shift 6.
    Put16(h + 24, 0x003E);
    Put16(h + 26, 0x0003);
    Put16(h + 28, 0xFFFE);
    Put16(h + 30, 9);
    Put16(h + 32, 6);
    Put32(h + 44, static_cast<std::uint32_t>(fatSectors));
    Put32(h + 48, dirStart);
    Put32(h + 56, kMiniCutoff);
    Put32(h + 60, miniFatStart);
    Put32(h + 64, static_cast<std::uint32_t>(miniFatSectors));
    // Without DIFAT sectors, the DIFAT start must be kEndOfChain rather than a sector number.
    Put32(h + 68, difSectors ? static_cast<std::uint32_t>(difStart) : kEndOfChain);
    Put32(h + 72, static_cast<std::uint32_t>(difSectors));
    std::memset(h + 76, 0xFF, 4 * kHeaderDifatCount);
    for (std::size_t i = 0; i < fatSectors && i < kHeaderDifatCount; ++i)
        Put32(h + 76 + 4 * i, static_cast<std::uint32_t>(fatStart + i));
    // DIFAT sectors: 127 table sector numbers each, then the next DIFAT sector.
    if (difSectors) std::memset(sectorPtr(difStart), 0xFF, difSectors * ss);
    // Table sector numbers past the header's 109 go into DIFAT sectors; table sector 300 has k =
    // 191, so it is slot 64 of DIFAT sector 1.
    for (std::size_t i = kHeaderDifatCount; i < fatSectors; ++i) {
        const std::size_t k = i - kHeaderDifatCount;
        Put32(sectorPtr(difStart + k / (perFat - 1)) + 4 * (k % (perFat - 1)),
              static_cast<std::uint32_t>(fatStart + i));
    }
    for (std::size_t d = 0; d < difSectors; ++d)
        Put32(sectorPtr(difStart + d) + ss - 4,
              d + 1 < difSectors ? static_cast<std::uint32_t>(difStart + d + 1) : kEndOfChain);

    // Stream contents: the mini stream and its table, then the large streams.
    if (miniFatSectors) std::memset(sectorPtr(miniFatStart), 0xFF, miniFatSectors * ss);
    std::size_t nextMini = 0;
    for (auto& f : flat) {
        if (f.Type != 2 || f.Size == 0) continue;
        // The leading stream already got its sectors from the first allocChain call and has no
        // bytes to copy.
        if (&f == leading) {
            f.Start = leadStart;
            continue;
        }
        const std::uint8_t* src = f.Source->Data.data();
        if (f.Size < kMiniCutoff) {
            const std::size_t count = Ceil(f.Size, kMiniSectorSize);
            f.Start = static_cast<std::uint32_t>(nextMini);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t m = nextMini + i;
                // Mini table entries are addressed from the start of its first sector, which works
                // because its sectors are consecutive.
                Put32(sectorPtr(miniFatStart) + 4 * m,
                      i + 1 < count ? static_cast<std::uint32_t>(m + 1) : kEndOfChain);
            }
            // Bytes past f.Size in the last mini sector stay zero from the earlier resize.
            std::memcpy(sectorPtr(miniStreamStart) + nextMini * kMiniSectorSize, src, f.Size);
            nextMini += count;
        } else {
            // Only a pointer into the caller's Data is kept, so root must stay alive and unchanged
            // until the pieces are written; the third value rounds the size up to whole sectors.
            f.Start = allocChain(Ceil(f.Size, ss));
            result.Streams.push_back(
                {src, static_cast<std::size_t>(f.Size), Ceil(f.Size, ss) * ss});
        }
    }
    // The root's size spans every mini sector in use, not just the bytes of the streams.
    flat[0].Start = miniStreamSectors ? miniStreamStart : kEndOfChain;
    flat[0].Size = miniSectors * kMiniSectorSize;

    // Directory; unused slots of its last sector carry empty links.
    std::uint8_t* dir = sectorPtr(dirStart);
    // Every slot, used or not, gets empty links; unused slots keep type 0 and zero bytes
    // elsewhere.
    for (std::size_t i = 0; i < dirSectors * (ss / kDirEntrySize); ++i) {
        std::uint8_t* e = dir + i * kDirEntrySize;
        Put32(e + 68, kNoStream);
        Put32(e + 72, kNoStream);
        Put32(e + 76, kNoStream);
        if (i >= flat.size()) continue;
        const FlatEntry& f = flat[i];
        for (std::size_t k = 0; k < f.Name.size(); ++k) Put16(e + 2 * k, f.Name[k]);
        // The length counts bytes including the terminating zero, which the zeroed buffer already
        // holds.
        Put16(e + 64, static_cast<std::uint16_t>(2 * (f.Name.size() + 1)));
        e[66] = f.Type;
        e[67] = f.Color;
        Put32(e + 68, f.Left);
        Put32(e + 72, f.Right);
        Put32(e + 76, f.Child);
        std::memcpy(e + 80, f.Source->Clsid.data(), 16);
        Put32(e + 96, f.Source->StateBits);
        // Storages have no data, so they get start 0 and size 0.
        Put32(e + 116, f.Type == 1 ? 0 : f.Start);
        Put32(e + 120, static_cast<std::uint32_t>(f.Size));
    }
    return result;
}

std::vector<std::uint8_t> BuildCompoundFile(const Entry& root) {
    CompoundFileLayout layout = LayOutCompoundFile(root);
    // The leading stream's bytes are in neither Head nor Streams, so only a caller that writes
    // them itself can use such a layout.
    if (layout.LeadingSectors != 0) throw ECfbError("A leading stream needs its writer");
    std::vector<std::uint8_t> image = std::move(layout.Head);
    for (const auto& piece : layout.Streams) {
        const std::size_t at = image.size();
        // Each piece is padded to whole sectors with the zeros left by resize, so the next stream
        // starts on its own sector boundary.
        image.resize(at + piece.Padded);
        std::memcpy(image.data() + at, piece.Data, piece.Size);
    }
    return image;
}

} // namespace tw::xls::cfb
