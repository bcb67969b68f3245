// TXlsStream: byte and record access to a workbook, whether it is the "Workbook"/"Book" stream
// of a compound file (BIFF5, BIFF8) or a plain BIFF2-4 file. One instance serves one read or
// one write of a workbook.
//
// Reading maps the file at OpenRead and reads the workbook stream in place where it can.
// Writing goes to a temporary file that Close renames over the target: a large stream is passed
// on to it as it grows (placed first, straight after the header), the rest of the container is
// laid out at Close. A stream destroyed (or Discard-ed) without Close leaves the target untouched.
#pragma once

#include "xls/Cfb.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw::xls {

// Workbook file formats. The model's Version uses the same values.
enum TExcelVersion {
    xvNone = 0,
    xvExcelUnknown = 1,
    xvExcel21 = 2,
    xvExcel30 = 3,
    xvExcel40 = 4,
    xvExcel50 = 5,
    xvExcel97 = 6,
};

enum class TSeekOrigin { Start, Current, End };

// Raised by TXlsStream itself ("File is not a Excel Workbook", misuse). Container damage is
// reported as cfb::ECfbError, operating-system failures as std::system_error (message unchanged).
class EXlsStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another stream or a sub-storage of a read compound file, kept so that a later write can put it
// back (PreserveMacros). A preserved storage is held whole: Type Storage with its Children.
using TXlsPreservedItem = cfb::Entry;
using TXlsPreservedItems = std::vector<TXlsPreservedItem>;

class TXlsStream {
public:
    // preserved: the workbook's list of preserved items (may be null). preserveMacros: when
    // true, OpenRead fills the list with the other elements of the file's root storage. OpenWrite
    // writes back whatever the list holds.
    explicit TXlsStream(TXlsPreservedItems* preserved = nullptr, bool preserveMacros = false);
    ~TXlsStream(); // without Close after OpenWrite: the written data is discarded
    TXlsStream(const TXlsStream&) = delete;
    TXlsStream& operator=(const TXlsStream&) = delete;

    void SetPreserve(TXlsPreservedItems* preserved, bool preserveMacros);

    // Opens a workbook for reading and returns the detected version, positioned at the first
    // record. Compound file without a workbook stream: "File is not a Excel Workbook". A plain
    // file that does not start with a BIFF2-4 BOF: xvNone. A damaged compound file (its
    // workbook stream or a preserved element cannot be read): cfb::ECfbError saying what is
    // wrong. Missing or unreadable file: std::system_error; a device or pipe: EXlsStreamError.
    TExcelVersion OpenRead(const std::string& fileName);
    // Starts a new workbook: a plain file below xvExcel50, otherwise a compound file whose
    // workbook stream is "Book" (xvExcel50) or "Workbook". Fails early when the target folder
    // cannot take the file.
    void OpenWrite(const std::string& fileName, TExcelVersion version);
    // After writing: puts preserved storages back (if not yet done) and writes the file.
    // After reading: releases the data. Safe to call when nothing is open.
    void Close();
    // Drops a write in progress without touching the target file.
    void Discard();

    // Reading and writing at the current position.
    std::size_t ReadBytes(void* buffer, std::size_t count); // fewer at the end of the data
    std::size_t ReadHeader(std::uint8_t* header);           // ReadBytes of 4
    std::size_t WriteBytes(const void* buffer, std::size_t count);
    void WriteHeader(std::uint16_t recordId, std::uint16_t length);
    void WriteRecord(std::uint16_t recordId, const void* data, std::size_t length);
    void WriteWordRecord(std::uint16_t recordId, std::uint16_t value);

    // Seeking past the end while writing leaves zero bytes in the gap once written over.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);
    std::int64_t Position() const;

    // While reading in place from a mapped file: the reader is done with the stream's bytes
    // before `position`, so the file's pages that hold them leave the process's memory (they
    // are read from the file again should anything look at them). Otherwise nothing happens.
    void ReleaseBefore(std::size_t position);

    // Split writing: call BeginSplit before the record header; WriteBytes then continues the
    // record in CONTINUE records of at most maxDataSize bytes. EndSplit patches the last length.
    void BeginSplit(int maxDataSize);
    void EndSplit();

    // Writes the preserved sub-storages back (after the last record). Close does it otherwise.
    void WritePreservedStorages();

    TExcelVersion Version() const { return version_; }
    // Byte size of the workbook stream found by OpenRead (progress reports).
    std::uint64_t WorkbookStreamSize() const { return streamSize_; }
    bool IsOpen() const { return mode_ != Mode::Closed; }
    // True when another program truncated the file while it was read: the bytes lost read as
    // zeros. The reader then reports "The file was changed while it was being read: NAME".
    bool Changed() const;
    [[noreturn]] void ThrowChanged() const;
    bool IsCompound() const { return compound_; }
    // The whole workbook stream while reading (no copy); while writing, until the stream has
    // grown large enough to be passed on to the file (then empty).
    std::span<const std::uint8_t> Contents() const {
        if (mode_ != Mode::Writing) return view_;
        return flushed_ == 0 ? std::span<const std::uint8_t>(data_)
                             : std::span<const std::uint8_t>();
    }

private:
    enum class Mode { Closed, Reading, Writing };
    struct PendingFile;
    struct FileImage;

    TXlsPreservedItems* preserved_ = nullptr;
    bool preserveMacros_ = false;
    Mode mode_ = Mode::Closed;
    bool compound_ = false;
    TExcelVersion version_ = xvNone;
    std::string fileName_;
    std::string streamName_;
    std::uint64_t streamSize_ = 0;
    // Written data; when reading, a copied workbook stream whose sectors were scattered.
    std::vector<std::uint8_t> data_;
    // The file read, mapped or copied; view_ (the workbook stream) lies in it or in data_.
    std::unique_ptr<FileImage> image_;
    std::span<const std::uint8_t> view_;
    // Writing: stream bytes already in the temporary file (a large stream goes there as it
    // grows, straight after the header); data_ holds the bytes that follow.
    std::size_t flushed_ = 0;
    std::size_t pos_ = 0;
    // Split writing: header position of the current record, data bytes in it, limit (-1: off).
    std::size_t splitHeaderPos_ = 0;
    std::int64_t splitWritten_ = 0;
    int splitMax_ = -1;
    std::unique_ptr<PendingFile> pending_;

    static std::unique_ptr<FileImage> LoadFile(const std::string& fileName);
    void OpenImage();
    void Reset();
    void PutBytes(const std::uint8_t* bytes, std::size_t count);
    void WriteAt(std::size_t pos, const std::uint8_t* bytes, std::size_t count);
    void Spill();
    std::size_t StreamSize() const { return flushed_ + data_.size(); }
    // File offset of the stream's first byte while writing.
    std::size_t StreamBase() const { return compound_ ? cfb::kHeaderSize : 0; }
    static constexpr std::size_t kSpillSize = 1 << 20;
    static constexpr std::size_t kDirectSize = 64 * 1024; // above the mini stream's limit
    void PatchLength(std::size_t headerPos, std::uint16_t length);
};

} // namespace tw::xls
