-- The collected analytics events, one row per event an installed copy of the game queued.
-- Every statement may run again: collectors apply this file at each new connection, one at a
-- time under an advisory lock, so any number of them can start against one database.

CREATE TABLE IF NOT EXISTS installs (
    install_id  uuid PRIMARY KEY,
    -- Events the copy's queue dropped unsent (its cap keeps the newest), as it last reported.
    dropped     bigint NOT NULL DEFAULT 0 CHECK (dropped >= 0),
    first_seen  timestamptz NOT NULL DEFAULT now(),
    last_seen   timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS events (
    install_id  uuid NOT NULL REFERENCES installs (install_id),
    -- Rises by one per event queued on that copy; an upload sent again is the same row.
    seq         bigint NOT NULL CHECK (seq > 0),
    name        text NOT NULL,
    game_time   double precision NOT NULL,  -- seconds of the run's clock when it happened
    params      jsonb NOT NULL DEFAULT '{}'::jsonb,
    received_at timestamptz NOT NULL DEFAULT now(),
    -- The day (UTC) the event arrived: the game's clock is the run's, not the calendar's.
    received_on date NOT NULL DEFAULT (now() AT TIME ZONE 'UTC')::date,
    PRIMARY KEY (install_id, seq)
);

-- "Events per name per day": an index-only scan over (name, day).
CREATE INDEX IF NOT EXISTS events_name_day ON events (name, received_on);
