// Finding components by type (by the numbers CB_COMPONENT gives, base classes included), and the
// order in which the frame and physics-step phases call components of many types.
#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"

namespace cb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An interface beside Component, as an SDK's listener is.
class Listener {
public:
    virtual ~Listener() = default;
    virtual int heard() const = 0;
};

// An abstract base without CB_COMPONENT of its own, as Collider is.
class Shape : public Component {
public:
    virtual int corners() const = 0;
};
class Square : public Shape {
    CB_COMPONENT(Square)
public:
    int corners() const override { return 4; }
};
class Triangle : public Shape, public Listener {
    CB_COMPONENT(Triangle)
public:
    int corners() const override { return 3; }
    int heard() const override { return 1; }
};
// A registered type with a registered type derived from it.
class Lamp : public Component {
    CB_COMPONENT(Lamp)
};
class BlinkingLamp : public Lamp {
    CB_COMPONENT(BlinkingLamp)
};
class Plain final : public Component {
    CB_COMPONENT(Plain)
};

// Every lookup answers as dynamic_cast does, whatever the order in which the types are first met.
template <class T>
std::vector<const Component*> by_cast(const Object& o) {
    std::vector<const Component*> out;
    for (const auto& c : o.components())
        if (dynamic_cast<const T*>(c.get())) out.push_back(c.get());
    return out;
}
template <class T>
std::vector<const Component*> by_get(const Object& o) {
    std::vector<const Component*> out;
    for (const T* c : o.get_all<T>()) out.push_back(dynamic_cast<const Component*>(c));
    return out;
}

using ComponentTypes = CoreFixture;

TEST_F(ComponentTypes, LookupsAgreeWithTheLanguageForExactTypesBasesAndInterfaces) {
    Object& o = world.create("o");
    // Base classes asked for before and after their derived types were first met.
    EXPECT_EQ(o.get<Shape>(), nullptr);
    o.add<Lamp>();
    EXPECT_EQ(o.get<BlinkingLamp>(), nullptr);
    auto& blinking = o.add<BlinkingLamp>();
    o.add<Triangle>();
    o.add<Plain>();
    auto& square = o.add<Square>();
    o.add<Lamp>();

    EXPECT_EQ(o.get<Lamp>(), o.components()[0].get());
    EXPECT_EQ(o.get<BlinkingLamp>(), &blinking);
    EXPECT_EQ(o.get<Shape>()->corners(), 3);
    EXPECT_EQ(o.get<Square>(), &square);
    EXPECT_EQ(o.get<Listener>()->heard(), 1);
    EXPECT_EQ(o.get<Component>(), o.components()[0].get());
    EXPECT_EQ(by_get<Lamp>(o), by_cast<Lamp>(o));
    EXPECT_EQ(by_get<BlinkingLamp>(o), by_cast<BlinkingLamp>(o));
    EXPECT_EQ(by_get<Shape>(o), by_cast<Shape>(o));
    EXPECT_EQ(by_get<Square>(o), by_cast<Square>(o));
    EXPECT_EQ(by_get<Triangle>(o), by_cast<Triangle>(o));
    EXPECT_EQ(by_get<Plain>(o), by_cast<Plain>(o));
    EXPECT_EQ(by_get<Listener>(o), by_cast<Listener>(o));
    EXPECT_EQ(by_get<Component>(o), by_cast<Component>(o));
    EXPECT_EQ(o.get_all<Lamp>().size(), 3U);  // two lamps and the blinking one

    // A copy's components are the same types; the world's searches see both trees.
    Object& copy = world.copy(o);
    EXPECT_EQ(by_get<Shape>(copy), by_cast<Shape>(copy));
    EXPECT_EQ(copy.get<BlinkingLamp>(), copy.components()[1].get());
    EXPECT_EQ(world.find_components<Shape>().size(), 4U);
    EXPECT_EQ(world.find_component<BlinkingLamp>(), &blinking);

    // A destroyed component is found no more.
    world.destroy(blinking);
    frames(1);
    EXPECT_EQ(o.get<BlinkingLamp>(), nullptr);
    EXPECT_EQ(o.get_all<Lamp>().size(), 2U);
}

