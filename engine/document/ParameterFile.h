#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvi {

// The 29-byte parameter file: tag and version, Size, Prob, Mode, nextColour, seed and (from
// version 2) LatticeType, little-endian and without gaps. Version 2 is written; versions 1
// and 2 are read.
class ParameterFile {
  public:
    static constexpr std::uint32_t kTag = 0xABCD;
    static constexpr std::size_t kVersion1Size = 25;
    static constexpr std::size_t kVersion2Size = 29;

    struct Contents {
        std::uint16_t version = 2;
        std::int32_t size = 25;
        double prob = 0.5;
        std::int32_t mode = 1;
        std::uint8_t nextColour = 1;
        std::uint32_t seed = 0;
        std::int32_t latticeType = 0;  // version 2 only
    };

    enum class Status {
        Ok,
        Empty,         // nothing to read: the parameters stay
        WrongFormat,   // the tag is not 0xABCD
        WrongVersion,  // a version other than 1 and 2
        OutOfRange,    // Size outside 1..10000, Prob not in [0, 1] or LatticeType outside 0..3
        Truncated,     // ends before the last field of its version
    };

    struct Parsed {
        Status status = Status::Ok;
        Contents contents;
        // Fields read before a truncated file ended, in file order (0 Size, 1 Prob, 2 Mode,
        // 3 nextColour, 4 seed, 5 LatticeType).
        int fieldsRead = 0;
    };

    static std::vector<std::uint8_t> Encode(const Contents& c);
    static Parsed Decode(const std::vector<std::uint8_t>& bytes);

    // A field outside the values the program works with: its name as `params read` prints
    // it, its value as text and the values allowed.
    struct Field {
        std::string name;
        std::string value;
        std::string allowed;
        bool refused;  // the document refuses the file; else it brings the value into range
    };
    // The fields of c outside their ranges, of the first fieldsRead fields (file order).
    static std::vector<Field> OutOfRangeFields(const Contents& c, int fieldsRead = 6);

    // The first bytes of the file at path: at most the size of a version 2 file, plus one
    // byte that tells whether the file is longer. Only a regular file is read; a folder, a
    // pipe or a device is refused before anything could block. Bytes after the last field
    // are not part of the format: the reader ignores them, as it ignores anything beyond
    // the 29th byte. On failure returns false with the system's reason in error.
    struct Loaded {
        std::vector<std::uint8_t> bytes;  // at most kVersion2Size
        bool longer = false;              // the file has bytes beyond kVersion2Size
    };
    static bool Load(const std::string& path, Loaded& loaded, std::string& error);

    // The program's message for a refused file, or empty.
    static std::string Message(Status status);
};

}  // namespace zorvi
