/*
 * Turns a game's start options into the engine's, filling in the seed and network when unset; the
 * log level and scene are not carried over here.
 */
#include "app/game_options.h"

#include "runtime/host/user_places.h"

namespace citybus::app {

cb::runtime::EngineOptions engine_options(const GameOptions& options) {
    cb::runtime::EngineOptions eo;
    const cb::runtime::UserPlaces places = cb::runtime::places_for(options.data_dir);
    eo.data_dir = places.data;
    eo.cache_dir = places.cache;
    // A given 0 is kept; only a missing seed becomes 1.
    eo.seed = options.seed.value_or(1);
    eo.platform = options.device;
    eo.network = options.network.value_or(cb::Reachability::local_network);
    eo.remote_settings_file = options.remote_settings;
    eo.remote_settings_url = options.remote_settings_url;
    eo.analytics_url = options.analytics_url;
    eo.ad_inventory = options.ad_inventory;
    return eo;
}

}  // namespace citybus::app
