// Bodies of the fuzz targets, shared with the unit test that replays kept regression inputs.
// Each must return normally or throw std::exception; anything else is a fault.
#pragma once

#include "xls/Biff8Writer.h"
#include "xls/Cfb.h"
#include "xls/PackageReader.h"
#include "xls/XlsWorkbook.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace tw::fuzz {

namespace detail {

inline void Walk(const xls::cfb::CompoundFileReader& r, std::uint32_t storage) {
    for (auto& e : r.Elements(storage)) {
        if (e.Type == xls::cfb::EntryType::Storage)
            Walk(r, e.Id);
        else if (r.ReadStream(e.Id).size() != e.Size)
            throw std::logic_error("stream read with a size other than its entry's");
    }
}

// Element order may differ: a damaged file need not keep its elements sorted.
inline bool SameTree(const xls::cfb::Entry& a, const xls::cfb::Entry& b) {
    if (a.Type != b.Type || a.Data != b.Data || a.Children.size() != b.Children.size())
        return false;
    auto sorted = [](const xls::cfb::Entry& e) {
        std::vector<const xls::cfb::Entry*> v;
        for (auto& c : e.Children) v.push_back(&c);
        std::sort(v.begin(), v.end(),
                  [](auto* x, auto* y) { return xls::cfb::CompareNames(x->Name, y->Name) < 0; });
        return v;
    };
    const auto x = sorted(a), y = sorted(b);
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i]->Name != y[i]->Name || x[i]->Clsid != y[i]->Clsid ||
            x[i]->StateBits != y[i]->StateBits || !SameTree(*x[i], *y[i]))
            return false;
    return true;
}

} // namespace detail

// The container reader on arbitrary bytes; whatever it reads must survive writing and reading
// again unchanged.
inline void FuzzContainer(const std::uint8_t* data, std::size_t size) {
    xls::cfb::Entry tree;
    try {
        xls::cfb::CompoundFileReader r(std::vector<std::uint8_t>(data, data + size));
        detail::Walk(r, xls::cfb::CompoundFileReader::RootId);
        tree = r.CopyStorage(xls::cfb::CompoundFileReader::RootId);
    } catch (const xls::cfb::ECfbError&) {
        return;
    }
    std::vector<std::uint8_t> image;
    try {
        image = xls::cfb::BuildCompoundFile(tree);
    } catch (const xls::cfb::ECfbError&) {
        return; // names the writer refuses (duplicates, empty, too long)
    }
    xls::cfb::CompoundFileReader again(std::move(image));
    const xls::cfb::Entry copy = again.CopyStorage(xls::cfb::CompoundFileReader::RootId);
    tree.Name = copy.Name;
    tree.Clsid = copy.Clsid;
    tree.StateBits = copy.StateBits;
    if (!detail::SameTree(tree, copy))
        throw std::logic_error("written tree reads back differently");
}

// The whole workbook reader (container and records) on a file holding the bytes.
inline void FuzzWorkbook(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/tabwell-fuzz-" +
               std::to_string(::getpid()) + ".xls";
    }();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    xls::TXlsWorkbook book;
    book.Filename = path;
    book.PreserveMacros = size % 2 == 1; // both paths of the container
    bool read = true;
    try {
        book.Read();
    } catch (const std::exception&) {
        read = false;
    }
    std::remove(path.c_str());
    if (!read) return;
    // What was read must be usable: formula tokens of shared formulas are only worked out here.
    book.ShowFormulas = true;
    for (int i = 0; i < book.Sheets.Count(); ++i) {
        const xls::TSheet& sheet = book.Sheets[i];
        sheet.Cells().ForEach([&](const xls::TCell& cell, int col, int row) {
            sheet.GetCellText(col, row);
            sheet.GetCellNumber(col, row);
            if (cell.IsFormula()) xls::FormulaText(sheet.Formula(cell).Tokens.Bytes());
        });
    }
    try {
        xls::ComposeBiff8Stream(book);
    } catch (const xls::EXlsError&) {
    }
}

// The .xlsx and .ods reader on bytes in memory; whatever it reads must be usable and writable.
inline void FuzzPackage(const std::uint8_t* data, std::size_t size) {
    xls::TXlsWorkbook book;
    book.Clear();
    try {
        xls::ReadPackage(book, std::span<const std::uint8_t>(data, size));
    } catch (const xls::EXlsError&) {
        return;
    }
    for (int i = 0; i < book.Sheets.Count(); ++i) {
        const xls::TSheet& sheet = book.Sheets[i];
        sheet.Cells().ForEach([&](const xls::TCell&, int col, int row) {
            sheet.GetCellText(col, row);
            sheet.GetCellWideText(col, row);
            sheet.GetCellNumber(col, row);
        });
        for (const auto& m : sheet.MergedCells)
            if (m->Col1 > m->Col2 || m->Row1 > m->Row2 || m->Col2 > xls::kMaxCol ||
                m->Row2 > xls::kMaxRow)
                throw std::logic_error("merged range outside the sheet");
    }
    try {
        xls::ComposeBiff8Stream(book);
    } catch (const xls::EXlsError&) {
    }
}

} // namespace tw::fuzz
