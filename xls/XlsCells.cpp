// Cells of a sheet: the four-level cell table, the shared string table and cell values as
// numbers and texts.
#include "xls/XlsWorkbook.h"

#include "platform/codepage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tw::xls {

// ---- Cell storage ------------------------------------------------------------------------------

TCellStorage::TCellStorage() = default;
TCellStorage::~TCellStorage() = default;

// The leaf holding a row's cells of one column block, made when missing.
std::uint32_t TCellStorage::LeafFor(std::uint32_t row, unsigned block) {
    // A cell key is row << 8 | column. The row's top byte picks one of 256 row blocks, and its low
    // byte picks the row's link inside that block. A link with its low bit set is direct: bits 1
    // to 4 hold the column block (column >> 4) and the bits from 5 up hold the leaf number, for a
    // row whose cells all lie in one 16-column block. A link with its low bit clear holds a
    // column-block number + 1, shifted left by one.
    auto& rowBlock = level1_[(row >> 8) & 0xFF];
    if (!rowBlock) rowBlock = std::make_unique<TRowBlock>();
    std::uint32_t& link = rowBlock->Rows[row & 0xFF];
    // Past kMaxDirectLeaf leaves, a new row gets a column block at once instead of a direct link.
    if (link == 0 && leaves_.Count <= kMaxDirectLeaf) {
        const std::uint32_t leaf = leaves_.New();
        link = leaf << 5 | block << 1 | 1;
        return leaf;
    }
    if (IsDirect(link)) {
        if (DirectBlock(link) == block) return DirectLeaf(link);
        // A second column block: the row gets a column block of its own.
        const std::uint32_t number = colBlocks_.New();
        colBlocks_.At(number).Leaves[DirectBlock(link)] = DirectLeaf(link) + 1;
        link = (number + 1) << 1;
    } else if (link == 0) {
        link = (colBlocks_.New() + 1) << 1;
    }
    std::uint32_t& slot = colBlocks_.At(ColBlockOf(link)).Leaves[block];
    if (slot == 0) slot = leaves_.New() + 1;
    return slot - 1;
}

TCell& TCellStorage::Put(std::uint32_t key, const TCell& cell) {
    const std::uint32_t row = key >> 8;
    const std::uint32_t col = key & 0xFF;
    // Key >> 4 names one row and one 16-column block, so runs of cells written along a row reuse
    // lastLeaf_ without walking the levels.
    const std::uint32_t leafKey = key >> 4;
    TLeaf* leaf = lastLeaf_;
    if (leafKey != lastLeafKey_) {
        leaf = &leaves_.At(LeafFor(row, col >> 4));
        lastLeaf_ = leaf;
        lastLeafKey_ = leafKey;
        // All cells of a leaf share its row, and the cell stored below exists afterwards.
        const auto r = static_cast<std::uint16_t>(row);
        range_.FirstRow = std::min(range_.FirstRow, r);
        range_.LastRow = std::max(range_.LastRow, r);
    }
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << (col & 0xF));
    TCell* slot;
    // Overwriting keeps the old format when the new cell gives none (0 or less); the cell count
    // and the column range stay as they are.
    if (leaf->Used & bit) {
        slot = &leaf->At(col & 0xF);
        const std::int32_t oldFormat = slot->FormatIndex;
        *slot = cell;
        if (slot->FormatIndex <= 0) slot->FormatIndex = oldFormat;
    } else {
        // A leaf holds raw storage for 16 cells, and only the cells whose Used bit is set have
        // been constructed.
        slot = std::construct_at(reinterpret_cast<TCell*>(leaf->Raw) + (col & 0xF), cell);
        leaf->Used |= bit;
        ++count_;
        const auto c = static_cast<std::uint16_t>(col);
        range_.FirstCol = std::min(range_.FirstCol, c);
        range_.LastCol = std::max(range_.LastCol, c);
    }
    // The cell just stored becomes Find's cache, so reading it back at once needs no walk through
    // the levels.
    cache_ = slot;
    cacheKey_ = key;
    return *slot;
}

