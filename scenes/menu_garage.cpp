// The garage of the main menu: the five buses of the game on the turntable, one at a time, with
// their info panels (named by their ownership keys), the arrows, the lock, buy and select buttons,
// the rewarded video for coins and the two purchase dialogs.
#include <string>

#include "scenes/buses.h"
#include "scenes/garage_sheet.h"
#include "scenes/interface.h"
#include "scenes/menu_parts.h"
#include "scenes/scene_parts.h"
#include "world/RotatorScript.h"

namespace citybus::scenes::menu {

namespace colour = ui::colour;

namespace {

// The bus on show turns slowly on the turntable, seen from every side.
constexpr float kTurnSpeed = 14;  // degrees per second

void build_models(MenuBuild& b) {
    for (std::size_t i = 0; i < kBuses.size(); ++i) {
        cb::Object& model = b.world.create("StoreObject" + std::to_string(i));
        // Front three-quarters to the camera, turning on towards its side.
        model.set_euler_angles({0, 215, 0});
        add_bus_look(b.world, model, kBuses[i]);
        model.add<RotatorScript>().Speed = kTurnSpeed;
        // Templates only: the garage shows a copy of the one on show.
        model.set_active(false);
        b.menu.StoreObject.emplace_back(&model);
        b.menu.CarPrice.emplace_back(kBuses[i].price);
    }
}

// Info panel i, named by its bus's ownership key: child 0 the title, child 1 the price label
// (the price, or "OWN" once bought), child 2 the coin beside it.
void build_info_panel(MenuBuild& b, cb::Object& garage, std::size_t i) {
    cb::World& w = b.world;
    const BusModel& bus = kBuses[i];
    cb::Object& panel = ui::panel(w, bus.ownership_key, &garage, {{0, 168}, {440, 100}}, colour::panel, i == 0);
    ui::text(w, "Title", &panel, {{0, 22}, {420, 44}}, bus.title, 32, colour::gold);
    ui::text(w, "PriceLabel", &panel, {{10, -24}, {200, 40}}, bus.price, 30);
    ui::image(w, "PriceCoin", &panel, {{-90, -24}, {30, 30}}, colour::gold, "round");
    b.menu.InfoPanel.emplace_back(&panel);
}

void build_dialogs(MenuBuild& b) {
    cb::World& w = b.world;
    Menu_Manager& m = b.menu;

    cb::Object* box = nullptr;
    cb::Object& confirm = dialog_layer(w, "BuyConfirmationDialog", "BuyConfirmationBox", {580, 280}, box);
    ui::text(w, "BuyQuestion", box, {{0, 60}, {540, 80}}, "Buy this bus with your coins?", 32);
    bind_menu(ui::button(w, "BuyConfirmBtn", box, {{-140, -70}, {220, 70}}, "BUY", colour::go), m, "BuyConfirm");
    cb::Button& cancel = ui::button(w, "BuyCancelBtn", box, {{140, -70}, {220, 70}}, "CANCEL", colour::quiet);
    cancel.bind(m, "ClickSound");
    bind_switch(cancel, {}, {&confirm});
    m.BuyConfirmationDialog = &confirm;

    cb::Object& broke = dialog_layer(w, "NoCash", "NoCashBox", {580, 300}, box);
    ui::text(w, "NoCashText", box, {{0, 75}, {540, 90}}, "Not enough coins.\nWatch a video for 1000 more?", 30);
    cb::Button& video = ui::button(w, "NoCashVideoBtn", box, {{-140, -80}, {240, 70}}, "WATCH VIDEO", colour::go);
    bind_menu(video, m, "Nocashwait");
    video.bind(m, "ShowRewardedVideo");
    bind_menu(ui::button(w, "NoCashOkBtn", box, {{140, -80}, {220, 70}}, "OK", colour::quiet), m, "Nocashwait");
    m.NoCash = &broke;
}

}  // namespace

cb::Object& build_menu_garage(MenuBuild& b) {
    cb::World& w = b.world;
    Menu_Manager& m = b.menu;
    build_models(b);

    // Transparent: the bus on the turntable shows through.
    cb::Object& garage = ui::panel(w, "GaragePanel", nullptr, ui::kFullScreen, {0, 0, 0, 0}, false);
    ui::text(w, "GarageTitle", &garage, {{0, 252}, {500, 44}}, "GARAGE", 36, colour::gold);
    for (std::size_t i = 0; i < kBuses.size(); ++i) build_info_panel(b, garage, i);
    // The figures of the bus on show, above the buy and select buttons.
    cb::Object& sheet_bar = ui::panel(w, "BusSheet", &garage, {{0, -180}, {860, 36}}, colour::bar, true);
    auto& sheet = sheet_bar.add<garage_sheet>();
    sheet.menu = &m;
    sheet.text = &ui::text(w, "BusSheetText", &sheet_bar, {{0, 0}, {840, 32}}, bus_sheet(kBusTraits[0]), 22);
    for (const BusTraits& traits : kBusTraits) sheet.sheets.push_back(bus_sheet(traits));

    // The carousel opens on the first bus, which is always selectable.
    m.GunCounter = 0;
    cb::Button& left = ui::button(w, "StoreLeftbtn", &garage, {{-470, 0}, {100, 140}}, "<", colour::button, 60);
    bind_menu(left, m, "LeftBtn");
    left.object().set_active(false);
    m.StoreLeftbtn = &left.object();
    cb::Button& right = ui::button(w, "StoreRightbtn", &garage, {{470, 0}, {100, 140}}, ">", colour::button, 60);
    bind_menu(right, m, "Rightbtn");
    m.StoreRightbtn = &right.object();

    cb::Object& lock =
        ui::image(w, "Lock", &garage, {{0, 40}, {120, 120}}, {0.10f, 0.10f, 0.14f, 0.85f}, "round").object();
    ui::text(w, "LockText", &lock, {{0, 0}, {120, 40}}, "LOCKED", 24, colour::gold);
    lock.set_active(false);
    m.Lock = &lock;

    cb::Button& buy = ui::button(w, "Buybtn", &garage, {{0, -250}, {280, 76}}, "BUY", colour::button, 34);
    bind_menu(buy, m, "BuyBtnFunc");
    buy.object().set_active(false);
    m.Buybtn = &buy.object();
    cb::Button& select = ui::button(w, "SelectBtn", &garage, {{0, -250}, {280, 76}}, "SELECT", colour::go, 34);
    bind_menu(select, m, "SelectionBtn");
    m.SelectBtn = &select.object();

    bind_menu(
        ui::button(w, "RewardedVideoBtn", &garage, {{450, -250}, {300, 70}}, "+1000 COINS (VIDEO)", colour::go, 24), m,
        "ShowRewardedVideo");
    bind_menu(ui::button(w, "GarageBackBtn", &garage, {{-520, -290}, {200, 64}}, "BACK", colour::quiet), m,
              "storebackbtn");

    build_dialogs(b);
    return garage;
}

}  // namespace citybus::scenes::menu
