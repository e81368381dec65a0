#include "ParameterFile.h"

#include <cstring>

#include "SimulationParameters.h"

namespace zorvi {

namespace {

template <typename T>
void Put(std::vector<std::uint8_t>& out, T v) {
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));  // the machine is little-endian, as the format
    out.insert(out.end(), b, b + sizeof(T));
}

class Reader {
  public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    template <typename T>
    bool Get(T& v) {
        if (pos_ + sizeof(T) > bytes_.size()) return false;
        std::memcpy(&v, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

std::vector<std::uint8_t> ParameterFile::Encode(const Contents& c) {
    std::vector<std::uint8_t> out;
    out.reserve(kVersion2Size);
    Put<std::uint32_t>(out, (kTag << 16) | 2u);
    Put(out, c.size);
    Put(out, c.prob);
    Put(out, c.mode);
    Put(out, c.nextColour);
    Put(out, c.seed);
    Put(out, c.latticeType);
    return out;
}

ParameterFile::Parsed ParameterFile::Decode(const std::vector<std::uint8_t>& bytes) {
    Parsed r;
    if (bytes.empty()) {
        r.status = Status::Empty;
        return r;
    }
    Reader in(bytes);
    std::uint32_t head = 0;
    if (!in.Get(head)) {
        // Too short even for the tag: the framework's read error.
        r.status = Status::Truncated;
        return r;
    }
    if ((head >> 16) != kTag) {
        r.status = Status::WrongFormat;
        return r;
    }
    r.contents.version = static_cast<std::uint16_t>(head & 0xFFFF);
    if (r.contents.version != 1 && r.contents.version != 2) {
        r.status = Status::WrongVersion;
        return r;
    }
    Contents& c = r.contents;
    bool complete = in.Get(c.size) && ++r.fieldsRead && in.Get(c.prob) && ++r.fieldsRead &&
                    in.Get(c.mode) && ++r.fieldsRead && in.Get(c.nextColour) && ++r.fieldsRead &&
                    in.Get(c.seed) && ++r.fieldsRead;
    if (complete && c.version == 2) complete = in.Get(c.latticeType) && ++r.fieldsRead;
    // A value the program cannot run with refuses the whole file, read in full or not.
    if ((r.fieldsRead > 0 && !SimulationParameters::ValidSize(c.size)) ||
        (r.fieldsRead > 5 && !SimulationParameters::ValidKind(c.latticeType))) {
        r.status = Status::OutOfRange;
        return r;
    }
    r.status = complete ? Status::Ok : Status::Truncated;
    return r;
}

std::string ParameterFile::Message(Status status) {
    switch (status) {
        case Status::WrongFormat:
            return "ファイル形式が異なります。";
        case Status::WrongVersion:
            return "ファイルのバージョンが一致しません。";
        case Status::OutOfRange:
            return "ファイルの値が範囲外です。";
        default:
            return {};
    }
}

}  // namespace zorvi
