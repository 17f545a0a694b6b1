#!/usr/bin/env python3
"""Checks the renderer's shaders as GLSL ES 3.00, the browser build's language, with
glslangValidator (Debian's glslang-tools): every variant of the scene shader the defines can
make, the sky, the shadow map's, the particles' and the scaled view's stretch. The desktop
compiles them at start, so a shader that only ES refuses would otherwise show only in a browser.

    scripts/check-shaders.py          prints each failure and a count; exit 1 on any failure
"""
import itertools
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
# What runtime/render/gl.h puts in front of every shader for ES.
HEADER = "#version 300 es\nprecision highp float;\nprecision highp int;\n"


def sources(path):
    text = (ROOT / path).read_text()
    return dict(re.findall(r'const char\* const (\w+) = R"\((.*?)\)";', text, re.S))


def main():
    found = sources("runtime/render/scene_shaders.cpp")
    found.update(sources("runtime/render/particle_pass.cpp"))
    found.update(sources("runtime/render/scaled_target.cpp"))
    programs = []
    for lit, tex, suns, lamps, spot, fog, shadow in itertools.product(
            [0, 1], [0, 1], range(5), range(3), [0, 1], [0, 1, 2], [0, 1, 2]):
        if shadow and (not lit or suns == 0):
            continue
        defines = "".join(f"#define {k} {v}\n" for k, v in
                          [("LIT", lit), ("TEXTURED", tex), ("SUNS", suns), ("LAMPS", lamps),
                           ("SPOT", spot), ("FOG", fog), ("SHADOW", shadow)])
        programs.append((f"scene-{lit}{tex}{suns}{lamps}{spot}{fog}{shadow}", defines,
                         "kSceneVertexShader", "kSceneFragmentShader"))
    programs += [("sky", "", "kSkyVertexShader", "kSkyFragmentShader"),
                 ("shadow", "", "kShadowVertexShader", "kShadowFragmentShader"),
                 ("particle", "", "kVertex", "kFragment"),
                 ("stretch", "", "kStretchVertexShader", "kStretchFragmentShader")]
    failed = checked = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, defines, vertex, fragment in programs:
            for stage, key in (("vert", vertex), ("frag", fragment)):
                path = pathlib.Path(tmp) / f"{name}.{stage}"
                path.write_text(HEADER + defines + found[key])
                run = subprocess.run(["glslangValidator", str(path)], capture_output=True, text=True)
                checked += 1
                if run.returncode:
                    failed += 1
                    print(f"{name}.{stage}:\n{run.stdout}")
    print(f"check-shaders: {checked} shaders as GLSL ES 3.00, {failed} refused")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
