#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "render/ViewSettings.h"

namespace zorvi::view_fields {

// A form's value that is an entry of the view's settings table: the entry and the member.
template <class Values>
using Field = std::pair<ViewSettings::Index, int Values::*>;

// The form's values from the settings, entry by entry.
template <class Values, std::size_t N>
Values Read(const ViewSettings& view, const std::array<Field<Values>, N>& fields) {
    Values values;
    for (const auto& [index, member] : fields) values.*member = view.Value(index);
    return values;
}

// The form's values over the settings; an entry only marks a change where it differs.
template <class Values, std::size_t N>
void Write(const Values& values, ViewSettings& view, const std::array<Field<Values>, N>& fields) {
    for (const auto& [index, member] : fields) view.Set(index, values.*member);
}

}  // namespace zorvi::view_fields
