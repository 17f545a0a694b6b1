/*
 * Checks buttons and images in the fixture's world. A button holds bindings to operations that a
 * component publishes by name, and a click runs them in the order they were bound. The results are
 * read from the handler's journal, the selected control, the error log and the fields of the
 * components.
 */
#include "platform/ui.h"
#include "runtime/core/fixture.h"

namespace cb::test {
namespace {

using Widgets = CoreFixture;

TEST_F(Widgets, ClickRunsBindingsInOrderWithTheButtonAndSelectsIt) {
    auto& handler = world.create("handler").add<Probe>();
    handler.journal = &j;
    Object& paus = world.create("Paus");
    auto& button = paus.add<Button>();
    // No argument is given here, yet the journal shows Paus: the button hands its own object to
    // the operation.
    ASSERT_TRUE(button.bind(handler, "Pressed"));
    ASSERT_TRUE(button.bind(handler, "Take", 3));
    ASSERT_TRUE(button.bind(handler, "Ping"));
    EXPECT_TRUE(button.click());
    EXPECT_EQ(world.selected_control(), &paus);
    EXPECT_THAT(j, ::testing::ElementsAre("probe: Pressed Paus", "probe: Take 3", "probe: Ping"));
}

TEST_F(Widgets, ButtonIgnoresClicksWhenNotInteractableDisabledOrInactive) {
    auto& handler = world.create("handler").add<Probe>();
    handler.journal = &j;
    Object& o = world.create("Buy");
    auto& button = o.add<Button>();
    button.bind(handler, "Ping");
    // Each condition is lifted before the next is set, so every refusal has a single cause.
    button.interactable = false;
    EXPECT_FALSE(button.click());
    button.interactable = true;
    button.set_enabled(false);
    EXPECT_FALSE(button.click());
    button.set_enabled(true);
    o.set_active(false);
    EXPECT_FALSE(button.click());
    EXPECT_TRUE(j.empty());
    EXPECT_EQ(world.selected_control(), nullptr);
}

TEST_F(Widgets, BindingToAnUnpublishedOperationIsAnErrorLine) {
    auto& handler = world.create("handler").add<Probe>();
    auto& button = world.create("b").add<Button>();
    EXPECT_FALSE(button.bind(handler, "Missing"));
    // A refused bind leaves no entry behind for a later click to run.
    EXPECT_TRUE(button.on_click.empty());
    EXPECT_EQ(log.count(LogLevel::error), 1);
}

TEST_F(Widgets, FillAmountStaysWithinZeroAndOne) {
    auto& image = world.create("hudFuelBar").add<Image>();
    // Limiting happens as the amount is set, so the field itself never holds -0.5 or 1.5.
    for (auto [in, out] : {std::pair{-0.5f, 0.0f}, {0.25f, 0.25f}, {1.5f, 1.0f}}) {
        image.set_fill_amount(in);
        EXPECT_FLOAT_EQ(image.fill_amount, out);
    }
}

}  // namespace
}  // namespace cb::test

namespace cb::test {
namespace {

// Only records the name it receives, so the passing of a text can be checked without loading a
// scene.
class SceneOpener : public Component {
    CB_COMPONENT(SceneOpener)
public:
    std::string opened;
    void LoadScene(const std::string& name) { opened = name; }
    [[nodiscard]] const OperationTable& operations() const override {
        static const OperationTable table{op("LoadScene", &SceneOpener::LoadScene)};
        return table;
    }
};

TEST_F(Widgets, TextBindingPassesItsTextToTheOperation) {
    auto& opener = world.create("promo").add<SceneOpener>();
    auto& button = world.create("Play").add<Button>();
    ASSERT_TRUE(button.bind_text(opener, "LoadScene", "MainMenu"));
    EXPECT_TRUE(button.click());
    EXPECT_EQ(opener.opened, "MainMenu");
}

}  // namespace
}  // namespace cb::test
