// libFuzzer target: the parameter-file reader, as the document uses it, on any bytes.
// Properties checked beyond "no crash, no hang, no sanitizer report":
// - a file read in full with status Ok holds only values the program can run with;
// - writing what was read and reading it again gives the same values, to the last bit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/document/ParameterFile.h"

using zorvi::ParameterFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The reader never sees more than a version 2 file (ParameterFile::Load bounds it).
    const std::vector<std::uint8_t> bytes(data,
                                          data + std::min(size, ParameterFile::kVersion2Size));
    const ParameterFile::Parsed parsed = ParameterFile::Decode(bytes);
    if (parsed.fieldsRead < 0 || parsed.fieldsRead > 6) std::abort();
    if (parsed.status != ParameterFile::Status::Ok) return 0;
    for (const auto& f : ParameterFile::OutOfRangeFields(parsed.contents, parsed.fieldsRead))
        if (f.refused) std::abort();
    const auto again = ParameterFile::Decode(ParameterFile::Encode(parsed.contents));
    const auto& a = parsed.contents;
    const auto& b = again.contents;
    if (again.status != ParameterFile::Status::Ok || a.size != b.size ||
        std::memcmp(&a.prob, &b.prob, sizeof a.prob) != 0 || a.mode != b.mode ||
        a.nextColour != b.nextColour || a.seed != b.seed ||
        (a.version == 2 && a.latticeType != b.latticeType))
        std::abort();
    return 0;
}
