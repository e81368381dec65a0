#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zorvi {

class CZorviDoc;
class StatusReporter;

// The lattice as a table of numbers: a header row, then one row per element in array order.
// Bonds: index, x1, y1, x2, y2, open, colour, value; sites: index, x, y, open, colour, value.
// Open is 0 or 1, the value is written at full precision ("%.17g") and the carpet's removed
// elements read 1.1. zorvi-cli run --dump writes it tab-separated, the desktop program's data
// export comma-separated (no field ever holds a separator, so no quoting is needed).
class LatticeTable {
  public:
    // Hands the text to sink in chunks of about a megabyte; a sink returning false stops the
    // writing. The progress bar (when status is given) follows the rows. Returns false when
    // the sink failed. A document without a lattice gives the site header alone.
    static bool Write(const CZorviDoc& doc, char separator,
                      const std::function<bool(std::string_view)>& sink, StatusReporter* status);

    // Writes the table to path through SafeFileWriter: the file is complete or the old one
    // stays. On failure *error (when given) holds the system's reason.
    static bool WriteFile(const CZorviDoc& doc, char separator, const std::string& path,
                          StatusReporter* status, std::string* error);
};

}  // namespace zorvi
