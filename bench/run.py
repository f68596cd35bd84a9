#!/usr/bin/python3
"""Times lumy-convert against peer tools doing the same work.

For a picture at 24 bits, 8 bits (256 colours) and 1 bit it measures loading
every readable format, saving every writable format and every operation, as
whole processes, and prints each of our times as a ratio to the fastest peer
(below 1.0: we are faster). WebP, AVIF, HEIF and JPEG XL are decoded and
encoded against those libraries' own tools, at the same settings. Peak
memory is the largest resident size of the process (the largest process of a
pipeline); every run writes a new output file. Then lumy-bench (build/bench) times the same work through the core
functions and reports the memory each step adds. Last, the viewer and feh each
show the 24-bit BMP and the 8-bit GIF on a virtual X screen, and the table
gives the time from the process start to the picture on screen. Usage:

    bench/run.py [--size 4000x3000] [--repeat 3] [--only SUBSTRING] [--build DIR]
                 [--first-picture-only] [--no-first-picture]
                 [--photos-only] [--no-photos] [--viewer BINARY]
"""
import argparse
import ctypes
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IM = "/usr/bin/convert"
PY = "/usr/bin/python3"
TIME = "/usr/bin/time"
FEH = "/usr/bin/feh"
XVFB = "/usr/bin/Xvfb"
JOB_GOAL = 0.50         # each job at most half the fastest peer's time
LIBRARY_GOAL = 1.00     # WebP, AVIF, HEIF, JPEG XL: no slower than the library's own tool
LIBRARY_FORMATS = ("webp", "avif", "heic", "jxl")
FIRST_PICTURE_GOAL = 1.00  # the first picture no later than feh's
COLOUR_GOAL = 0.30      # an embedded profile's conversion to sRGB against the decode of a 24 MP JPEG


def remove_outputs(work):
    """Every run writes a new file. (lumy-convert replaces an existing file
    safely: it writes a temporary file and flushes it to disk before the
    rename, work the peers, writing in place, do not do.)"""
    for name in os.listdir(work):
        if name.startswith("out.") or name.startswith("core-out."):
            os.remove(os.path.join(work, name))


