#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <random>
#include <vector>

#include "AreaAverage.h"
#include "render/ImageReducer.h"

using namespace zorvi;
using zorvi::testing::ExpectAreaAverage;

namespace {

QImage Noise(int w, int h, unsigned seed) {
    QImage image(w, h, QImage::Format_RGB888);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgb(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                                static_cast<int>(rng() % 256)));
    return image;
}

}  // namespace

// Shrinking by whole and uneven factors, growing (a plain copy), one axis each way, the
// same size, and a single pixel.
TEST(ImageReducer, EveryPixelIsTheAreaAverageOfWhatItCovers) {
    struct Case {
        int sw, sh, tw, th;
    };
    for (const Case c : {Case{12, 8, 4, 2}, Case{7, 5, 3, 2}, Case{23, 17, 5, 7}, Case{5, 3, 12, 7},
                         Case{9, 4, 4, 9}, Case{6, 6, 6, 6}, Case{11, 13, 1, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th);
        const QImage source = Noise(c.sw, c.sh, static_cast<unsigned>(c.sw * 100 + c.th));
        const QImage reduced = ImageReducer::Reduce(source, QSize(c.tw, c.th));
        ASSERT_EQ(reduced.size(), QSize(c.tw, c.th));
        ExpectAreaAverage(source, reduced);
    }
}

// A fine stripe pattern is where a bilinear stretch goes wrong: shrunk by 3, alternate black
// and white columns must come out as even greys, not as stripes.
TEST(ImageReducer, FineStripesBecomeAnEvenGrey) {
    QImage stripes(300, 90, QImage::Format_RGB888);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 300; ++x)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage reduced = ImageReducer::Reduce(stripes, QSize(100, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) {
            // Three columns: two of one kind, one of the other.
            const int grey = qRed(reduced.pixel(x, y));
            ASSERT_TRUE(grey == 85 || grey == 170) << x << "," << y << ": " << grey;
        }
}

TEST(ImageReducer, SameResultForAnyThreadsAndForAPictureInSixteenBits) {
    const QImage source = Noise(301, 257, 7);
    const QImage one = ImageReducer::Reduce(source, QSize(97, 71), 1);
    EXPECT_EQ(ImageReducer::Reduce(source, QSize(97, 71), 3), one);
    const QImage narrow = source.convertToFormat(QImage::Format_RGB16);
    EXPECT_EQ(
        ImageReducer::Reduce(narrow, QSize(97, 71), 2),
        ImageReducer::Reduce(narrow.convertToFormat(QImage::Format_RGB888), QSize(97, 71), 1));
    EXPECT_TRUE(ImageReducer::Reduce(QImage(), QSize(3, 3)).isNull());
    EXPECT_TRUE(ImageReducer::Reduce(source, QSize(0, 3)).isNull());
}