TEST_F(ComponentTypes, ChildrenAreSearchedDepthFirstByBaseClass) {
    Object& root = world.create("root");
    Object& a = world.create("a", &root);
    Object& b = world.create("b", &a);
    Object& c = world.create("c", &root);
    auto& deep = b.add<Square>();
    auto& side = c.add<Triangle>();
    a.add<Lamp>();
    EXPECT_EQ(root.get_in_children<Shape>(), &deep);
    EXPECT_THAT(root.get_all_in_children<Shape>(), ElementsAre(&deep, &side));
    a.set_active(false);
    EXPECT_THAT(root.get_all_in_children<Shape>(), ElementsAre(&side));
    EXPECT_THAT(root.get_all_in_children<Shape>(true), ElementsAre(&deep, &side));
    EXPECT_THAT(root.get_all_in_children<BlinkingLamp>(true), IsEmpty());
}

// Notes each frame and physics-step call in one journal, whatever its type.
std::vector<std::string>* calls = nullptr;
template <int Kind>
class Caller : public Component {
    CB_COMPONENT(Caller)
public:
    std::string label;

protected:
    void on_frame() override { calls->push_back("frame " + label); }
    void on_physics_step() override { calls->push_back("step " + label); }
};
using First = Caller<1>;
using Second = Caller<2>;
using Third = Caller<3>;
// Frame calls only, and one that makes a component during its frame call.
class Maker : public Component {
    CB_COMPONENT(Maker)
public:
    std::string label;
    bool made = false;

protected:
    void on_frame() override {
        calls->push_back("frame " + label);
        if (!made) object().add<First>().label = label + "+";
        made = true;
    }
};

TEST_F(ComponentTypes, FrameAndPhysicsStepCallsFollowAttachOrderAcrossTypes) {
    std::vector<std::string> journal;
    calls = &journal;
    auto label = [](auto& c, const char* name) -> auto& {
        c.label = name;
        return c;
    };
    Object& x = world.create("x");
    Object& y = world.create("y");
    label(y.add<Second>(), "y2");
    label(x.add<First>(), "x1");
    label(y.add<Maker>(), "ym");
    auto& x3 = label(x.add<Third>(), "x3");
    label(y.add<First>(), "y1");
    label(x.add<Second>(), "x2");
    // One physics step a frame: 20 ms of game time.
    frames(1, 20000);
    EXPECT_THAT(journal, ElementsAre("step y2", "step x1", "step x3", "step y1", "step x2",  //
                                     "frame y2", "frame x1", "frame ym", "frame x3", "frame y1", "frame x2"));

    // A component made in a frame call starts before the next phase that calls it, in its place
    // at the end; a disabled one keeps its place for when it is enabled again; a destroyed one
    // leaves at the end of the frame, and one attached later goes last.
    journal.clear();
    x3.set_enabled(false);
    frames(1, 20000);
    EXPECT_THAT(journal, ElementsAre("step y2", "step x1", "step y1", "step x2", "step ym+",  //
                                     "frame y2", "frame x1", "frame ym", "frame y1", "frame x2", "frame ym+"));
    journal.clear();
    x3.set_enabled(true);
    world.destroy(*y.get<First>());
    label(x.add<Third>(), "x3'");
    frames(1, 20000);
    EXPECT_THAT(journal,
                ElementsAre("step y2", "step x1", "step x3", "step y1", "step x2", "step ym+", "step x3'", "frame y2",
                            "frame x1", "frame ym", "frame x3", "frame y1", "frame x2", "frame ym+", "frame x3'"));
    journal.clear();
    frames(1, 0);
    EXPECT_THAT(journal,
                ElementsAre("frame y2", "frame x1", "frame ym", "frame x3", "frame x2", "frame ym+", "frame x3'"));

    // Many objects made and ended: the survivors keep their order and the new ones follow.
    journal.clear();
    world.destroy(x);
    std::vector<std::string> expected{"frame y2", "frame ym", "frame ym+"};
    frames(1, 0);
    for (int i = 0; i < 300; ++i) {
        Object& o = world.create("n");
        const std::string name = "n" + std::to_string(i);
        if (i % 3 == 0) label(o.add<First>(), name.c_str());
        if (i % 3 == 1) label(o.add<Second>(), name.c_str());
        if (i % 3 == 2) label(o.add<Third>(), name.c_str());
        expected.push_back("frame " + name);
    }
    journal.clear();
    frames(1, 0);  // no physics step
    EXPECT_EQ(journal, expected);
    calls = nullptr;
}

}  // namespace
}  // namespace cb::test