TCell* TCellStorage::Find(std::uint32_t key) const {
    if (cache_ && cacheKey_ == key) return cache_;
    const std::uint32_t row = key >> 8;
    const std::uint32_t col = key & 0xFF;
    // Keys come from callers, and a row above 0xFFFF has no row block, so it is refused before
    // level1_ is indexed.
    if (row > 0xFFFF) return nullptr;
    const auto& rowBlock = level1_[row >> 8];
    if (!rowBlock) return nullptr;
    const std::uint32_t link = rowBlock->Rows[row & 0xFF];
    if (link == 0) return nullptr;
    std::uint32_t leafNumber;
    // A direct link answers only for its one column block; any other column of that row is absent.
    if (IsDirect(link)) {
        if (DirectBlock(link) != col >> 4) return nullptr;
        leafNumber = DirectLeaf(link);
    } else {
        const std::uint32_t slot = colBlocks_.At(ColBlockOf(link)).Leaves[col >> 4];
        if (slot == 0) return nullptr;
        leafNumber = slot - 1;
    }
    TLeaf& leaf = leaves_.At(leafNumber);
    if (!(leaf.Used & (1u << (col & 0xF)))) return nullptr;
    // Find is const but refreshes the cache, so a later Find or Put of the same key returns at
    // once.
    cache_ = &leaf.At(col & 0xF);
    cacheKey_ = key;
    return cache_;
}

void TCellStorage::Clear() {
    for (auto& block : level1_) block.reset();
    colBlocks_.Clear();
    leaves_.Clear();
    cache_ = nullptr;
    lastLeaf_ = nullptr;
    // No leaf key reaches 0xFFFFFFFF (the largest is 0xFFFFF), so the next Put always looks its
    // leaf up.
    lastLeafKey_ = 0xFFFFFFFF;
    count_ = 0;
    // The range starts inverted, so the first cell's row and column become both bounds through min
    // and max.
    range_ = TUsedRange{0xFFFF, 0, 0xFFFF, 0};
}

TUsedRange TCellStorage::CalcUsedRange() const {
    // An empty storage reports the default range, not the inverted bounds.
    return count_ == 0 ? TUsedRange{} : range_;
}

// ---- Shared string table ---------------------------------------------------------------------

namespace {

// Multiplies to 128 bits and folds the halves: the mixing step of the hash below.
inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    __extension__ using Wide = unsigned __int128;
    const Wide r = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

inline std::uint64_t Load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint64_t Load32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Hash of a text's bytes and option byte, for the look-up tables. Texts of a sheet are short:
// up to 16 bytes take two overlapping loads and two multiplications, longer ones 16 bytes a
// step in two independent lanes.
std::uint64_t HashBytes(std::uint8_t options, std::string_view bytes) {
    constexpr std::uint64_t k0 = 0xA0761D6478BD642Full, k1 = 0xE7037ED1A0B428DBull,
                            k2 = 0x8EBC6AF09C88C6E3ull, k3 = 0x589965CC75374CC3ull;
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    // The length and the option byte go into the seed, so equal bytes stored as 8-bit and as
    // 16-bit text, or texts of different lengths, hash apart.
    std::uint64_t seed = (static_cast<std::uint64_t>(n) << 8 | options) ^ k0;
    std::uint64_t a, b;
    if (n <= 16) {
        if (n >= 8) {
            a = Load64(p);
            // For 9 to 15 bytes the two loads overlap: for 10 bytes they cover bytes 0-7 and 2-9.
            b = Load64(p + n - 8);
        } else if (n >= 4) {
            a = Load32(p);
            b = Load32(p + n - 4);
        } else if (n > 0) {
            // One to three bytes take the first, middle and last byte: for "abc" these are a, b
            // and c, and for a single byte they are that byte three times.
            a = static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) << 16 |
                static_cast<std::uint64_t>(static_cast<unsigned char>(p[n >> 1])) << 8 |
                static_cast<unsigned char>(p[n - 1]);
            b = 0;
        } else {
            a = b = 0;
        }
    } else {
        std::size_t left = n;
        std::uint64_t other = seed;
        // Two lanes take 32 bytes a step and are merged after the loop; at most 32 bytes remain.
        for (; left > 32; left -= 32, p += 32) {
            seed = Mix(Load64(p) ^ k1, Load64(p + 8) ^ seed);
            other = Mix(Load64(p + 16) ^ k2, Load64(p + 24) ^ other);
        }
        seed ^= other;
        if (left > 16) {
            seed = Mix(Load64(p) ^ k1, Load64(p + 8) ^ seed);
            p += 16;
            left -= 16;
        }
        // The last 16 bytes are loaded ending at the text's end. They may overlap bytes already
        // mixed, and the load stays in bounds because the text is longer than 16 bytes.
        a = Load64(p + left - 16);
        b = Load64(p + left - 8);
    }
    return Mix(k1 ^ n, Mix(a ^ k1, b ^ seed) ^ k3);
}

