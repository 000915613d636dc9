#!/usr/bin/env python3
"""Makes the Windows program icon (runner/windows/resources/app_icon.ico) from the program's SVG
mark, packaging/pickora.svg, rendered by the build's own tool at each icon size:

    cmake --build build --target render_svg
    scripts/make_windows_icon.py build/tools/render_svg packaging/pickora.svg \\
        runner/windows/resources/app_icon.ico

The .ico is committed: a Windows build renders nothing before its resources are compiled."""
import os, struct, subprocess, sys, tempfile

render_svg, svg, out = sys.argv[1:4]
sizes = [16, 24, 32, 48, 64, 256]
images = []
with tempfile.TemporaryDirectory() as folder:
    for size in sizes:
        png = os.path.join(folder, f"{size}.png")
        subprocess.run([render_svg, svg, str(size), png], check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        images.append(open(png, "rb").read())

# An icon directory of PNG entries (Windows Vista and later read PNG icons of every size).
icon = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for size, image in zip(sizes, images):
    icon += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
    offset += len(image)
open(out, "wb").write(icon + b"".join(images))
