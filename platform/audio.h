// Audio sources. The headless world keeps their state; the playable build makes them heard.
#pragma once

#include <string>

#include "platform/core.h"

namespace cb {

class AudioSource : public Component {
    CB_COMPONENT(AudioSource)
public:
    std::string clip;  // the sound's name
    bool loop = false;
    bool play_on_wake = false;
    float volume = 1;
    float pitch = 1;  // playback speed (the engine sound follows the bus)

    void play() {
        playing_ = true;
        play_count_++;
    }  // from the start
    void stop() { playing_ = false; }
    void mute() { muted_ = true; }
    void unmute() { muted_ = false; }
    [[nodiscard]] bool muted() const { return muted_; }
    [[nodiscard]] bool playing() const { return playing_; }
    // How many times play() was called; the playable build restarts the sound on each.
    [[nodiscard]] int play_count() const { return play_count_; }

protected:
    void on_wake() override {
        if (play_on_wake) play();
    }

private:
    bool playing_ = false;
    bool muted_ = false;
    int play_count_ = 0;
};

}  // namespace cb