// Option bytes 0, 1, 4, 5, 8, 9, 12 and 13.
bool ValidOptions(std::uint8_t options) {
    // Only bits 0, 2 and 3 may be set.
    return (options & ~0x0Du) == 0;
}

// UTF-8 to UTF-16 into a reused buffer; invalid sequences become U+FFFD.
void DecodeUtf8(std::string_view in, std::u16string& out) {
    out.clear();
    out.reserve(in.size());
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = s[i];
        if (c < 0x80) {
            out.push_back(static_cast<char16_t>(c));
            ++i;
            continue;
        }
        // Lead bytes C2-DF take one continuation byte, E0-EF take two and F0-F4 take three. Bytes
        // 80-C1 (continuations and overlong two-byte leads) and F5-FF are invalid.
        const int extra = c >= 0xF0 ? (c < 0xF5 ? 3 : -1) : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
        char32_t cp = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : (c & 0x1F);
        // i + extra < n keeps every continuation byte inside the input.
        bool ok = extra > 0 && i + static_cast<std::size_t>(extra) < n;
        if (ok) {
            for (int k = 1; k <= extra; ++k) {
                const unsigned cc = s[i + static_cast<std::size_t>(k)];
                if ((cc & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (cc & 0x3F);
            }
        }
        // Rejects three-byte forms of code points below U+0800, encoded surrogates, and four-byte
        // forms outside U+10000..U+10FFFF.
        if (ok && ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                   (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))))
            ok = false;
        if (!ok) {
            out.push_back(u'\uFFFD');
            // Only the bad byte is skipped, so the bytes after it are read again, and each stray
            // continuation byte gives its own U+FFFD.
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (cp >= 0x10000) {
            // Code points above U+FFFF become surrogate pairs: U+1F600 leaves 0xF600, which gives
            // D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
}

} // namespace

TSST2::TSST2() {
    // The look-up table holds entry index + 1 per slot, with 0 for an empty slot. Its size stays a
    // power of two for the masks, and linear probing needs a free slot, which the half-full limit
    // keeps.
    slots_.assign(1024, 0);
}
TSST2::~TSST2() = default;

std::uint16_t TSST2::Hash(std::string_view bytes) {
    // A 16-bit hash: each step rotates left by five bits, then xors in the next byte.
    std::uint16_t h = 0;
    for (unsigned char b : bytes) {
        h = static_cast<std::uint16_t>((h << 5) | (h >> 11));
        h ^= b;
    }
    return h;
}

void TSST2::Clear() {
    entries_.clear();
    extras_.clear();
    hashes_.clear();
    indexed_ = 0;
    arena_.clear();
    utf8Arena_.clear();
    utf8Keys_.clear();
    utf8Slots_.clear();
    totalCount_ = 0;
    slots_.assign(1024, 0);
}

// A table of the given size holding the entries the current one finds.
void TSST2::Rehash(std::size_t slots) {
    // The new zeroed table is swapped in before reinserting, so Insert places the old entries into
    // it.
    std::vector<std::uint32_t> old(slots, 0);
    old.swap(slots_);
    for (const std::uint32_t slot : old)
        if (slot != 0) Insert(hashes_[slot - 1], slot - 1);
}

void TSST2::Insert(std::uint64_t hash, std::uint32_t entry) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = entry + 1;
}

// Entry index + 1 of an equal plain entry, 0 when there is none.
std::uint32_t TSST2::FindSlot(std::uint64_t hash, std::uint8_t options,
                              std::string_view chars) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i] != 0; i = (i + 1) & mask) {
        const std::uint32_t e = slots_[i] - 1;
        // Stored hashes are compared first; the bytes and the option byte are compared only on a
        // hash match.
        if (hashes_[e] != hash) continue;
        std::uint8_t entryOptions;
        if (CharsOf(e, entryOptions) == chars && entryOptions == options) return e + 1;
    }
    return 0;
}

