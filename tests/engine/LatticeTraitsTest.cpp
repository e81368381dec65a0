/*
 * Checks the links between neighbouring lattice rows in two ways. The first test compares them,
 * for every kind and a few small sizes, with a reference model: once as bond records in their
 * order and once as a set of neighbouring columns. The second needs no model and compares the
 * range look-ups with a plain search over the same Lower and Upper values.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ReferenceModel.h"
#include "engine/lattice/LatticeTraits.h"

using namespace zorvi;

// The links between two rows, read from the traits, are the literal model's cross records in
// record order (bond lattices) and its neighbours in the next row (site lattices).
TEST(LatticeTraits, LinksAreTheCrossRecordsAndTheNeighboursOfTheNextRow) {
    for (int kind = 0; kind < 4; ++kind) {
        for (int n : {1, 2, 3, 6}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " n " << n);
            reference::Model m;
            m.kind = kind, m.n = n, m.bonds = true;
            reference::Fill(m);
            const int width = reference::Width(m);
            // There are n gaps between rows, each with equally many cross records, so link j of
            // gap y is record firstCross + y * perRow + j. With 4 per row, link 1 of gap 2 is
            // firstCross + 9.
            const std::int64_t perRow = (m.Count() - m.firstCross) / n;  // cross records per row
            for (int y = 0; y < n; ++y) {
                const RowLinks& links = TraitsOf(kind).Above(y);
                // Compares addresses: the gap seen from either of its rows must be the same
                // object, not an equal copy.
                EXPECT_EQ(&links, &TraitsOf(kind).Below(y + 1));
                // Must hold before the loop, whose record index relies on it.
                ASSERT_EQ(links.Count(width), perRow);
                std::set<std::pair<int, int>> fromLinks, fromModel;
                for (int j = 0; j < links.Count(width); ++j) {
                    const BondRecord& b =
                        m.bondRecords[static_cast<std::size_t>(m.firstCross + y * perRow + j)];
                    EXPECT_EQ(b.end1.y, y);
                    EXPECT_EQ(b.end2.y, y + 1);
                    EXPECT_EQ(links.Lower(j), b.end1.x) << "link " << j;
                    EXPECT_EQ(links.Upper(j), b.end2.x) << "link " << j;
                    fromLinks.insert({links.Lower(j), links.Upper(j)});
                }
                for (int x = 0; x < width; ++x)
                    for (auto [nx, ny] : reference::SiteNeighbours(m, x, y))
                        if (ny == y + 1) fromModel.insert({x, nx});
                EXPECT_EQ(fromLinks, fromModel);
            }
        }
    }
}

// The range look-ups agree with a search over the links.
TEST(LatticeTraits, RangeLookUpsAgreeWithASearch) {
    for (const LatticeTraits& t : kLatticeTraits) {
        for (const RowLinks& links : t.links) {
            const int width = 14, count = links.Count(width);
            // Starts one column before the row and ends one past it, so that look-ups with no
            // match inside the row are tried too.
            for (int x = -1; x <= width; ++x) {
                int firstUpper = -1, lastUpper = -1, firstLower = -1, lastLower = -1;
                // Running downwards leaves the smallest matching j, and the upward loop below
                // leaves the largest. Both go past count because the look-ups are not told the
                // width and may answer with a link beyond the row's end. Where nothing matches, -1
                // stays.
                for (int j = count + 3; j >= 0; --j) {
                    if (links.Upper(j) >= x) firstUpper = j;
                    if (links.Lower(j) >= x) firstLower = j;
                }
                for (int j = 0; j < count + 3; ++j) {
                    if (links.Upper(j) <= x) lastUpper = j;
                    if (links.Lower(j) <= x) lastLower = j;
                }
                EXPECT_EQ(links.FirstUpperFrom(x), firstUpper) << x;
                EXPECT_EQ(links.LastUpperTo(x), lastUpper) << x;
                EXPECT_EQ(links.FirstLowerFrom(x), firstLower) << x;
                EXPECT_EQ(links.LastLowerTo(x), lastLower) << x;
            }
        }
    }
}