def run(command, repeat, memory_file):
    """Best wall time over `repeat` runs and the largest peak memory (MiB), or None on failure.

    GNU time reports the peak resident size of the command itself (of the
    largest process, for a pipeline), not of this script forked before exec.
    Commands without shell syntax run without a shell."""
    argv = ["bash", "-o", "pipefail", "-c", command] if any(c in command for c in "|>;'") else command.split()
    best, peak = None, 0
    for _ in range(repeat):
        remove_outputs(os.path.dirname(memory_file))
        start = time.perf_counter()
        status = subprocess.call([TIME, "-f", "%M", "-o", memory_file, "--"] + argv,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        if status != 0:
            return None, None
        best = elapsed if best is None else min(best, elapsed)
        with open(memory_file) as f:
            peak = max(peak, int(f.read().split()[-1]) / 1024)
    return best, peak


def make_inputs(work, size):
    """The benchmark pictures, made once per size by ImageMagick."""
    os.makedirs(work, exist_ok=True)
    stamp = os.path.join(work, "made-" + size)
    sh = lambda c: subprocess.run(c, shell=True, check=True)
    if os.path.exists(stamp):
        make_library_inputs(work, sh)  # pictures made before these rows came
        make_photo_inputs(work, sh)
        return
    print(f"making {size} pictures in {work} ...", file=sys.stderr)
    source = os.path.join(work, "source.ppm")
    sh(f"{IM} -seed 4 -size {size} plasma:fractal -blur 0x1 {source}")
    sh(f"{IM} {source} +dither -colors 256 -type palette BMP3:{work}/p8.bmp")
    sh(f"{IM} {source} -monochrome BMP3:{work}/p1.bmp")
    sh(f"{IM} {source} -type truecolor BMP3:{work}/p24.bmp")
    for depth in ("24", "8", "1"):
        base = f"{work}/p{depth}"
        sh(f"{IM} {base}.bmp BMP2:{base}-os2.bmp")
        sh(f"{IM} {base}.bmp {base}.pcx")
        sh(f"{IM} {base}.bmp {base}.tif")
        sh(f"{IM} {base}.bmp -compress RLE {base}.tga" if depth != "1" else f"{IM} {base}.bmp -type palette {base}.tga")
        if depth != "24":
            sh(f"{IM} {base}.bmp {base}.gif")
    make_library_inputs(work, sh)
    make_photo_inputs(work, sh)
    sh(f"{IM} {work}/p8.bmp -colorspace gray -depth 8 gray:{work}/gray.raw")
    w, h = size.split("x")
    with open(f"{work}/p8.pm", "wb") as out, open(f"{work}/gray.raw", "rb") as raw:
        import struct
        out.write(b"VIEW" + struct.pack(">6i", 1, int(h), int(w), 1, 1, 0) + raw.read())
    open(stamp, "w").close()


def make_library_inputs(work, sh):
    """The 24-bit picture as the inputs of the library tools' encoders (PPM;
    a PNG stored without compression for avifenc, which reads no PPM) and as
    WebP, AVIF, HEIF and JPEG XL, each made by the library's own tool. Each
    file is made once, in this order (the later ones read the earlier)."""
    base = f"{work}/p24"
    made = {f"{base}.ppm": f"{IM} {base}.bmp {base}.ppm",
            f"{base}-stored.png": f"{IM} {base}.bmp -define png:compression-level=0 "
                                  f"-define png:compression-filter=0 PNG24:{base}-stored.png",
            f"{base}.webp": f"cwebp -quiet -m 4 -q 90 {base}.ppm -o {base}.webp",
            f"{base}.avif": f"avifenc {avifenc_settings()} {base}-stored.png {base}.avif > /dev/null",
            f"{base}.heic": f"heif-enc -q 90 {base}-stored.png -o {base}.heic > /dev/null",
            f"{base}.jxl": f"cjxl -e 7 -q 90 {base}.ppm {base}.jxl 2> /dev/null"}
    for path, command in made.items():
        if not os.path.exists(path):
            sh(command)


def make_photo_inputs(work, sh):
    """Pictures with a photo's grain, which the smooth plasma lacks: as a
    24-bit TIFF with LZW compression (ImageMagick's strips), and reduced to
    256 colours with dithering as an uncompressed 8-bit BMP. Noise makes LZW
    and the colour list work as they do on photos. Each file is made once."""
    photo = f"{work}/photo.ppm"
    w, h = os.path.basename(work).split("x")
    made = {photo: f"{IM} -seed 11 -size {w}x{h} plasma:fractal -blur 0x3 -attenuate 0.15 +noise Gaussian "
                   f"-depth 8 {photo}",
            f"{work}/photo24-lzw.tif": f"{IM} {photo} -compress lzw {work}/photo24-lzw.tif",
            f"{work}/photo8.bmp": f"{IM} {photo} -colors 256 -type palette -compress none BMP3:{work}/photo8.bmp"}
    for path, command in made.items():
        if not os.path.exists(path):
            sh(command)


def photo_tasks(work, convert):
    """(name, our command, {peer: command}) of the photo inputs: the LZW TIFF
    loaded, and the 256-colour BMP saved as GIF and PCX."""
    out = os.path.join(work, "out")
    tif = os.path.join(work, "photo24-lzw.tif")
    bmp = os.path.join(work, "photo8.bmp")
    items = [("load photo24-lzw.tif", f"{convert} --info {tif}",
              {"ImageMagick": f"{IM} {tif} null:", "Pillow": pillow("Image.open(sys.argv[1]).load()") + f" {tif}",
               "netpbm": f"tifftopnm {tif} > /dev/null"})]
    for fmt, netpbm in (("gif", "pamtogif"), ("pcx", "ppmtopcx")):
        items.append((f"save photo8 as {fmt}", f"{convert} -f {fmt} {bmp} {out}.{fmt}",
                      {"ImageMagick": f"{IM} {bmp} {out}.{fmt}",
                       "netpbm": f"bmptopnm {bmp} | {netpbm} > {out}.{fmt}",
                       "Pillow": pillow("Image.open(sys.argv[1]).save(sys.argv[2])") + f" {bmp} {out}.{fmt}"}))
    return items


def avifenc_settings():
    """avifenc set as export/avif_writer.cpp sets libavif for --quality 90:
    aom at speed 6 on every core, quantizer 6 ((100 - 90) × 63 / 100,
    rounded), 8-bit full-range 4:2:0, BT.709 primaries, sRGB transfer and the
    BT.601 matrix."""
    return "-c aom -s 6 -j all --min 6 --max 6 -d 8 -y 420 -r full --cicp 1/13/6"


def library_tasks(work, convert):
    """(load rows, save rows) of the 24-bit picture in WebP, AVIF, HEIF and
    JPEG XL, ours against the library's own tool. Both sides decode to an uncompressed file: we write a BMP; dwebp and
    djxl write a PPM, avifdec a PNG stored without compression (it writes no
    PPM), heif-convert a Y4M (it writes no PPM and cannot store a PNG
    uncompressed; libheif 1.15 composes every picture as planar RGB, which
    the Y4M writer turns back into 4:2:0). Both sides encode from an uncompressed file: we read the BMP,
    cwebp and cjxl the PPM, avifenc the stored PNG. Threads as ours: WebP and
    HEIF as the libraries choose, AVIF and JPEG XL on every core."""
    out = os.path.join(work, "out")
    base = os.path.join(work, "p24")
    loads, saves = [], []
    decoders = {"webp": ("dwebp", f"dwebp {base}.webp -ppm -o {out}.ppm"),
                "avif": ("avifdec", f"avifdec -j all --png-compress 0 {base}.avif {out}.png"),
                "heic": ("heif-convert", f"heif-convert --quiet {base}.heic {out}.y4m"),
                "jxl": ("djxl", f"djxl {base}.jxl {out}.ppm")}
    for ext, (tool, command) in decoders.items():
        loads.append((f"load p24.{ext}", f"{convert} -f win-bmp {base}.{ext} {out}.bmp", {tool: command}))
    encoders = {"webp": ("cwebp", f"cwebp -quiet -m 4 -q 90 {base}.ppm -o {out}.webp"),
                "avif": ("avifenc", f"avifenc {avifenc_settings()} {base}-stored.png {out}.avif"),
                "jxl": ("cjxl", f"cjxl -e 7 -q 90 {base}.ppm {out}.jxl")}
    for fmt, (tool, command) in encoders.items():
        saves.append((f"save p24 as {fmt}", f"{convert} -f {fmt} --quality 90 {base}.bmp {out}.{fmt}",
                       {tool: command}))
    return loads, saves


def pillow(code):
    return f"{PY} -c 'import sys; from PIL import Image, ImageOps; {code}'"


def tasks(work, convert):
    """(name, our command, {peer: command}, image bytes as held)."""
    out = os.path.join(work, "out")
    items = []
    netpbm_decoder = {".bmp": "bmptopnm", ".gif": "giftopnm", ".pcx": "pcxtoppm", ".tga": "tgatoppm",
                      ".tif": "tifftopnm"}
    for depth in ("24", "8", "1"):
        for suffix in ("bmp", "os2.bmp", "gif", "pcx", "tga", "tif", "pm"):
            name = f"p{depth}.{suffix}" if suffix != "os2.bmp" else f"p{depth}-os2.bmp"
            path = os.path.join(work, name)
            if not os.path.exists(path):
                continue
            peers = {"ImageMagick": f"{IM} {path} null:",
                     "Pillow": pillow("Image.open(sys.argv[1]).load()") + f" {path}"}
            ext = os.path.splitext(path)[1]
            if ext in netpbm_decoder:
                peers["netpbm"] = f"{netpbm_decoder[ext]} {path} > /dev/null"
            items.append((f"load {name}", f"{convert} --info {path}", peers))
        library_loads, library_saves = library_tasks(work, convert) if depth == "24" else ([], [])
        items += library_loads
        source = os.path.join(work, f"p{depth}.bmp")
        writes = {
            "win-bmp": ("bmp", {"ImageMagick": f"{IM} {source} BMP3:{out}.bmp",
                                "netpbm": f"bmptopnm {source} | ppmtobmp > {out}.bmp",
                                "Pillow": pillow("Image.open(sys.argv[1]).save(sys.argv[2])") + f" {source} {out}.bmp"}),
            "os2-bmp": ("bmp", {"ImageMagick": f"{IM} {source} BMP2:{out}.bmp",
                                "netpbm": f"bmptopnm {source} | ppmtobmp -os2 > {out}.bmp"}),
            "gif": ("gif", {"ImageMagick": f"{IM} {source} {out}.gif",
                            "netpbm": f"bmptopnm {source} | pamtogif > {out}.gif",
                            "Pillow": pillow("Image.open(sys.argv[1]).save(sys.argv[2])") + f" {source} {out}.gif"}),
            "pcx": ("pcx", {"ImageMagick": f"{IM} {source} {out}.pcx",
                            "netpbm": f"bmptopnm {source} | ppmtopcx > {out}.pcx",
                            "Pillow": pillow("Image.open(sys.argv[1]).save(sys.argv[2])") + f" {source} {out}.pcx"}),
            "sun-pm": ("pm", {"ImageMagick": f"{IM} {source} -colorspace gray gray:{out}.raw"}),
        }
        if depth == "24":
            del writes["gif"]  # more than 256 colours: no GIF
        for fmt, (ext, peers) in writes.items():
            items.append((f"save p{depth} as {fmt}", f"{convert} -f {fmt} {source} {out}.{ext}", peers))
        items += library_saves
        ops = {
            "--gray": ("-colorspace gray", "pamtopnm | ppmtopgm", "ImageOps.grayscale(im)"),
            "--invert": ("-negate", "pnminvert", "ImageOps.invert(im.convert(\"RGB\"))"),
            "--mirror-horizontal": ("-flip", "pamflip -tb", "im.transpose(Image.FLIP_TOP_BOTTOM)"),
            "--mirror-vertical": ("-flop", "pamflip -lr", "im.transpose(Image.FLIP_LEFT_RIGHT)"),
            "--rotate-left": ("-rotate -90", "pamflip -r90", "im.transpose(Image.ROTATE_90)"),
            "--rotate-right": ("-rotate 90", "pamflip -r270", "im.transpose(Image.ROTATE_270)"),
            "--resize 50%": ("-sample 50%", "pamscale -nomix 0.5", "im.resize((im.width // 2, im.height // 2), Image.NEAREST)"),
            "--resize 200%": ("-sample 200%", "pamscale -nomix 2", "im.resize((im.width * 2, im.height * 2), Image.NEAREST)"),
        }
        for algorithm in range(6):
            ops[f"--dither {algorithm}"] = ("-colorspace gray -dither FloydSteinberg -monochrome",
                                            "ppmtopgm | pamditherbw -fs | pamtopnm", "im.convert(\"L\").convert(\"1\")")
        for op, (im_args, netpbm_filter, pillow_code) in ops.items():
            peers = {"ImageMagick": f"{IM} {source} {im_args} BMP3:{out}.bmp",
                     "netpbm": f"bmptopnm {source} | {netpbm_filter} | ppmtobmp > {out}.bmp"}
            if pillow_code:
                peers["Pillow"] = pillow(f"im = Image.open(sys.argv[1]); ({pillow_code}).save(sys.argv[2])") + \
                    f" {source} {out}.bmp"
            items.append((f"p{depth} {op}", f"{convert} {op} {source} {out}.bmp", peers))
    return items + photo_tasks(work, convert)


def core_table(build, work, only, peer_times):
    """Runs lumy-bench (the core functions) and prints its times against the peers' whole-process times."""
    exe = os.path.join(build, "bench", "lumy-bench")
    if not os.access(exe, os.X_OK):
        print(f"{exe} is missing: configure with -DLUMY_BUILD_BENCH=ON", file=sys.stderr)
        return
    report = os.path.join(work, "core.json")
    command = [exe, f"--benchmark_out={report}", "--benchmark_out_format=json", "--benchmark_format=console"]
    if only:
        command.append("--benchmark_filter=" + re.escape(only))
    subprocess.run(command, env=dict(os.environ, LUMY_BENCH_DIR=work), check=True, stdout=subprocess.DEVNULL)
    with open(report) as f:
        results = json.load(f)["benchmarks"]
    print()
    print(f"{'core functions':34} {'ours s':>8} {'best peer':>12} {'peer s':>8} {'ratio':>6} {'added MiB':>9} "
          f"{'held MiB':>9}")
    for row in results:
        name = row["name"].split("/")[0]  # without the run settings ("/min_time:0.200/real_time")
        if "error_occurred" in row and row["error_occurred"]:
            print(f"{name:34} {'failed':>8}")
            continue
        seconds = row["real_time"] / 1000.0  # milliseconds
        peer = peer_times.get(name)
        columns = f"{peer[0]:>12} {peer[1]:8.3f} {seconds / peer[1]:6.2f}" if peer else f"{'':>12} {'':>8} {'':>6}"
        print(f"{name:34} {seconds:8.3f} {columns} {row.get('added_MiB', 0):9.1f} {row.get('held_MiB', 0):9.1f}",
              flush=True)
        if "convert_ratio" in row:
            print(f"{'':34} colour conversion {row['convert_ratio']:.2f} x the decode without a profile "
                  f"(goal {COLOUR_GOAL:.2f})", flush=True)


# ---- First picture on screen: the viewer against feh --------------------------

class XcbScreen(ctypes.Structure):
    """The leading fields of xcb's screen record, up to its size."""
    _fields_ = [("root", ctypes.c_uint32), ("default_colormap", ctypes.c_uint32), ("white_pixel", ctypes.c_uint32),
                ("black_pixel", ctypes.c_uint32), ("current_input_masks", ctypes.c_uint32),
                ("width_in_pixels", ctypes.c_uint16), ("height_in_pixels", ctypes.c_uint16)]


class XcbScreenIterator(ctypes.Structure):
    _fields_ = [("data", ctypes.POINTER(XcbScreen)), ("rem", ctypes.c_int), ("index", ctypes.c_int)]


class XScreen:
    """Rows of an X screen read through libxcb. A few rows spread over the
    screen stand for it; the requests for all of them go out together and
    cost one round trip, so polling takes little from the program timed."""
    ROWS = 48
    CHUNK = 256  # bytes compared at a time: 64 pels at 32 bits

    def __init__(self, display):
        xcb = ctypes.CDLL("libxcb.so.1")
        xcb.xcb_connect.restype = ctypes.c_void_p
        xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
        xcb.xcb_get_setup.restype = ctypes.c_void_p
        xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
        xcb.xcb_setup_roots_iterator.restype = XcbScreenIterator
        xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
        # The cookie is a structure of one unsigned int, passed as one.
        xcb.xcb_get_image.restype = ctypes.c_uint
        xcb.xcb_get_image.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_int16,
                                      ctypes.c_int16, ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint32]
        xcb.xcb_get_image_reply.restype = ctypes.c_void_p
        xcb.xcb_get_image_reply.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
        xcb.xcb_get_image_data.restype = ctypes.c_void_p
        xcb.xcb_get_image_data.argtypes = [ctypes.c_void_p]
        xcb.xcb_get_image_data_length.argtypes = [ctypes.c_void_p]
        xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
        self.libc = ctypes.CDLL(None)
        self.libc.free.argtypes = [ctypes.c_void_p]
        self.xcb = xcb
        for _ in range(100):  # the server may still be starting
            self.connection = xcb.xcb_connect(display.encode(), None)
            if not xcb.xcb_connection_has_error(self.connection):
                break
            xcb.xcb_disconnect(self.connection)
            time.sleep(0.05)
        else:
            raise RuntimeError(f"cannot open X display {display}")
        screen = xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(self.connection)).data.contents
        self.root = screen.root
        self.width = screen.width_in_pixels
        self.height = screen.height_in_pixels
        self.rows = [self.height * (2 * i + 1) // (2 * self.ROWS) for i in range(self.ROWS)]

    def close(self):
        self.xcb.xcb_disconnect(self.connection)

    def sample(self):
        """The sampled rows as byte strings."""
        z_pixmap, all_planes = 2, 0xFFFFFFFF
        cookies = [self.xcb.xcb_get_image(self.connection, z_pixmap, self.root, 0, y, self.width, 1, all_planes)
                   for y in self.rows]
        rows = []
        for cookie in cookies:
            reply = self.xcb.xcb_get_image_reply(self.connection, cookie, None)
            if not reply:
                raise RuntimeError("the X server refused to give the screen")
            rows.append(ctypes.string_at(self.xcb.xcb_get_image_data(reply),
                                         self.xcb.xcb_get_image_data_length(reply)))
            self.libc.free(reply)
        return rows

    def likeness(self, rows, reference):
        """The share of 64-pel pieces of the sampled rows equal to the reference's."""
        same = total = 0
        for row, ref in zip(rows, reference):
            for at in range(0, len(row), self.CHUNK):
                total += 1
                same += row[at:at + self.CHUNK] == ref[at:at + self.CHUNK]
        return same / total


def start_xvfb(size):
    """A virtual X screen on a free display: (server process, display name)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen([XVFB, "-displayfd", str(write_end), "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def wait_for(screen, condition, timeout, pause):
    """Polls the screen until condition(rows) holds: the seconds it took, or None."""
    start = time.perf_counter()
    while True:
        rows = screen.sample()
        elapsed = time.perf_counter() - start
        if condition(rows):
            return elapsed
        if elapsed > timeout:
            return None
        time.sleep(pause)


def settled_screen(command, screen, blank, env, cwd):
    """What the program shows once it has stopped drawing (the same rows for a
    full second), started and ended here; None when it shows nothing."""
    process = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        last, since, start = None, time.perf_counter(), time.perf_counter()
        while time.perf_counter() - start < 30:
            rows = screen.sample()
            if rows != last:
                last, since = rows, time.perf_counter()
            elif time.perf_counter() - since >= 1.0 and screen.likeness(rows, blank) < 0.5:
                return rows
            time.sleep(0.05)
        return None
    finally:
        stop(process)
        wait_for(screen, lambda rows: rows == blank, 5, 0.02)


def time_to_picture(command, screen, blank, reference, env, cwd, repeat):
    """Best time over `repeat` runs from the process start to a screen that
    shows the settled picture (99 % of the sampled pieces as in the reference)."""
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        process = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            shown = wait_for(screen, lambda rows: screen.likeness(rows, reference) >= 0.99, 30, 0.002)
            if shown is None:
                return None
            elapsed = time.perf_counter() - start
        finally:
            stop(process)
            wait_for(screen, lambda rows: rows == blank, 5, 0.02)
        best = elapsed if best is None else min(best, elapsed)
    return best


def first_picture_table(build, work, repeat, screen_size="1280x1024"):
    """The viewer and feh each show the 24-bit BMP and the 8-bit GIF on a
    virtual X screen; prints the best time to the picture on screen."""
    viewer = os.path.abspath(os.path.join(build, "lumy"))  # run from a directory of its own
    missing = [exe for exe in (viewer, FEH, XVFB) if not os.access(exe, os.X_OK)]
    if missing:
        print(f"first picture: {', '.join(missing)} missing (scripts/setup.sh; a Qt build)", file=sys.stderr)
        return
    server, display = start_xvfb(screen_size)
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["DISPLAY"] = display
    try:
        screen = XScreen(display)
        blank = screen.sample()
        print()
        print(f"{'first picture on screen':34} {'ours s':>8} {'feh s':>8} {'ratio':>6} {'goal':>6}")
        worst = 0.0
        with tempfile.TemporaryDirectory() as cwd:  # no options file of the viewer's
            for name in ("p24.bmp", "p8.gif"):
                path = os.path.join(work, name)
                if not os.path.exists(path):
                    continue
                times = {}
                for program, command in (("ours", [viewer, path]), ("feh", [FEH, path])):
                    reference = settled_screen(command, screen, blank, env, cwd)
                    times[program] = None if reference is None else \
                        time_to_picture(command, screen, blank, reference, env, cwd, repeat)
                if None in times.values():
                    shown = {p: "failed" if t is None else f"{t:.3f}" for p, t in times.items()}
                    print(f"{name:34} {shown['ours']:>8} {shown['feh']:>8}")
                    continue
                ratio = times["ours"] / times["feh"]
                worst = max(worst, ratio)
                print(f"{name:34} {times['ours']:8.3f} {times['feh']:8.3f} {ratio:6.2f} {FIRST_PICTURE_GOAL:6.2f}",
                      flush=True)
        print(f"worst first-picture ratio: {worst:.2f} (goal: at most {FIRST_PICTURE_GOAL:.2f}, "
              f"{'met' if worst <= FIRST_PICTURE_GOAL else 'not met'})")
        screen.close()
    finally:
        stop(server)


# ---- The viewer with photos: first and next picture, memory ------------------

PHOTO_SCREEN = "1920x1080"
PHOTO_SIZE = "6000x4000"
PHOTO_COUNT = 30          # the folder stepped through
NEXT_PRESSES = 20         # timed Right presses, one a second
FIRST_JPEG_GOAL = 0.40    # a 24 MP JPEG whole and fitted, against feh
FIRST_PNG_GOAL = 1.00     # a 12 MP PNG
NEXT_PICTURE_GOAL = 0.10  # the next JPEG after a Right press, against feh
RSS_GROWTH_GOAL = 1.10    # resident memory after 300 presses against after 30
XDOTOOL = "/usr/bin/xdotool"


def make_photo_inputs(work):
    """A folder of 6000 x 4000 JPEGs (quality 90, 4:2:0, by cjpeg), each the
    same plasma rolled a different way so every step changes the screen; one
    of them alone in a folder; a 4000 x 3000 PNG alone in a folder. Made once."""
    photos = os.path.join(work, "photos")
    stamp = os.path.join(photos, f"made-{PHOTO_COUNT}")
    folders = {name: os.path.join(photos, name) for name in ("steps", "jpeg-alone", "png-alone")}
    if os.path.exists(stamp):
        return folders
    for folder in folders.values():
        os.makedirs(folder, exist_ok=True)
    print(f"making {PHOTO_COUNT} {PHOTO_SIZE} photos in {photos} ...", file=sys.stderr)
    sh = lambda c: subprocess.run(c, shell=True, check=True)
    source = os.path.join(photos, "source.ppm")
    sh(f"{IM} -seed 7 -size {PHOTO_SIZE} plasma:fractal -blur 0x1 {source}")
    for i in range(PHOTO_COUNT):
        sh(f"{IM} {source} -roll +{i * 197}+{i * 131} ppm:- | cjpeg -quality 90 "
           f"-outfile {folders['steps']}/photo{i:02}.jpg")
    shutil.copy(f"{folders['steps']}/photo00.jpg", f"{folders['jpeg-alone']}/photo.jpg")
    sh(f"{IM} -seed 9 -size 4000x3000 plasma:fractal -blur 0x1 {folders['png-alone']}/photo.png")
    open(stamp, "w").close()
    return folders


def memory_of(pid, field):
    """A field of /proc/PID/status in MiB (VmHWM: the peak resident size, VmRSS: now)."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return None


class Shown:
    """A viewer started on a file and kept running, with the screen it shows."""

    def __init__(self, command, screen, blank, env, cwd):
        self.screen, self.blank = screen, blank
        self.process = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.env = env

    def settle(self, quiet=0.8, timeout=30):
        """The screen once it stopped changing for `quiet` seconds and shows something."""
        last, since, start = None, time.perf_counter(), time.perf_counter()
        while time.perf_counter() - start < timeout:
            rows = self.screen.sample()
            if rows != last:
                last, since = rows, time.perf_counter()
            elif time.perf_counter() - since >= quiet and self.screen.likeness(rows, self.blank) < 0.5:
                return rows
            time.sleep(0.03)
        return None

    def press(self, key):
        # Without a window manager the keyboard goes to the window under the pointer.
        subprocess.run([XDOTOOL, "mousemove", str(self.screen.width // 2), str(self.screen.height // 2),
                        "key", key], env=self.env, check=True)

    def stop(self):
        stop(self.process)
        wait_for(self.screen, lambda rows: rows == self.blank, 5, 0.02)


def next_picture_time(command, screen, blank, env, cwd):
    """Median seconds from a Right press to the next picture whole on screen,
    over NEXT_PRESSES presses one a second: the time of the screen's last
    change before it stays the same for half a second (a picture shown in
    steps counts when its last step is drawn). A press that changes nothing
    (lost on the way) is not counted."""
    shown = Shown(command, screen, blank, env, cwd)
    times = []
    try:
        if shown.settle() is None:
            return None
        for _ in range(NEXT_PRESSES):
            before = screen.sample()
            start = time.perf_counter()
            shown.press("Right")
            last, changed = before, None
            while time.perf_counter() - (changed or start) < 0.5 and time.perf_counter() - start < 10:
                rows = screen.sample()
                if rows != last:
                    last, changed = rows, time.perf_counter()
                time.sleep(0.002)
            if changed is not None:
                times.append(changed - start)
            time.sleep(max(0.0, 1.0 - (time.perf_counter() - start)))
    finally:
        shown.stop()
    if not times:
        return None
    times.sort()
    return (times[len(times) // 2] + times[(len(times) - 1) // 2]) / 2


def peak_rss(command, screen, blank, env, cwd):
    """The peak resident size (MiB) of a viewer showing one photo, once settled."""
    shown = Shown(command, screen, blank, env, cwd)
    try:
        if shown.settle() is None:
            return None
        return memory_of(shown.process.pid, "VmHWM")
    finally:
        shown.stop()


def rss_after_presses(command, screen, blank, env, cwd):
    """Resident size (MiB) after 30 and after 300 Right presses at five a
    second, and whether the window still answers a press after them."""
    shown = Shown(command, screen, blank, env, cwd)
    try:
        if shown.settle() is None:
            return None
        after = {}
        for press in range(1, 301):
            start = time.perf_counter()
            shown.press("Right")
            if press in (30, 300):
                time.sleep(0.5)
                after[press] = memory_of(shown.process.pid, "VmRSS")
            time.sleep(max(0.0, 0.2 - (time.perf_counter() - start)))
        before = shown.settle(quiet=1.0)
        shown.press("Right")
        answers = wait_for(screen, lambda rows: rows != before, 10, 0.02) is not None
        return after[30], after[300], answers
    finally:
        shown.stop()


def photo_table(viewer, work, repeat):
    """The viewer and feh with 24 MP photos on a 1920 x 1080 screen: the first
    picture, the next one after Right, and the viewer's memory."""
    viewer = os.path.abspath(viewer)
    missing = [exe for exe in (viewer, FEH, XVFB, XDOTOOL, "/usr/bin/cjpeg") if not os.access(exe, os.X_OK)]
    if missing:
        print(f"photos: {', '.join(missing)} missing (scripts/setup.sh; a Qt build)", file=sys.stderr)
        return
    folders = make_photo_inputs(work)
    server, display = start_xvfb(PHOTO_SCREEN)
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["DISPLAY"] = display
    # feh fitted as the viewer fits: the whole picture scaled down to the screen.
    feh = [FEH, "--scale-down"]
    try:
        screen = XScreen(display)
        blank = screen.sample()
        print()
        print(f"{'photos on a ' + PHOTO_SCREEN + ' screen':34} {'ours':>8} {'feh':>8} {'ratio':>6} {'goal':>6}")
        with tempfile.TemporaryDirectory() as cwd:  # no options file of the viewer's
            rows = (("first picture JPEG 24 MP", f"{folders['jpeg-alone']}/photo.jpg", FIRST_JPEG_GOAL),
                    ("first picture PNG 12 MP", f"{folders['png-alone']}/photo.png", FIRST_PNG_GOAL))
            for name, path, goal in rows:
                times = {}
                for program, command in (("ours", [viewer, path]), ("feh", feh + [path])):
                    reference = settled_screen(command, screen, blank, env, cwd)
                    times[program] = None if reference is None else \
                        time_to_picture(command, screen, blank, reference, env, cwd, repeat)
                print_photo_row(name, times, goal, "s")
            first = f"{folders['steps']}/photo00.jpg"
            # feh steps through the files it is given: the folder, from the first photo.
            feh_steps = feh + ["--sort", "filename", "--start-at", first, folders["steps"]]
            times = {"ours": next_picture_time([viewer, first], screen, blank, env, cwd),
                     "feh": next_picture_time(feh_steps, screen, blank, env, cwd)}
            print_photo_row("next picture JPEG 24 MP", times, NEXT_PICTURE_GOAL, "s")
            alone = f"{folders['jpeg-alone']}/photo.jpg"
            peaks = {"ours": peak_rss([viewer, alone], screen, blank, env, cwd),
                     "feh": peak_rss(feh + [alone], screen, blank, env, cwd)}
            width, height = (int(v) for v in PHOTO_SCREEN.split("x"))
            bound = (6000 * 4000 * 3 + 2 * width * height * 4) / 2**20 + 64
            print(f"{'viewer peak RSS MiB':34} {fmt(peaks['ours'])} {fmt(peaks['feh'])} {'':>6} "
                  f"{'<= ' + format(bound, '.0f'):>6}", flush=True)
            steps = rss_after_presses([viewer, first], screen, blank, env, cwd)
            if steps is None:
                print(f"{'RSS after 300 Right presses':34} {'failed':>8}")
            else:
                after30, after300, answers = steps
                print(f"{'RSS after 30 Right presses MiB':34} {fmt(after30)}")
                print(f"{'RSS after 300 Right presses MiB':34} {fmt(after300)} {'':>8} {after300 / after30:6.2f} "
                      f"{RSS_GROWTH_GOAL:6.2f}  {'answers' if answers else 'does not answer'}", flush=True)
        screen.close()
    finally:
        stop(server)


def fmt(value):
    return f"{'failed':>8}" if value is None else f"{value:8.3f}" if value < 10 else f"{value:8.1f}"


def print_photo_row(name, times, goal, unit):
    if None in times.values():
        print(f"{name + ' ' + unit:34} {fmt(times['ours'])} {fmt(times['feh'])}", flush=True)
        return
    ratio = times["ours"] / times["feh"]
    print(f"{name + ' ' + unit:34} {fmt(times['ours'])} {fmt(times['feh'])} {ratio:6.2f} {goal:6.2f} "
          f"{'met' if ratio <= goal else 'not met'}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", default="4000x3000")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--only", default="")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--work", default=os.path.join("/tmp", "lumy-bench"))
    parser.add_argument("--no-core", action="store_true", help="skip the core-function table")
    parser.add_argument("--first-picture-only", action="store_true",
                        help="only time the first picture on screen against feh")
    parser.add_argument("--no-first-picture", action="store_true", help="skip the first-picture table")
    parser.add_argument("--photos-only", action="store_true",
                        help="only the viewer with 24 MP photos: first and next picture, memory")
    parser.add_argument("--no-photos", action="store_true", help="skip the photo table")
    parser.add_argument("--viewer", default="", help="the viewer the photo table times (default: BUILD/lumy)")
    args = parser.parse_args()

    work = os.path.join(args.work, args.size)
    viewer = args.viewer or os.path.join(args.build, "lumy")
    if args.photos_only:
        photo_table(viewer, args.work, args.repeat)
        return
    if args.first_picture_only:
        make_inputs(work, args.size)
        first_picture_table(args.build, work, args.repeat)
        return
    convert = os.path.join(args.build, "lumy-convert")
    if not os.access(convert, os.X_OK):
        sys.exit(f"{convert} is missing: build first (scripts/setup.sh)")
    make_inputs(work, args.size)
    memory_file = os.path.join(work, "peak-memory")

    print(f"{'lumy-convert':34} {'ours s':>8} {'best peer':>12} {'peer s':>8} {'ratio':>6} {'ours MiB':>9} {'peer MiB':>9}")
    worst = {}  # by goal, of the rows timed
    peer_times = {}
    for name, ours, peers in tasks(work, convert):
        if args.only not in name:
            continue
        our_time, our_mem = run(ours, args.repeat, memory_file)
        results = {peer: run(cmd, args.repeat, memory_file) for peer, cmd in peers.items()}
        results = {p: r for p, r in results.items() if r[0] is not None}
        if our_time is None:
            # GIF and PCX take at most 256 colours: these refusals are expected.
            print(f"{name:34} {'refused':>8}")
            continue
        if not results:
            print(f"{name:34} {our_time:8.3f} {'(no peer)':>12} {'':>8} {'':>6} {our_mem:9.1f}")
            continue
        best_peer = min(results, key=lambda p: results[p][0])
        peer_time, peer_mem = results[best_peer]
        peer_times[name] = (best_peer, peer_time)
        ratio = our_time / peer_time
        goal = LIBRARY_GOAL if name.endswith(LIBRARY_FORMATS) else JOB_GOAL
        worst[goal] = max(worst.get(goal, 0.0), ratio)
        print(f"{name:34} {our_time:8.3f} {best_peer:>12} {peer_time:8.3f} {ratio:6.2f} {our_mem:9.1f} {peer_mem:9.1f}",
              flush=True)
    for goal, against in ((JOB_GOAL, ""), (LIBRARY_GOAL, " against the libraries' own tools")):
        if goal not in worst:
            continue
        print(f"worst ratio{against}: {worst[goal]:.2f} "
              f"(goal: at most {goal:.2f}, {'met' if worst[goal] <= goal else 'not met'})")
    if not args.no_core:
        core_table(args.build, work, args.only, peer_times)
    if not args.no_first_picture:
        first_picture_table(args.build, work, args.repeat)
    if not args.no_photos:
        photo_table(viewer, args.work, args.repeat)


if __name__ == "__main__":
    main()