std::uint32_t TSST2::AddShared(std::uint8_t options, std::uint32_t charCount,
                               std::string_view chars) {
    EnsureIndex();
    const std::uint64_t hash = HashBytes(options, chars);
    // Every add counts, whether found or new, so totalCount_ counts uses while entries_ holds
    // distinct texts.
    ++totalCount_;
    if (const std::uint32_t found = FindSlot(hash, options, chars)) return found - 1;
    const std::uint32_t index = Append(options, charCount, chars, {}, {}, 0, 0);
    hashes_.push_back(hash);
    indexed_ = entries_.size();
    // The table grows before the entry goes in, once entries exceed half the slots: the 513th
    // entry in 1024 slots doubles the table to 2048.
    if (entries_.size() * 2 > slots_.size()) Rehash(slots_.size() * 2);
    Insert(hash, index);
    return index;
}

// Entries read from a file are hashed only once a text is added to the table.
void TSST2::EnsureIndex() {
    // There is nothing to do when every entry is already indexed, as after each AddShared.
    if (indexed_ == entries_.size()) return;
    hashes_.reserve(entries_.size());
    for (std::size_t e = hashes_.size(); e < entries_.size(); ++e) {
        std::uint8_t options;
        const std::string_view chars = CharsOf(static_cast<std::uint32_t>(e), options);
        hashes_.push_back(HashBytes(options, chars));
    }
    // The table is sized once for all entries before indexing, rather than growing step by step.
    std::size_t slots = slots_.size();
    while (entries_.size() * 2 > slots) slots *= 2;
    if (slots != slots_.size()) Rehash(slots);
    // Only the first of equal entries is found again; rich-text entries are not shared.
    for (std::size_t e = indexed_; e < entries_.size(); ++e) {
        const auto entry = static_cast<std::uint32_t>(e);
        if (entries_[e] & kHasExtras) {
            const TExtras& extras = ExtrasOf(entry);
            // As a result, AddShared appends a plain copy of such a text instead of reusing the
            // entry that carries runs or phonetic data.
            if (extras.RunBytes != 0 || extras.PhoneticBytes != 0) continue;
        }
        std::uint8_t options;
        const std::string_view chars = CharsOf(entry, options);
        if (FindSlot(hashes_[e], options, chars) == 0) Insert(hashes_[e], entry);
    }
    indexed_ = entries_.size();
}

namespace {
// A UTF-8 look-up slot packs the top 8 bits of the hash as a tag above a 24-bit key number + 1; 0
// is an empty slot.
constexpr std::uint32_t kKeyBits = 24;
constexpr std::uint32_t kKeyMask = (1u << kKeyBits) - 1;
} // namespace

std::uint64_t TSST2::PrepareText(std::string_view utf8) const {
    const std::uint64_t hash = HashBytes(0xFF, utf8);
    // Prefetching the slot lets its memory load while the caller does other work before calling
    // AddText with this hash.
    if (!utf8Slots_.empty()) __builtin_prefetch(&utf8Slots_[hash & (utf8Slots_.size() - 1)]);
    return hash;
}

std::uint32_t TSST2::AddText(std::string_view utf8) {
    return AddText(utf8, HashBytes(0xFF, utf8));
}

std::uint32_t TSST2::AddText(std::string_view utf8, std::uint64_t hash) {
    const auto tag = static_cast<std::uint32_t>(hash >> 56) << kKeyBits;
    if (!utf8Slots_.empty()) {
        const std::size_t mask = utf8Slots_.size() - 1;
        for (std::size_t i = hash & mask; utf8Slots_[i] != 0; i = (i + 1) & mask) {
            const std::uint32_t slot = utf8Slots_[i];
            // The tag check skips most other keys without reading the arena.
            if ((slot & ~kKeyMask) != tag) continue;
            const char* key = utf8Arena_.data() + utf8Keys_[(slot & kKeyMask) - 1];
            std::uint32_t entry, size;
            // Each key in the arena is the entry index and the text's byte size, four bytes each,
            // followed by the UTF-8 bytes.
            std::memcpy(&entry, key, 4);
            std::memcpy(&size, key + 4, 4);
            if (size == utf8.size() && std::memcmp(key + 8, utf8.data(), size) == 0) {
                // A hit is counted here, because AddShared, which counts otherwise, is not
                // reached.
                ++totalCount_;
                return entry;
            }
        }
    }
    // On a miss the text goes through AddWide, which may still find an equal 16-bit entry added
    // another way; the UTF-8 form is then recorded for next time.
    DecodeUtf8(utf8, scratch_);
    const std::uint32_t entry = AddWide(scratch_);
    AddUtf8Key(hash, utf8, entry);
    return entry;
}

