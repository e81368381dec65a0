/*
 * Checks how ViewSettings travels to and from a settings store. Load fills the table from the
 * store and brings some numbers into range; ApplyFrom takes over an edited copy, writes the
 * entries that differ and returns the change flags as a bit mask. The in-memory store's write log
 * shows which names were written and in what order.
 */
#include <gtest/gtest.h>

#include "engine/document/ChangeFlags.h"
#include "engine/system/MemorySettingsStore.h"
#include "render/ViewSettings.h"

using namespace zorvi;

TEST(ViewSettings, EmptyStoreGivesTheDefaultsInTableOrder) {
    MemorySettingsStore store;
    ViewSettings v;
    v.Load(store);
    const char* names[] = {"ViewMode",
                           "UnitLength",
                           "BMPFixedUnit",
                           "BMP_x",
                           "BMP_y",
                           "ColorMode",
                           "AutoSave",
                           "AutoSaveType",
                           "DrawDual",
                           "ShowProbability",
                           "ShowProbabilityFactor"};
    const int defaults[] = {0, 10, 0, 1024, 768, 2, 0, 1, 0, 0, 1};
    // Both arrays follow the Index order and need kCount entries each, now 11. A new setting must
    // be added to both, or this loop reads past their ends.
    for (int i = 0; i < ViewSettings::kCount; ++i) {
        EXPECT_EQ(v[i].name, names[i]);
        EXPECT_EQ(v[i].isReal, 0);
        EXPECT_EQ(v[i].Int(), defaults[i]);
    }
    // Loading only reads: the defaults are not written back to the store.
    EXPECT_TRUE(store.WriteLog().empty());
    EXPECT_EQ(v.UnitLength(), 10);
    EXPECT_EQ(v.Value(ViewSettings::kColorMode), 2);
    EXPECT_EQ(v.BMP_y(), 768);
}

TEST(ViewSettings, ReadsStoredValuesAndBringsNumbersIntoTheEditorsRanges) {
    MemorySettingsStore store;
    store.WriteInt("UnitLength", 0);
    store.WriteInt("ColorMode", 7);
    store.WriteInt("ShowProbabilityFactor", 0);
    ViewSettings v;
    v.Load(store);
    EXPECT_EQ(v.UnitLength(), 1);
    EXPECT_EQ(v.Value(ViewSettings::kColorMode), 7);  // used as it is
    // Zero is kept for the factor, while the same zero for UnitLength became 1.
    EXPECT_EQ(v.ShowProbabilityFactor(), 0);
    store.WriteInt("UnitLength", -40);
    v.Load(store);
    EXPECT_EQ(v.UnitLength(), 1);
    // Values edited by hand far above the editors' ranges are brought into them.
    store.WriteInt("UnitLength", 10000);
    store.WriteInt("ShowProbabilityFactor", 2147483647);
    store.WriteInt("BMP_x", 2147483647);
    // The smallest int is spelled as a subtraction because 2147483648 on its own does not fit an
    // int.
    store.WriteInt("BMP_y", -2147483647 - 1);
    v.Load(store);
    EXPECT_EQ(v.UnitLength(), 1000);
    EXPECT_EQ(v.ShowProbabilityFactor(), 1000);
    EXPECT_EQ(v.BMP_x(), 10000);
    EXPECT_EQ(v.BMP_y(), 5);
    EXPECT_EQ(v.Value(ViewSettings::kColorMode), 7);
}

// One row of the table: the edits made to a copy, the flags ApplyFrom must return and the names it
// must write.
struct ApplyCase {
    const char* what;
    std::vector<std::pair<ViewSettings::Index, int>> edits;
    int flags;
    std::vector<std::string> writes;  // in order
};

TEST(ViewSettings, ApplyFromTable) {
    using V = ViewSettings;
    // The numbers are sums of flag bits: 40 is 8 + 32, 35 is 1 + 2 + 32 and 33 is 1 + 32. BMP_x
    // alone is written but raises no flag. The write order depends neither on the order of the
    // edits nor on the Index order: ViewMode comes first in both, yet DrawDual is written before
    // it.
    const ApplyCase cases[] = {
        {"identical copy", {}, 0, {}},
        {"ColorMode", {{V::kColorMode, 3}}, 40, {"ColorMode"}},
        {"DrawDual and ViewMode",
         {{V::kViewMode, 1}, {V::kDrawDual, 1}},
         35,
         {"DrawDual", "ViewMode"}},
        {"ViewMode alone", {{V::kViewMode, 1}}, CHG_VIEW_MODE | CHG_VIEW_ANY, {"ViewMode"}},
        {"UnitLength and ViewMode",
         {{V::kViewMode, 1}, {V::kUnitLength, 20}},
         35,
         {"UnitLength", "ViewMode"}},
        {"BMP_x alone", {{V::kBMP_x, 640}}, 0, {"BMP_x"}},
        {"everything",
         {{V::kAutoSaveType, 3},
          {V::kAutoSave, 1},
          {V::kBMP_y, 5},
          {V::kBMP_x, 6},
          {V::kBMPFixedUnit, 1},
          {V::kViewMode, 1},
          {V::kUnitLength, 3},
          {V::kShowProbabilityFactor, 6},
          {V::kShowProbability, 1},
          {V::kColorMode, 0},
          {V::kDrawDual, 1}},
         1 | 2 | 8 | 32,
         {"DrawDual", "ColorMode", "ShowProbability", "ShowProbabilityFactor", "UnitLength",
          "ViewMode", "BMPFixedUnit", "BMP_x", "BMP_y", "AutoSave", "AutoSaveType"}},
        {"value display",
         {{V::kShowProbabilityFactor, 2}, {V::kShowProbability, 1}},
         33,
         {"ShowProbability", "ShowProbabilityFactor"}},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySettingsStore store;
        ViewSettings view;
        view.Load(store);
        // The copy starts equal to the view, so the edits are the only differences ApplyFrom can
        // find.
        ViewSettings copy = view;
        for (auto [i, v] : c.edits) copy.Set(i, v);
        EXPECT_EQ(view.ApplyFrom(copy, store), c.flags);
        EXPECT_EQ(store.WriteLog(), c.writes);
        for (int i = 0; i < ViewSettings::kCount; ++i) EXPECT_EQ(view[i].Int(), copy[i].Int());
        // Applying the same copy again changes and writes nothing.
        store.ClearWriteLog();
        EXPECT_EQ(view.ApplyFrom(copy, store), 0);
        EXPECT_TRUE(store.WriteLog().empty());
    }
}

TEST(ViewSettings, WrittenValuesAreReadBack) {
    MemorySettingsStore store;
    ViewSettings view;
    view.Load(store);
    ViewSettings copy = view;
    copy.Set(ViewSettings::kBMP_x, 333);
    copy.Set(ViewSettings::kUnitLength, 17);
    view.ApplyFrom(copy, store);
    // A fresh object has only the store to take these numbers from: 333 and 17 differ from the
    // defaults 1024 and 10.
    ViewSettings again;
    again.Load(store);
    EXPECT_EQ(again.BMP_x(), 333);
    EXPECT_EQ(again.UnitLength(), 17);
}
