-- Missions played by simulator sweeps (scripts/sweep.sh), one row per mission ended.
CREATE TABLE IF NOT EXISTS mission_runs (
    sweep       text NOT NULL,              -- the sweep's name, given when it is loaded
    script      text NOT NULL,
    seed        bigint NOT NULL,
    scene       text NOT NULL,
    mission     integer NOT NULL,           -- the mission's place in its run, from 1
    level       integer,
    outcome     text NOT NULL CHECK (outcome IN ('complete', 'failed', 'unfinished')),
    clock_s     double precision,
    coins       bigint,
    penalty     bigint,
    fuel_used   double precision,
    collisions  integer,
    wall_s      double precision,
    replay      text NOT NULL,              -- the command that plays this mission again
    loaded_at   timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (sweep, script, seed, mission)
);