void TSST2::AddUtf8Key(std::uint64_t hash, std::string_view utf8, std::uint32_t entry) {
    // Past 16 million keys or 4 GiB of them, texts are still added, just not found this way.
    if (utf8Keys_.size() >= kKeyMask || utf8Arena_.size() + 8 + utf8.size() >= 0xFFFFFFFFu) return;
    const auto size = static_cast<std::uint32_t>(utf8.size());
    char header[8];
    std::memcpy(header, &entry, 4);
    std::memcpy(header + 4, &size, 4);
    utf8Keys_.push_back(static_cast<std::uint32_t>(utf8Arena_.size()));
    utf8Arena_.append(header, 8);
    utf8Arena_.append(utf8);
    const auto place = [this](std::uint64_t keyHash, std::uint32_t slot) {
        const std::size_t mask = utf8Slots_.size() - 1;
        std::size_t i = keyHash & mask;
        while (utf8Slots_[i] != 0) i = (i + 1) & mask;
        utf8Slots_[i] = slot;
    };
    const auto slotOf = [](std::uint64_t keyHash, std::size_t key) {
        return static_cast<std::uint32_t>(keyHash >> 56) << kKeyBits |
               static_cast<std::uint32_t>(key + 1);
    };
    // Filled up to five eighths: the probes stay short and the table small.
    if (utf8Keys_.size() * 8 > utf8Slots_.size() * 5) {
        utf8Slots_.assign(std::max<std::size_t>(1024, utf8Slots_.size() * 2), 0);
        for (std::size_t k = 0; k < utf8Keys_.size(); ++k) {
            const char* key = utf8Arena_.data() + utf8Keys_[k];
            std::uint32_t keySize;
            std::memcpy(&keySize, key + 4, 4);
            const std::uint64_t keyHash = HashBytes(0xFF, std::string_view(key + 8, keySize));
            place(keyHash, slotOf(keyHash, k));
        }
    } else {
        place(hash, slotOf(hash, utf8Keys_.size() - 1));
    }
}

std::uint32_t TSST2::AddWide(std::u16string_view text) {
    // UTF-16LE bytes; char16_t is little-endian on every platform we build for.
    const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    // Option 1 marks 16-bit characters, and the count is in UTF-16 units, so a surrogate pair
    // counts as two.
    return AddShared(1, static_cast<std::uint32_t>(text.size()), bytes);
}

std::uint32_t TSST2::Add8Bit(std::string_view bytes) {
    return AddShared(0, static_cast<std::uint32_t>(bytes.size()), bytes);
}

std::uint32_t TSST2::AppendEntry(std::uint8_t options, std::uint32_t charCount,
                                 std::string_view chars, std::string_view runs,
                                 std::string_view phonetic, std::uint16_t runCount,
                                 std::uint32_t phoneticSize) {
    if (!ValidOptions(options)) throw EXlsError("STT: Unhandled string type.");
    return Append(options, charCount, chars, runs, phonetic, runCount, phoneticSize);
}

