/*
 * Reports the game's moments as custom analytics events through the world's analytics service,
 * with the two mission events carrying the level as a parameter. Starting the component registers
 * it as the shared instance, through which other code reaches it; its methods are also published
 * by name in an operation table.
 */
#include "promo/MyAnalytics.h"

#include "platform/analytics.h"

void MyAnalytics::on_start() { cb::register_first(instance, this); }

void MyAnalytics::Analytics_GameStart() { world().analytics().custom_event("GameStart"); }

void MyAnalytics::Analytics__CrossPromo() { world().analytics().custom_event("CrossPromoAdsClick"); }

void MyAnalytics::Analytics__MissionFailed(int Level) {
    const cb::AnalyticsParams params{{"LevelNo", static_cast<std::int64_t>(Level)}};
    world().analytics().custom_event("MissionFailed", params);
}

void MyAnalytics::Analytics__MissionClear(int Level) {
    const cb::AnalyticsParams params{{"LevelNo", static_cast<std::int64_t>(Level)}};
    world().analytics().custom_event("MissionClear", params);
}

const cb::OperationTable& MyAnalytics::operations() const {
    // Built on the first call and then shared by all instances, since the entries name methods and
    // hold no object.
    static const cb::OperationTable table{
        cb::op("Analytics_GameStart", &MyAnalytics::Analytics_GameStart),
        cb::op("Analytics__CrossPromo", &MyAnalytics::Analytics__CrossPromo),
        cb::op("Analytics__MissionFailed", &MyAnalytics::Analytics__MissionFailed),
        cb::op("Analytics__MissionClear", &MyAnalytics::Analytics__MissionClear),
    };
    return table;
}
