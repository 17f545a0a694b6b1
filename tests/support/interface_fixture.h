// Buttons for fixture scenes, each laid out in a cell of its own, so that a test presses every
// one where it is drawn (Harness::click) without another fixture button covering it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/core.h"
#include "platform/ui.h"

namespace cb::test {

// Gives `object` a 36x16 LayoutRect in the next free cell of a 40x20 grid over the reference
// screen, counted by the laid-out objects already in the world.
inline Object& place_in_own_cell(World& world, Object& object) {
    std::size_t placed = 0;
    for (Object* o : world.objects())
        if (o != &object && o->get<LayoutRect>()) ++placed;
    constexpr std::size_t kColumns = 32;
    auto& rect = object.add<LayoutRect>();
    rect.anchor = {0, 0};
    rect.size = {36, 16};
    const std::size_t column = placed % kColumns;
    const std::size_t row = placed / kColumns;
    rect.anchored_position = {20.0f + 40.0f * static_cast<float>(column), 10.0f + 20.0f * static_cast<float>(row)};
    return object;
}

// An object with a Button, in a cell of its own.
inline Object& add_button(World& world, const std::string& name, Object* parent = nullptr) {
    Object& o = world.create(name, parent);
    o.add<Button>();
    return place_in_own_cell(world, o);
}

}  // namespace cb::test