std::uint32_t TSST2::Append(std::uint8_t options, std::uint32_t charCount, std::string_view chars,
                            std::string_view runs, std::string_view phonetic,
                            std::uint16_t runCount, std::uint32_t phoneticSize) {
    const std::size_t offset = arena_.size();
    // Offsets live in the low bits of the entry word, so the arena may not grow past kOffsetMask.
    if (offset > kOffsetMask) throw EXlsError("String table too large");
    const auto index = static_cast<std::uint32_t>(entries_.size());
    // Extras are kept when there are runs or phonetic data, or when the given character count
    // differs from the one the bytes imply (bytes / 2 for 16-bit text). Otherwise Entry derives
    // the count again.
    const bool extras = !runs.empty() || !phonetic.empty() || runCount != 0 || phoneticSize != 0 ||
                        charCount != ((options & 1) ? chars.size() / 2 : chars.size());
    // The entry word holds the arena offset, the option byte above kOptionsShift and the
    // kHasExtras flag. The arena holds chars, runs and phonetic bytes in that order with no length
    // stored, so an entry ends where the next one begins.
    entries_.push_back(offset | std::uint64_t{options} << kOptionsShift |
                       (extras ? kHasExtras : 0));
    try {
        if (extras)
            extras_.push_back({index, charCount, static_cast<std::uint32_t>(runs.size()),
                               static_cast<std::uint32_t>(phonetic.size()), phoneticSize,
                               runCount});
        arena_.append(chars);
        arena_.append(runs);
        arena_.append(phonetic);
    } catch (...) {
        // The entry's bytes end where the next entry's start: none may be left half added.
        entries_.pop_back();
        // The Entry check tells whether the extras push_back itself was what failed.
        if (extras && !extras_.empty() && extras_.back().Entry == index) extras_.pop_back();
        arena_.resize(offset);
        throw;
    }
    return index;
}

const TSST2::TExtras& TSST2::ExtrasOf(std::uint32_t entry) const {
    // extras_ is in entry order because Append adds to it in index order; callers ask only for
    // entries flagged kHasExtras.
    return *std::lower_bound(extras_.begin(), extras_.end(), entry,
                             [](const TExtras& x, std::uint32_t e) { return x.Entry < e; });
}

std::string_view TSST2::CharsOf(std::uint32_t entry, std::uint8_t& options) const {
    const std::uint64_t e = entries_[entry];
    const std::size_t begin = e & kOffsetMask;
    const std::size_t end =
        entry + 1 < entries_.size() ? entries_[entry + 1] & kOffsetMask : arena_.size();
    // The span reaches the next entry's offset, or the arena's end for the last entry, less the
    // run and phonetic bytes that follow the characters.
    std::size_t bytes = end - begin;
    if (e & kHasExtras) {
        const TExtras& extras = ExtrasOf(entry);
        bytes -= extras.RunBytes + extras.PhoneticBytes;
    }
    options = static_cast<std::uint8_t>(e >> kOptionsShift);
    return std::string_view(arena_.data() + begin, bytes);
}

TSSTEntryView TSST2::Entry(std::uint32_t index) const {
    if (index >= entries_.size()) {
        char message[64];
        std::snprintf(message, sizeof message, "SST index out of range (%u:%u)", index,
                      static_cast<unsigned>(entries_.size()));
        throw EXlsError(message);
    }
    TSSTEntryView view;
    view.Chars = CharsOf(index, view.Options);
    if (entries_[index] & kHasExtras) {
        const TExtras& extras = ExtrasOf(index);
        const char* after = view.Chars.data() + view.Chars.size();
        view.CharCount = extras.CharCount;
        view.RunCount = extras.RunCount;
        view.PhoneticSize = extras.PhoneticSize;
        view.Runs = std::string_view(after, extras.RunBytes);
        view.Phonetic = std::string_view(after + extras.RunBytes, extras.PhoneticBytes);
    } else {
        // Without extras the count follows from the bytes: 10 bytes of 16-bit text are 5
        // characters.
        view.CharCount = static_cast<std::uint32_t>((view.Options & 1) ? view.Chars.size() / 2
                                                                       : view.Chars.size());
    }
    return view;
}

std::string TSST2::TextUtf8(std::uint32_t index, int codePage) const {
    const TSSTEntryView e = Entry(index);
    // 16-bit entries are UTF-16LE; 8-bit ones are read in the workbook's code page.
    if (e.Options & 1) return codepage::Utf16LeToUtf8(e.Chars);
    return codepage::CodePageToUtf8(e.Chars, codePage);
}

