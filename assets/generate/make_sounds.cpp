// Renders the game's sounds (the synthesis of runtime/audio/clips.cpp) into Ogg Vorbis files:
//   make_sounds DIR           writes DIR/<name>.ogg for every sound
//   make_sounds --check DIR   fails unless DIR holds exactly those files
// A looping sound carries its loop as the comments LOOP_START and LOOP_END (in samples). The
// stream's serial number is fixed, so the same synthesis always makes the same bytes.
#include <vorbis/vorbisenc.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "output.h"
#include "runtime/audio/clips.h"

namespace {

using citybus::assets::MadeFile;
namespace audio = cb::audio;

constexpr float kQuality = 0.3f;  // Vorbis VBR quality, -0.1 to 1: about 80 kbit/s mono
constexpr int kSerial = 0x63627573;

void append(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

std::vector<std::uint8_t> encode(const audio::Clip& clip, bool loops) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, audio::kSampleRate, kQuality) != 0)
        throw std::runtime_error("the Vorbis encoder refuses its settings");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODED_BY", "citybus make_sounds");
    if (loops) {
        vorbis_comment_add_tag(&comment, "LOOP_START", std::to_string(clip.loop_start).c_str());
        vorbis_comment_add_tag(&comment, "LOOP_END", std::to_string(clip.loop_end).c_str());
    }
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerial);

    std::vector<std::uint8_t> out;
    ogg_page page;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    while (ogg_stream_flush(&stream, &page) != 0) append(out, page);

    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append(out, page);
            }
        }
    };
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0; at < clip.samples.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, clip.samples.size() - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        std::memcpy(buffer[0], clip.samples.data() + at, n * sizeof(float));
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) append(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// The sounds that loop where a scene plays them (the rest play once).
bool loops(audio::Sound s) {
    using audio::Sound;
    return s == Sound::engine || s == Sound::nitro || s == Sound::menu_music || s == Sound::background_music ||
           s == Sound::reverse_beep || s == Sound::indicator_tick || s == Sound::refuel || s == Sound::ambience;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<MadeFile> files;
    for (std::size_t i = 0; i < audio::kSoundCount; ++i) {
        const auto sound = static_cast<audio::Sound>(i);
        files.push_back(
            {std::string(audio::file_name(sound)) + ".ogg", encode(audio::synthesize(sound), loops(sound))});
    }
    return citybus::assets::write_or_check(argc, argv, "make_sounds", files);
}
