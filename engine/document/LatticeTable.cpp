/*
 * Turns a document's lattice into separator-delimited text and hands it on in large chunks. Write
 * picks the bond or the site layout, formats each record through a small on-stack Row, appends it
 * to one shared buffer and passes that buffer to the sink whenever it is nearly full. A sink that
 * returns false ends the row loop. WriteFile supplies a sink that feeds a SafeFileWriter and
 * commits only after the whole table has gone through.
 */
#include "LatticeTable.h"

#include <algorithm>
#include <charconv>

#include "CZorviDoc.h"
#include "engine/lattice/ProgressMeter.h"
#include "engine/system/SafeFileWriter.h"

namespace zorvi {

namespace {

constexpr std::size_t kChunk = 1u << 20;

// One row of the table, built with to_chars: the same text as printf's "%d" and "%.17g", at a
// fraction of the cost over millions of rows.
class Row {
  public:
    explicit Row(char separator) : separator_(separator) {}
    Row& Int(std::int64_t v) {
        // p_ still at buf_ marks the first field, the only one without a separator before it.
        if (p_ != buf_) *p_++ = separator_;
        p_ = std::to_chars(p_, buf_ + sizeof buf_, v).ptr;
        return *this;
    }
    // A drawn value at full precision; the carpet's removed elements read 1.1.
    Row& Value(double v) {
        *p_++ = separator_;
        // At 17 digits the double 1.1 would print as 1.1000000000000001, so the marker is copied
        // as fixed text.
        if (v == Lattice::kHoleValue) {
            static constexpr char kHole[] = "1.1";
            p_ = std::copy(kHole, kHole + 3, p_);
        } else {
            p_ = std::to_chars(p_, buf_ + sizeof buf_, v, std::chars_format::general, 17).ptr;
        }
        *p_++ = '\n';
        return *this;
    }
    // The view points into buf_ and lives no longer than the Row, so put copies it at once.
    std::string_view Text() const { return {buf_, static_cast<std::size_t>(p_ - buf_)}; }

  private:
    // The longest row is a bond: seven integers of up to 20 characters, seven separators, a value
    // of up to 24 and the newline, 172 in all. Recount this when adding a column.
    char buf_[192];
    // Points into this object's own buffer; a copied Row would still point into the original, so
    // rows are passed by reference.
    char* p_ = buf_;
    char separator_;
};

std::string Header(const char* const* names, int count, char separator) {
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i) line += separator;
        line += names[i];
    }
    line += '\n';
    return line;
}

}  // namespace

bool LatticeTable::Write(const CZorviDoc& doc, char separator,
                         const std::function<bool(std::string_view)>& sink,
                         StatusReporter* status) {
    std::string chunk;
    chunk.reserve(kChunk);
    bool ok = true;
    auto flush = [&] {
        // After one failure the sink is not called again, and the chunk is emptied either way.
        ok = ok && sink(chunk);
        chunk.clear();
    };
    auto put = [&](const Row& row) {
        chunk.append(row.Text());
        // The margin of 256 exceeds the longest possible row, so an append stays within the
        // reserved capacity and the string does not reallocate.
        if (chunk.size() >= kChunk - 256) flush();
    };
    ProgressMeter meter(status);
    const bool bonds = !doc.bonds.empty();
    const std::int64_t count = bonds ? doc.bonds.size() : doc.sites.size();
    meter.Reset();
    meter.Begin(count, 0);
    if (bonds) {
        static const char* const kNames[] = {"index", "x1",   "y1",     "x2",
                                             "y2",    "open", "colour", "value"};
        chunk += Header(kNames, 8, separator);
        for (std::int64_t i = 0; ok && i < count; ++i) {
            const BondRecord b = doc.bonds[i];
            put(Row(separator)
                    .Int(i)
                    .Int(b.end1.x)
                    .Int(b.end1.y)
                    .Int(b.end2.x)
                    .Int(b.end2.y)
                    .Int(b.open ? 1 : 0)
                    .Int(b.colour)
                    .Value(b.value));
            meter.Reach(i);
        }
    } else {
        static const char* const kNames[] = {"index", "x", "y", "open", "colour", "value"};
        chunk += Header(kNames, 6, separator);
        for (std::int64_t i = 0; ok && i < count; ++i) {
            const SiteRecord r = doc.sites[i];
            put(Row(separator)
                    .Int(i)
                    .Int(r.x)
                    .Int(r.y)
                    .Int(r.open ? 1 : 0)
                    .Int(r.colour)
                    .Value(r.value));
            meter.Reach(i);
        }
    }
    // Sends the last partial chunk, which for an empty lattice is just the header. After a failed
    // sink the chunk is already empty.
    if (!chunk.empty()) flush();
    return ok;
}

bool LatticeTable::WriteFile(const CZorviDoc& doc, char separator, const std::string& path,
                             StatusReporter* status, std::string* error) {
    SafeFileWriter file(path);
    bool ok = file.Open();
    ok = ok &&
         Write(
             doc, separator,
             [&](std::string_view text) { return file.Write(text.data(), text.size()); }, status);
    ok = ok && file.Commit();
    // A failed file is removed when the writer goes.
    if (!ok && error) *error = file.Error().empty() ? std::string("write failed") : file.Error();
    return ok;
}

}  // namespace zorvi