std::u16string TSST2::WideText(std::uint32_t index) const {
    const TSSTEntryView e = Entry(index);
    std::u16string text;
    if (e.Options & 1) {
        text.resize(e.Chars.size() / 2);
        std::memcpy(text.data(), e.Chars.data(), text.size() * 2);
    } else {
        text.reserve(e.Chars.size());
        // 8-bit bytes are widened one by one, each byte value becoming the same code unit, with no
        // code page applied.
        for (unsigned char c : e.Chars) text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

// ---- Cell values of a sheet -----------------------------------------------------------------

namespace {

[[noreturn]] [[gnu::noinline, gnu::cold]] void ThrowOutsideSheet(int col, int row) {
    throw EXlsOutsideSheet("Cell column " + std::to_string(col) + ", row " + std::to_string(row) +
                           " is outside the sheet (columns 0..255, rows 0..65535)");
}

// Runs for every cell stored: the message is built out of line.
inline void CheckCell(int col, int row) {
    if (col < 0 || col > kMaxCol || row < 0 || row > kMaxRow) ThrowOutsideSheet(col, row);
}

std::uint32_t KeyOf(int col, int row) {
    // The row goes in the upper bits and the column in the low byte: column 3, row 2 gives 0x203.
    return (static_cast<std::uint32_t>(row) << 8) | (static_cast<std::uint32_t>(col) & 0xFF);
}

std::string TrimZeros(std::string digits) {
    // Only digits after a point are trimmed: "1.50000" becomes "1.5", "2.000" becomes "2", and
    // "1500" stays as it is.
    if (digits.find('.') == std::string::npos) return digits;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
    return digits;
}

} // namespace

// General number format with 15 significant digits: fixed notation unless the value needs more
// than 15 integer digits or is below 0.00001 in magnitude. A NaN or infinity, which only a
// damaged or foreign file holds, is shown as LibreOffice Calc shows it.
std::string FormatGeneralNumber(double value) {
    if (value == 0 || std::isnan(value) || std::isinf(value)) {
        if (std::isnan(value)) return "NaN";
        if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
        return "0";
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14E", value);
    char* e = std::strchr(buffer, 'E');
    // The exponent is read after rounding to 15 digits, so 999999999999999.9 prints as
    // 1.00000000000000E+15 and takes the exponent form "1E15".
    const int exponent = std::atoi(e + 1);
    if (exponent >= 15 || std::fabs(value) < 0.00001) {
        // Leading exponent zeros are dropped: 1.5e-6 gives "1.5E-6".
        std::string mantissa = TrimZeros(std::string(buffer, static_cast<std::size_t>(e - buffer)));
        return mantissa + "E" + (exponent < 0 ? "-" : "") + std::to_string(std::abs(exponent));
    }
    // The decimals fill 15 significant digits: 1234.5 has exponent 3, prints with 11 decimals and
    // trims to "1234.5"; exponent 14 prints no decimals.
    std::snprintf(buffer, sizeof buffer, "%.*f", exponent >= 14 ? 0 : 14 - exponent, value);
    std::string text = TrimZeros(buffer);
    if (text == "-0") text = "0";
    return text;
}

// Builds a fresh cell of the given kind; Put keeps the cell's old format when formatIndex is 0 or
// less.
TCell& TSheet::Store(int col, int row, TCellKind kind, std::int32_t formatIndex) {
    CheckCell(col, row);
    TCell cell;
    cell.FormatIndex = formatIndex;
    cell.Kind = kind;
    return cells_.Put(KeyOf(col, row), cell);
}

void TSheet::SetCellText(int col, int row, std::string_view text, std::int32_t formatIndex) {
    CheckCell(col, row);
    TSST2& sst = owner_->SST();
    const std::uint64_t hash = sst.PrepareText(text);
    // The cell is stored as blank first and becomes a string only once AddText returns an index,
    // so a failing add leaves no string cell holding a stale index. Hashing before Store lets the
    // prefetch overlap the cell look-up.
    TCell& cell = Store(col, row, ckBlank, formatIndex);
    cell.SetIndex(sst.AddText(text, hash));
    cell.Kind = ckString;
}

void TSheet::SetCellNumber(int col, int row, double value, std::int32_t formatIndex) {
    Store(col, row, ckFloat, formatIndex).SetNumber(value);
}

void TSheet::SetCellBlank(int col, int row, std::int32_t formatIndex) {
    Store(col, row, ckBlank, formatIndex);
}

void TSheet::SetCellBoolean(int col, int row, bool value, std::int32_t formatIndex) {
    Store(col, row, ckBoolean, formatIndex).Value = value ? 1 : 0;
}

void TSheet::SetCellError(int col, int row, int errorNumber, std::int32_t formatIndex) {
    // Error numbers outside 0..7 are stored as 0.
    Store(col, row, ckError, formatIndex).Value =
        static_cast<std::uint8_t>(errorNumber >= 0 && errorNumber <= 7 ? errorNumber : 0);
}

void TSheet::SetCellSSTIndex(int col, int row, std::uint32_t sstIndex, std::int32_t formatIndex) {
    Store(col, row, ckString, formatIndex).SetIndex(sstIndex);
}

void TSheet::SetCellFormula(int col, int row, TCellKind kind, TFormulaData formula, double number,
                            std::uint8_t value, std::int32_t formatIndex) {
    if (kind < ckNumberFormula || kind > ckArrayFormula)
        throw EXlsError("Invalid formula cell kind " + std::to_string(kind));
    CheckCell(col, row);
    std::uint32_t index;
    formula.Number = number;
    // Overwriting a formula cell reuses its slot in formulas_; any other cell gets a new slot at
    // the end.
    const TCell* old = cells_.Find(KeyOf(col, row));
    if (old && old->IsFormula()) {
        index = old->Index();
        formulas_[index] = std::move(formula);
    } else {
        index = static_cast<std::uint32_t>(formulas_.size());
        formulas_.push_back(std::move(formula));
    }
    TCell& cell = Store(col, row, kind, formatIndex);
    cell.SetIndex(index);
    cell.Value = value;
}

const TCell* TSheet::FindCell(int col, int row) const {
    // Positions outside the sheet read as no cell instead of raising.
    if (col < 0 || col > kMaxCol || row < 0 || row > kMaxRow) return nullptr;
    return cells_.Find(KeyOf(col, row));
}

const TFormulaData& TSheet::Formula(const TCell& cell) const {
    if (!cell.IsFormula() || cell.Index() >= formulas_.size())
        throw EXlsError("Cell is not a formula cell");
    return formulas_[cell.Index()];
}

double TSheet::GetCellNumber(int col, int row) const {
    const TCell* cell = FindCell(col, row);
    if (!cell) return 0;
    if (cell->Kind == ckFloat) return cell->Number();
    // Only plain numbers and number formulas give a value; every other kind, and a missing cell,
    // gives 0.
    return cell->Kind == ckNumberFormula ? Formula(*cell).Number : 0;
}

std::string TSheet::GetCellText(int col, int row) const {
    const TCell* cell = FindCell(col, row);
    if (!cell) return {};
    const TXlsWorkbook& book = Workbook();
    // With ShowFormulas a formula cell shows its formula text, falling back to its value when that
    // text comes out empty.
    if (book.ShowFormulas && cell->IsFormula()) {
        std::string scratch;
        std::string text = FormulaText(Formula(*cell).Tokens.View(scratch));
        if (!text.empty()) return text;
    }
    switch (cell->Kind) {
    case ckFloat:
        return FormatGeneralNumber(cell->Number());
    case ckNumberFormula:
    case ckArrayFormula:
        return FormatGeneralNumber(Formula(*cell).Number);
    case ckString:
        return owner_->SST().TextUtf8(cell->Index(), book.Codepage());
    case ckStringFormula:
        return Formula(*cell).Text;
    case ckBoolean:
    case ckBooleanFormula:
        return cell->Value ? book.StrTRUE : book.StrFALSE;
    case ckError:
    case ckErrorFormula:
        return ErrorText(cell->Value);
    default:
        return {};
    }
}

std::u16string TSheet::GetCellWideText(int col, int row) const {
    const TCell* cell = FindCell(col, row);
    // 16-bit string entries are copied as they are, without the round trip through UTF-8.
    if (cell && cell->Kind == ckString) {
        const TSSTEntryView e = owner_->SST().Entry(cell->Index());
        if (e.Options & 1) return owner_->SST().WideText(cell->Index());
    }
    // 8-bit entries go through the workbook's code page, so Korean text stays Korean.
    return codepage::Utf8ToUtf16(GetCellText(col, row));
}

} // namespace tw::xls
