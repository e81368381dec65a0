#include "LatticeTable.h"

#include <cinttypes>
#include <cstdio>

#include "CZorviDoc.h"
#include "ProgressMeter.h"
#include "SafeFileWriter.h"

namespace zorvi {

namespace {

constexpr std::size_t kChunk = 1u << 20;

// A drawn value at full precision; the carpet's removed elements read 1.1.
void FormatValue(double v, char* buf, std::size_t size) {
    if (v == Lattice::kHoleValue)
        std::snprintf(buf, size, "1.1");
    else
        std::snprintf(buf, size, "%.17g", v);
}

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
        ok = ok && sink(chunk);
        chunk.clear();
    };
    char line[256];
    char value[40];
    const char s = separator;
    auto put = [&](int n) {
        chunk.append(line, static_cast<std::size_t>(n));
        if (chunk.size() >= kChunk - sizeof line) flush();
    };
    ProgressMeter meter(status);
    const bool bonds = !doc.bonds.empty();
    const std::int64_t count = bonds ? doc.bonds.size() : doc.sites.size();
    meter.Reset();
    meter.Begin(count, 0);
    if (bonds) {
        static const char* const kNames[] = {"index", "x1",   "y1",     "x2",
                                             "y2",    "open", "colour", "value"};
        chunk += Header(kNames, 8, s);
        for (std::int64_t i = 0; ok && i < count; ++i) {
            const BondRecord b = doc.bonds[i];
            FormatValue(b.value, value, sizeof value);
            put(std::snprintf(line, sizeof line, "%" PRId64 "%c%d%c%d%c%d%c%d%c%d%c%d%c%s\n", i, s,
                              b.end1.x, s, b.end1.y, s, b.end2.x, s, b.end2.y, s, b.open ? 1 : 0, s,
                              int{b.colour}, s, value));
            meter.Reach(i);
        }
    } else {
        static const char* const kNames[] = {"index", "x", "y", "open", "colour", "value"};
        chunk += Header(kNames, 6, s);
        for (std::int64_t i = 0; ok && i < count; ++i) {
            const SiteRecord r = doc.sites[i];
            FormatValue(r.value, value, sizeof value);
            put(std::snprintf(line, sizeof line, "%" PRId64 "%c%d%c%d%c%d%c%d%c%s\n", i, s, r.x, s,
                              r.y, s, r.open ? 1 : 0, s, int{r.colour}, s, value));
            meter.Reach(i);
        }
    }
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
