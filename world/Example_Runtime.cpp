/*
 * Sets up a MeshPainter and runs an endless routine that paints under the pointer while P is held.
 * on_start reuses the object's own painter or adds one, stores it in mb and configures it before
 * starting the routine, which reads mb on each pass.
 */
#include "world/Example_Runtime.h"

#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"

void Example_Runtime::on_start() {
    cb::MeshPainter* painter = object().get<cb::MeshPainter>();
    if (!painter) painter = &object().add<cb::MeshPainter>();
    mb = painter;

    for (const cb::Ref<cb::Object>& cube : exampleCubes)
        if (!cube) world().log().error("One or more objects in the set of meshes to paint are unassigned");

    painter->set_brush_radius(10);
    painter->set_amount(7);
    painter->set_stroke_delay(0.2f);
    painter->set_random_scale(0.4f, 1.4f, 0.5f, 1.5f);
    painter->set_random_rotation(100);
    painter->set_mesh_offset(1.5f);
    painter->set_scattering(75);

    start_routine(PaintExampleCubes());
}

cb::Routine Example_Runtime::PaintExampleCubes() {
    for (;;) {
        cb::World& w = world();
        cb::MeshPainter* painter = mb.get();
        if (painter && w.input().key_held(cb::Key::p)) {
            painter->set_meshes(exampleCubes);
            if (const cb::Camera* camera = cb::main_camera(w)) {
                paintRay = camera->screen_point_ray(w.input().pointer_position(), w.input().interface_size());
                if (auto found = w.physics().ray_cast(paintRay.origin, paintRay.direction)) {
                    hit = *found;
                    painter->paint_multiple(hit);
                }
            }
            // Waited even when the ray hits nothing. At 50 frames a second, 0.2 s is 10 frames and
            // the next_frame adds one, so tries come 11 frames apart.
            co_await cb::wait_seconds(painter->stroke_delay());
            co_await cb::next_frame();
        } else {
            // Without this the idle loop would never hand control back.
            co_await cb::next_frame();
        }
    }
}
