#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zorvi {

class CZorviDoc;
class StatusReporter;
class ViewSettings;

// The picture as a vector file, SVG or PDF: the lattice drawn through the same painters and
// the same Surface as the raster pictures (QPainterSurface over a painter on QSvgGenerator or
// QPdfWriter), at the picture's own size W x H, values written as text where they are shown.
// The file goes through SafeFileWriter: it is complete, or the old one stays as it was.
class VectorExporter {
  public:
    enum class Format { Svg, Pdf };

    // Beyond this many elements a vector file is refused: every element becomes a drawing
    // command of its own, some hundred bytes, and viewers choke on such files long before.
    static constexpr std::int64_t kMaxElements = std::int64_t{1} << 20;

    // The format the path's extension names (svg or pdf, in any case), or none.
    static std::optional<Format> FormatOf(const QString& path);
    // Whether a lattice of this many elements may be written as a vector file.
    static bool Allowed(std::int64_t elements) { return elements <= kMaxElements; }
    // The message that refuses a lattice of this many elements.
    static QString RefusalText(std::int64_t elements);

    // Writes the document's picture to path in format. Refuses (with RefusalText) lattices
    // above kMaxElements and fails when the document has no picture. The progress bar follows
    // the drawing. On failure returns false, leaves no new file and puts the reason into error.
    static bool Write(const CZorviDoc& doc, const ViewSettings& settings, const QString& path,
                      Format format, StatusReporter* status, QString* error);
};

}  // namespace zorvi
