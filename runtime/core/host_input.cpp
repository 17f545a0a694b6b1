/*
 * Forwards host calls to the input state held in the world's internals. Keys and pad axes are
 * stored raw until sample() copies them at the next frame, whereas pointer, tilt and interface
 * size replace at once what the game reads.
 */
#include "runtime/core/host_input.h"

#include "runtime/core/world_state.h"

namespace cb {

HostInput::HostInput(World& world) : world_(world) {}

void HostInput::press(Key key) { runtime::internals(world_).input.press(key); }
void HostInput::release(Key key) { runtime::internals(world_).input.release(key); }
void HostInput::tap(Key key) { runtime::internals(world_).input.tap(key); }
void HostInput::set_pointer(Vec2 position, bool held, std::int64_t pointer) {
    runtime::internals(world_).input.set_pointer(position, held, pointer);
}
void HostInput::set_tilt(Vec3 acceleration) { runtime::internals(world_).input.set_acceleration(acceleration); }
void HostInput::set_interface_size(Vec2 size) { runtime::internals(world_).input.set_interface_size(size); }
void HostInput::set_pad_axes(PadAxes axes) { runtime::internals(world_).input.set_pad_axes(axes); }

}  // namespace cb
