#include <gtest/gtest.h>

#include "ParameterFile.h"

using zorvi::ParameterFile;
using Status = ParameterFile::Status;
using Bytes = std::vector<std::uint8_t>;

TEST(ParameterFile, WritesTheTwentyNineBytesOfVersionTwo) {
    ParameterFile::Contents c;  // N = 25, p = 0.5, bond, colour 1, seed 0, square
    const Bytes expected = {0x02, 0x00, 0xCD, 0xAB, 0x19, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, 0x01, 0x00, 0x00, 0x00,
                            0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(ParameterFile::Encode(c), expected);
}

TEST(ParameterFile, RoundTripKeepsEveryBitOfTheProbability) {
    ParameterFile::Contents c;
    c.size = 10000, c.prob = 0.59274621, c.mode = 0, c.nextColour = 126, c.seed = 0xFFFFFFFEu,
    c.latticeType = 3;
    const auto parsed = ParameterFile::Decode(ParameterFile::Encode(c));
    ASSERT_EQ(parsed.status, Status::Ok);
    EXPECT_EQ(parsed.contents.prob, 0.59274621);
    EXPECT_EQ(parsed.contents.size, 10000);
    EXPECT_EQ(parsed.contents.seed, 0xFFFFFFFEu);
    EXPECT_EQ(parsed.contents.latticeType, 3);
    EXPECT_EQ(parsed.contents.nextColour, 126);
}

TEST(ParameterFile, RefusedAndShortFiles) {
    Bytes v2 = ParameterFile::Encode({});
    Bytes v1(v2.begin(), v2.begin() + 25);
    v1[0] = 1;
    struct Case {
        const char* what;
        Bytes bytes;
        Status status;
        int fields;
    };
    Bytes v3 = v2;
    v3[0] = 3;
    Bytes wrongTag = v2;
    wrongTag[3] = 0xAC;
    Bytes hugeSize = v2;
    hugeSize[6] = 0x7F;  // Size 0x7F0019
    Bytes zeroSize = v2;
    zeroSize[4] = 0;
    Bytes badKind = v2;
    badKind[25] = 4;
    const std::vector<Case> cases = {
        {"version 1", v1, Status::Ok, 5},
        {"empty", {}, Status::Empty, 0},
        {"tag and ten bytes", Bytes(v2.begin(), v2.begin() + 14), Status::Truncated, 1},
        {"three bytes", Bytes(v2.begin(), v2.begin() + 3), Status::Truncated, 0},
        {"version 2 without lattice", Bytes(v2.begin(), v2.begin() + 27), Status::Truncated, 5},
        {"version 3", v3, Status::WrongVersion, 0},
        {"wrong tag", wrongTag, Status::WrongFormat, 0},
        {"size out of range", hugeSize, Status::OutOfRange, 6},
        {"size zero", zeroSize, Status::OutOfRange, 6},
        {"lattice out of range", badKind, Status::OutOfRange, 6},
    };
    for (const auto& c : cases) {
        const auto parsed = ParameterFile::Decode(c.bytes);
        EXPECT_EQ(parsed.status, c.status) << c.what;
        if (c.status == Status::Ok || c.status == Status::Truncated) {
            EXPECT_EQ(parsed.fieldsRead, c.fields) << c.what;
        }
    }
    EXPECT_EQ(ParameterFile::Message(Status::WrongFormat), "ファイル形式が異なります。");
    EXPECT_EQ(ParameterFile::Message(Status::WrongVersion), "ファイルのバージョンが一致しません。");
}
