/*
 * Converts the run parameters to and from a small packed binary record and reads such a record
 * from disk. Load only fetches the bytes; Decode checks the tag, then the version, then takes the
 * fields in a fixed order and counts them. OutOfRangeFields uses that count to judge just the
 * fields that were really read. Encode and Decode must keep the same order and types, because
 * nothing in the bytes identifies a field.
 */
#include "ParameterFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/lattice/SimulationParameters.h"
#include "engine/system/UiText.h"

namespace zorvi {

namespace {

// The width written is sizeof(T), so the type of each Contents member fixes the file layout;
// changing one changes the format.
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
        // A read that does not fit leaves v and the position untouched, so a missing field keeps
        // its default from Contents.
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
    // The tag fills the upper half and the version the lower: 0xABCD0002, stored as the bytes 02
    // 00 CD AB.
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
    // Stored before the check, so the result carries the version found even when it is refused.
    r.contents.version = static_cast<std::uint16_t>(head & 0xFFFF);
    if (r.contents.version != 1 && r.contents.version != 2) {
        r.status = Status::WrongVersion;
        return r;
    }
    Contents& c = r.contents;
    // The chain stops at the first field that does not fit, and each pre-increment yields a
    // nonzero count, so counting never breaks it. With 16 bytes the head, size and prob fit, mode
    // does not, and fieldsRead ends at 2.
    bool complete = in.Get(c.size) && ++r.fieldsRead && in.Get(c.prob) && ++r.fieldsRead &&
                    in.Get(c.mode) && ++r.fieldsRead && in.Get(c.nextColour) && ++r.fieldsRead &&
                    in.Get(c.seed) && ++r.fieldsRead;
    // A version 1 record ends after seed, and latticeType keeps its default of 0.
    if (complete && c.version == 2) complete = in.Get(c.latticeType) && ++r.fieldsRead;
    // A value the program cannot run with refuses the whole file, read in full or not.
    for (const Field& f : OutOfRangeFields(c, r.fieldsRead)) {
        // Mode and next colour are listed with refused false, so bad values there still decode as
        // Ok.
        if (f.refused) {
            r.status = Status::OutOfRange;
            return r;
        }
    }
    r.status = complete ? Status::Ok : Status::Truncated;
    return r;
}

std::vector<ParameterFile::Field> ParameterFile::OutOfRangeFields(const Contents& c,
                                                                  int fieldsRead) {
    std::vector<Field> out;
    // Fields count from 0 in file order, so field k is judged only when fieldsRead > k; otherwise
    // a default would be checked instead of file data.
    if (fieldsRead > 0 && !SimulationParameters::ValidSize(c.size))
        out.push_back({"size", std::to_string(c.size), "1 to 10000", true});
    if (fieldsRead > 1 && !SimulationParameters::ValidProb(c.prob)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", c.prob);
        out.push_back({"prob", text, "0 to 1", true});
    }
    if (fieldsRead > 2 && c.mode != 0 && c.mode != 1)
        out.push_back({"mode", std::to_string(c.mode), "1 bond, 0 site", false});
    if (fieldsRead > 3 && (c.nextColour < 1 || c.nextColour > 126))
        out.push_back({"next_colour", std::to_string(c.nextColour), "1 to 126", false});
    if (fieldsRead > 5 && !SimulationParameters::ValidKind(c.latticeType))
        out.push_back({"lattice", std::to_string(c.latticeType), "0 to 3", true});
    return out;
}

bool ParameterFile::Load(const std::string& path, Loaded& loaded, std::string& error) {
    // Opened without blocking (a pipe with no writer would wait for one), then checked.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    int err = 0;
    // Checks the open descriptor rather than the path, so the file examined is the one that is
    // read.
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = "Not a regular file";
    // error doubles as the failure flag here and in the return value, so the caller must pass it
    // in empty.
    if (err == 0 && error.empty()) {
        std::uint8_t buf[kVersion2Size + 1];
        std::size_t got = 0;
        // read may deliver less than asked, so the loop runs until the buffer is full, the file
        // ends or an error other than an interruption occurs.
        while (got < sizeof buf) {
            const ssize_t n = read(fd, buf + got, sizeof buf - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) err = errno;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // A file of 30 bytes or more fills the buffer; longer becomes true and only the first 29
        // bytes are kept.
        loaded.longer = got > kVersion2Size;
        loaded.bytes.assign(buf, buf + std::min(got, kVersion2Size));
    }
    close(fd);
    // The code was saved in err because close may overwrite errno.
    if (err != 0) error = std::strerror(err);
    return error.empty();
}

std::string ParameterFile::Message(Status status) {
    switch (status) {
        case Status::WrongFormat:
            return ZORVI_TEXT("engine", "ファイル形式が異なります。");
        case Status::WrongVersion:
            return ZORVI_TEXT("engine", "ファイルのバージョンが一致しません。");
        case Status::OutOfRange:
            return ZORVI_TEXT("engine", "ファイルの値が範囲外です。");
        default:
            return {};
    }
}

}  // namespace zorvi
