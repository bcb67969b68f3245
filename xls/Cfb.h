// Compound files: the container that holds the workbook stream of BIFF5 and BIFF8 workbooks.
// Reading works on the whole file image in memory; writing lays a tree of elements out as a
// version 3 file (512-byte sectors, 64-byte mini sectors) in one buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw::xls::cfb {

// A file that claims to be a compound file but whose structure cannot be followed.
class ECfbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class EntryType : std::uint8_t { Storage = 1, Stream = 2 };

// The header: the first 512 bytes of every file we write (version 3).
inline constexpr std::size_t kHeaderSize = 512;

// One element held in memory: a stream with its bytes, or a storage with its elements.
struct Entry {
    std::string Name; // UTF-8, at most 31 UTF-16 code units
    EntryType Type = EntryType::Stream;
    std::array<std::uint8_t, 16> Clsid{};
    std::uint32_t StateBits = 0;
    std::vector<std::uint8_t> Data; // streams
    std::vector<Entry> Children;    // storages
    // A stream its writer puts in the file itself, right after the header and ahead of
    // everything else (LeadingSectors): only its size is given, Data is not used.
    bool Leading = false;
    std::uint64_t LeadingSize = 0;
};

// Element names compare as the container orders them: shorter names first, then by the
// upper-cased UTF-16 code units. Equal names differ only in case.
int CompareNames(std::string_view a, std::string_view b);
bool NamesEqual(std::string_view a, std::string_view b);

// True when the bytes begin with the compound-file signature.
bool IsCompoundFile(std::span<const std::uint8_t> bytes);

class CompoundFileReader {
public:
    static constexpr std::uint32_t RootId = 0;

    struct Element {
        std::string Name;
        EntryType Type = EntryType::Stream;
        std::uint64_t Size = 0;
        std::uint32_t Id = 0;
    };

    // Takes the whole file image and checks the header, the allocation tables and the
    // directory. Throws ECfbError when they cannot be followed.
    explicit CompoundFileReader(std::vector<std::uint8_t> image);
    // The same over an image the caller keeps alive as long as the reader (a mapped file).
    explicit CompoundFileReader(std::span<const std::uint8_t> image);
    CompoundFileReader(const CompoundFileReader&) = delete;
    CompoundFileReader& operator=(const CompoundFileReader&) = delete;

    // Direct elements of a storage in directory order.
    std::vector<Element> Elements(std::uint32_t storageId = RootId) const;
    // Case-insensitive look-up of a direct element.
    std::optional<Element> Find(std::string_view name, std::uint32_t storageId = RootId) const;
    // Whole contents of a stream.
    std::vector<std::uint8_t> ReadStream(std::uint32_t streamId) const;
    // Deep copy of a storage and everything below it.
    Entry CopyStorage(std::uint32_t storageId) const;
    // Where a stream lies in the file image when its sectors follow each other, so that it can
    // be used in place.
    std::optional<std::size_t> ContiguousOffset(std::uint32_t streamId) const;

private:
    struct DirEntry {
        std::string Name;
        std::uint8_t Type = 0;
        std::uint32_t Left = 0, Right = 0, Child = 0;
        std::array<std::uint8_t, 16> Clsid{};
        std::uint32_t StateBits = 0;
        std::uint32_t Start = 0;
        std::uint64_t Size = 0;
    };

    std::vector<std::uint8_t> owned_;
    std::span<const std::uint8_t> image_;
    std::uint32_t sectorShift_ = 9;
    std::uint32_t sectorCount_ = 0;
    std::uint32_t miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<DirEntry> dir_;
    std::vector<std::uint32_t> miniStreamSectors_;

    std::size_t SectorSize() const { return std::size_t{1} << sectorShift_; }
    std::vector<std::uint32_t> Chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                     std::uint32_t limit, std::size_t maxLength,
                                     const char* what) const;
    void ReadSectorBytes(std::uint32_t sector, std::size_t offset, std::uint8_t* out,
                         std::size_t count) const;
    void Load();
    void LoadDirectory(std::uint32_t firstSector);
    std::vector<bool> reachable_;

    std::vector<std::uint32_t> TreeIds(std::uint32_t storageId, std::vector<bool>* seen) const;
    void CheckTree();
    std::vector<std::uint32_t> ChildIds(std::uint32_t storageId) const;
    void CopyInto(std::uint32_t storageId, Entry& into, int depth) const;
};

// Lays a storage tree out as a version 3 compound file. The root's name is ignored ("Root
// Entry" is written); names must be unique within a storage ignoring case. A leading stream
// (at most one, in the root, of at least 4,096 bytes) is only possible with LayOutCompoundFile.
std::vector<std::uint8_t> BuildCompoundFile(const Entry& root);

// The same file in pieces, for writing without copying large streams: the header (the first
// 512 bytes of Head), the leading stream's sectors if there is one, the rest of Head, then each
// other large stream's bytes followed by zeros up to Padded. The pieces point into the tree.
struct CompoundFileLayout {
    struct Piece {
        const std::uint8_t* Data;
        std::size_t Size;
        std::size_t Padded;
    };
    std::vector<std::uint8_t> Head;
    std::size_t LeadingSectors = 0;
    std::vector<Piece> Streams;
};
CompoundFileLayout LayOutCompoundFile(const Entry& root);

} // namespace tw::xls::cfb
