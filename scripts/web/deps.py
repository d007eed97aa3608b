#!/usr/bin/env python3
"""Builds the libraries of the web build once, from Debian's source packages.

    scripts/web/deps.py --cache DIR [--jobs N] [--key-only]

SDL2, SDL2_image (PNG through libpng and zlib), SDL2_ttf (FreeType and
HarfBuzz), SDL2_mixer (its own WAV and OGG decoders), SQLite and OpenSSL's
libcrypto are compiled for WebAssembly into DIR/deps-<key>, where the key is
a hash of this file (which pins every source version and flag) and of the
compilers. A folder that is complete is used as it is, so later runs take no
time; the last line printed is always the folder.

Only what the game uses is built: no tools, tests or docs, no SDL
subsystems the browser has no use for, OpenSSL without TLS and without the
algorithms outside PBKDF2, HMAC-SHA1, MD5, AES-CBC and Base64, HarfBuzz in
its small configuration. Everything is compiled in one Ninja graph with
clang called directly with emcc's own compile flags: emcc would start a
Python interpreter for each of the ~800 files, which is half the work.
"""

import argparse
import hashlib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

# Debian source package -> the version we build. Another version of the same
# package is taken (and said so) only when this one cannot be downloaded any
# more; the folder then records what was really built.
PINS = {
    "libsdl2": "2.26.5+dfsg-1",
    "libsdl2-image": "2.6.3+dfsg-1",
    "libsdl2-ttf": "2.20.1+dfsg-2",
    "libsdl2-mixer": "2.6.2+dfsg-2",
    "freetype": "2.12.1+dfsg-5+deb12u4",
    "harfbuzz": "6.0.0+dfsg-3",
    "libpng1.6": "1.6.39-2+deb12u5",
    "zlib": "1:1.2.13.dfsg-1",
    "sqlite3": "3.40.1-2+deb12u2",
    "openssl": "3.0.20-1~deb12u2",
}

OPT = "-Os"  # size first: the whole of it is downloaded by every player


def log(msg):
    print(f"build-web: {msg}", file=sys.stderr, flush=True)


def run(cmd, cwd=None, env=None, quiet=True):
    """Runs a command; its output is shown only when it fails."""
    res = subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True)
    if res.returncode != 0 or not quiet:
        sys.stderr.write(res.stdout[-20000:])
    if res.returncode != 0:
        raise SystemExit(f"build-web: failed ({res.returncode}): {' '.join(map(str, cmd))}")
    return res.stdout


def tool_versions():
    out = []
    for cmd in (["emcc", "--version"], ["clang-14", "--version"]):
        out.append(subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True).stdout.splitlines()[0])
    return out


def cache_key():
    h = hashlib.sha256(Path(__file__).read_bytes())
    for line in tool_versions():
        h.update(line.encode())
    return h.hexdigest()[:16]


# --- sources -------------------------------------------------------------

def source_versions(pkg):
    """Every version of a source package apt knows, newest first."""
    out = subprocess.run(["apt-cache", "showsrc", pkg], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True).stdout
    versions = []
    for v in re.findall(r"^Version: (\S+)", out, re.M):
        if v not in versions:
            versions.append(v)

    def newer(a, b):
        return subprocess.run(["dpkg", "--compare-versions", a, "gt", b]).returncode == 0

    ordered = []
    for v in versions:
        i = 0
        while i < len(ordered) and newer(ordered[i], v):
            i += 1
        ordered.insert(i, v)
    return ordered


def fetch_sources(srcdir):
    """apt-get source for every pin; returns {package: (version, folder)}."""
    srcdir.mkdir(parents=True, exist_ok=True)
    chosen = dict(PINS)
    cmd = ["apt-get", "source", "-qq"] + [f"{p}={v}" for p, v in PINS.items()]
    if subprocess.run(cmd, cwd=srcdir, stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode != 0:
        # One missing file fails the whole call: take the packages one by
        # one, falling back to the newest version that can be had.
        for pkg, pinned in PINS.items():
            if any(srcdir.glob(f"{pkg}_*.dsc")) and folder_of(srcdir, pkg):
                continue
            for v in [pinned] + [x for x in source_versions(pkg) if x != pinned]:
                r = subprocess.run(["apt-get", "source", "-qq", f"{pkg}={v}"], cwd=srcdir,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                if r.returncode == 0:
                    if v != pinned:
                        log(f"{pkg} {pinned} cannot be downloaded; building {v} "
                            f"(update the pin in {Path(__file__).name})")
                    chosen[pkg] = v
                    break
            else:
                raise SystemExit(
                    f"build-web: no version of the source package {pkg} can be downloaded; "
                    "is there a deb-src line for bookworm, bookworm-updates and "
                    "bookworm-security (scripts/build-web adds one)?")
    return {p: (v, folder_of(srcdir, p)) for p, v in chosen.items()}


def folder_of(srcdir, pkg):
    dirs = [d for d in srcdir.iterdir() if d.is_dir() and d.name.startswith(pkg + "-")
            and d.name[len(pkg) + 1:len(pkg) + 2].isdigit()]
    return dirs[0] if dirs else None


# --- the Ninja graph -----------------------------------------------------

class Graph:
    def __init__(self, build, prefix):
        self.build = build
        self.prefix = prefix
        self.lines = []
        self.libs = []

    def lib(self, name, sources, flags, cxx=False):
        objs = []
        for src in sources:
            src = Path(src)
            obj = self.build / "obj" / name / (src.name + ".o")
            objs.append(obj)
            rule = "cxx" if cxx or src.suffix in (".cc", ".cpp") else "cc"
            self.lines.append(f"build {esc(obj)}: {rule} {esc(src)}")
            self.lines.append(f"  flags = {' '.join(flags)}")
        self.raw_lib(name, objs)

    def raw_lib(self, name, objs, deps=()):
        out = self.prefix / "lib" / f"lib{name}.a"
        implicit = (" | " + " ".join(esc(d) for d in deps)) if deps else ""
        self.lines.append(f"build {esc(out)}: ar {' '.join(esc(o) for o in objs)}{implicit}")
        self.libs.append(out)

    def command(self, out, command, deps=()):
        self.lines.append(f"build {esc(out)}: cmd {' '.join(esc(d) for d in deps)}")
        self.lines.append(f"  command = {command}")

    def write(self, cflags):
        head = [
            f"cflags = {cflags}",
            "rule cc",
            "  command = clang-14 $cflags $flags -MMD -MF $out.d -c $in -o $out",
            "  depfile = $out.d",
            "  deps = gcc",
            "rule cxx",
            "  command = clang++-14 $cflags $flags -MMD -MF $out.d -c $in -o $out",
            "  depfile = $out.d",
            "  deps = gcc",
            "rule ar",
            "  command = rm -f $out && emar qc $out $in && emranlib $out",
            "rule cmd",
            "  command = $command",
            f"build all: phony {' '.join(esc(l) for l in self.libs)}",
            "default all",
        ]
        (self.build / "build.ninja").write_text("\n".join(head + self.lines) + "\n")


def esc(p):
    return str(p).replace("$", "$$").replace(" ", "$ ").replace(":", "$:")


def files(root, *patterns):
    out = []
    for pat in patterns:
        found = sorted(Path(root).glob(pat))
        if not found:
            raise SystemExit(f"build-web: no source matches {root}/{pat}")
        out += found
    return out


def copy_headers(dst, *srcs):
    dst.mkdir(parents=True, exist_ok=True)
    for s in srcs:
        shutil.copy2(s, dst / Path(s).name)


def sdl2(g, src, inc):
    s = src / "src"
    # The browser has no haptics, sensors or battery for us; the rest is the
    # emscripten configuration SDL ships with (gamepads through the page's
    # Gamepad API among it).
    cfg = inc / "SDL2" / "SDL_config.h"
    copy_headers(inc / "SDL2", *[h for h in (src / "include").glob("*.h")
                                 if not h.name.startswith("SDL_config")
                                 and not h.name.startswith("SDL_test")])
    shutil.copy2(src / "include" / "SDL_config_emscripten.h", inc / "SDL2")
    cfg.write_text(
        "#ifndef VEMO_SDL_CONFIG_H\n#define VEMO_SDL_CONFIG_H\n"
        '#include "SDL_config_emscripten.h"\n'
        "#undef SDL_AUDIO_DRIVER_DISK\n"
        "#undef SDL_SENSOR_DUMMY\n#define SDL_SENSOR_DISABLED 1\n"
        "#undef SDL_POWER_EMSCRIPTEN\n#define SDL_POWER_DISABLED 1\n"
        "#undef SDL_LOADSO_DLOPEN\n#define SDL_LOADSO_DISABLED 1\n"
        "#endif\n")
    sources = files(
        s, "*.c", "atomic/*.c", "audio/SDL_*.c", "audio/emscripten/*.c", "audio/dummy/*.c",
        "cpuinfo/*.c", "dynapi/*.c", "events/SDL_*.c", "file/*.c", "filesystem/emscripten/*.c",
        "haptic/SDL_haptic.c", "haptic/dummy/*.c", "joystick/SDL_*.c", "joystick/controller_type.c",
        "joystick/emscripten/*.c",
        "loadso/dummy/*.c", "locale/*.c", "locale/emscripten/*.c", "misc/*.c",
        "misc/emscripten/*.c", "power/*.c", "render/*.c", "render/opengles2/*.c",
        "render/software/*.c", "sensor/*.c", "sensor/dummy/*.c", "stdlib/*.c", "thread/*.c",
        "thread/generic/*.c", "timer/*.c", "timer/unix/*.c", "video/*.c", "video/emscripten/*.c",
        "video/dummy/*.c", "video/yuv2rgb/*.c")
    g.lib("SDL2", sources, [OPT, "-w", f"-I{inc / 'SDL2'}", f"-I{src / 'include'}",
                            f"-I{s}"])


def zlib(g, src, inc):
    copy_headers(inc, src / "zlib.h", src / "zconf.h")
    g.lib("z", files(src, "adler32.c", "compress.c", "crc32.c", "deflate.c", "inffast.c",
                     "inflate.c", "inftrees.c", "trees.c", "uncompr.c", "zutil.c"),
          [OPT, "-w", "-DZ_HAVE_UNISTD_H", "-DNO_GZIP_FILES"])


def libpng(g, src, inc):
    shutil.copy2(src / "scripts" / "pnglibconf.h.prebuilt", inc / "pnglibconf.h")
    copy_headers(inc, src / "png.h", src / "pngconf.h")
    g.lib("png", files(src, "png.c", "pngerror.c", "pngget.c", "pngmem.c", "pngpread.c",
                       "pngread.c", "pngrio.c", "pngrtran.c", "pngrutil.c", "pngset.c",
                       "pngtrans.c", "pngwio.c", "pngwrite.c", "pngwtran.c", "pngwutil.c"),
          [OPT, "-w", f"-I{inc}"])


def freetype(g, src, inc, build):
    # TrueType and CFF outlines (DejaVu, the CJK faces) with their hinters
    # and the smooth rasteriser; no bitmap, Type 1, SVG or compressed fonts.
    cfg = build / "ftconfig"
    cfg.mkdir(parents=True, exist_ok=True)
    (cfg / "vemo-ftmodule.h").write_text("\n".join(
        f"FT_USE_MODULE( {kind}, {name} )" for kind, name in [
            ("FT_Module_Class", "autofit_module_class"),
            ("FT_Driver_ClassRec", "tt_driver_class"),
            ("FT_Driver_ClassRec", "cff_driver_class"),
            ("FT_Module_Class", "psaux_module_class"),
            ("FT_Module_Class", "psnames_module_class"),
            ("FT_Module_Class", "pshinter_module_class"),
            ("FT_Module_Class", "sfnt_module_class"),
            ("FT_Renderer_Class", "ft_smooth_renderer_class")]) + "\n")
    (cfg / "vemo-ftoption.h").write_text(
        "#include <freetype/config/ftoption.h>\n" + "".join(
            f"#undef {o}\n" for o in [
                "FT_CONFIG_OPTION_USE_LZW", "FT_CONFIG_OPTION_USE_ZLIB", "FT_CONFIG_OPTION_SVG",
                "FT_CONFIG_OPTION_MAC_FONTS", "FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK",
                "TT_CONFIG_OPTION_BDF", "TT_CONFIG_OPTION_COLOR_LAYERS"]))
    s = src / "src"
    sources = files(s, "base/ftsystem.c", "base/ftinit.c", "base/ftdebug.c", "base/ftbase.c",
                    "base/ftbbox.c", "base/ftbitmap.c", "base/ftglyph.c", "base/ftstroke.c",
                    "base/ftsynth.c", "base/ftmm.c", "autofit/autofit.c", "truetype/truetype.c",
                    "cff/cff.c", "psaux/psaux.c", "psnames/psnames.c", "pshinter/pshinter.c",
                    "sfnt/sfnt.c", "smooth/smooth.c")
    g.lib("freetype", sources, [
        OPT, "-w", "-DFT2_BUILD_LIBRARY", f"-I{cfg}", f"-I{src / 'include'}",
        "'-DFT_CONFIG_MODULES_H=<vemo-ftmodule.h>'", "'-DFT_CONFIG_OPTIONS_H=<vemo-ftoption.h>'"])
    shutil.copytree(src / "include", inc / "freetype2", dirs_exist_ok=True)
    copy_headers(inc / "freetype2", cfg / "vemo-ftmodule.h", cfg / "vemo-ftoption.h")


FT_PUBLIC_FLAGS = ["'-DFT_CONFIG_MODULES_H=<vemo-ftmodule.h>'",
                   "'-DFT_CONFIG_OPTIONS_H=<vemo-ftoption.h>'"]


def harfbuzz(g, src, inc):
    s = src / "src"
    g.lib("harfbuzz", [s / "harfbuzz.cc"], [
        OPT, "-w", "-std=c++11", "-fno-exceptions", "-fno-rtti", "-DHB_TINY",
        "-DHAVE_FREETYPE=1", f"-I{inc / 'freetype2'}"] + FT_PUBLIC_FLAGS, cxx=True)
    copy_headers(inc / "harfbuzz", *[h for h in s.glob("hb*.h")])


def sdl2_image(g, src, inc):
    copy_headers(inc / "SDL2", src / "SDL_image.h")
    sources = [f for f in files(src, "IMG*.c") if f.name not in ("IMG_WIC.c",)]
    g.lib("SDL2_image", sources, [OPT, "-w", "-DLOAD_PNG", "-DSDL_IMAGE_SAVE_PNG=1",
                                  "-DSDL_IMAGE_USE_COMMON_BACKEND", f"-I{inc}",
                                  f"-I{inc / 'SDL2'}"])


def sdl2_ttf(g, src, inc):
    copy_headers(inc / "SDL2", src / "SDL_ttf.h")
    g.lib("SDL2_ttf", [src / "SDL_ttf.c"], [
        OPT, "-w", "-DTTF_USE_HARFBUZZ=1", f"-I{inc / 'SDL2'}", f"-I{inc / 'freetype2'}",
        f"-I{inc / 'harfbuzz'}"] + FT_PUBLIC_FLAGS)


def sdl2_mixer(g, src, inc):
    copy_headers(inc / "SDL2", src / "include" / "SDL_mixer.h")
    s = src / "src"
    sources = files(s, "*.c", "codecs/load_aiff.c", "codecs/load_voc.c", "codecs/music_wav.c",
                    "codecs/music_ogg_stb.c", "codecs/music_ogg.c", "codecs/mp3utils.c")
    g.lib("SDL2_mixer", sources, [
        OPT, "-w", "-DMUSIC_WAV", "-DMUSIC_OGG", "-DOGG_USE_STB", f"-I{inc / 'SDL2'}",
        f"-I{src / 'include'}", f"-I{s}", f"-I{s / 'codecs'}"])


SQLITE_FLAGS = [
    "-DSQLITE_THREADSAFE=0", "-DSQLITE_OMIT_LOAD_EXTENSION", "-DSQLITE_DEFAULT_MEMSTATUS=0",
    "-DSQLITE_OMIT_DEPRECATED", "-DSQLITE_OMIT_SHARED_CACHE", "-DSQLITE_DQS=0",
    "-DSQLITE_OMIT_PROGRESS_CALLBACK", "-DSQLITE_OMIT_AUTHORIZATION",
    # No shared memory between processes in a browser tab: the WAL index
    # lives in the heap (one connection, exclusive lock).
    "-DSQLITE_DEFAULT_LOCKING_MODE=1",
]


def sqlite(g, src, inc, build):
    # The single-file form is generated from the tree by its own makefile
    # (a native build of its lemon and keyword tools, with tclsh).
    amalg = build / "sqlite-amalgamation"
    amalg.mkdir(parents=True, exist_ok=True)
    run([str(src / "configure"), "--disable-tcl", "--disable-readline", "--disable-shared"],
        cwd=amalg)
    run(["make", "sqlite3.c"], cwd=amalg)
    copy_headers(inc, amalg / "sqlite3.h", src / "src" / "sqlite3ext.h")
    g.lib("sqlite3", [amalg / "sqlite3.c"], [OPT, "-w"] + SQLITE_FLAGS)


OPENSSL_OPTIONS = [
    "linux-generic32", "no-asm", "no-bulk", "no-shared", "no-pic", "no-module", "no-threads",
    "no-tests", "no-legacy", "no-deprecated", "no-scrypt", "no-sm2", "no-ssl", "no-tls",
    "no-dtls", "no-err", "no-stdio", "no-ui-console", "no-autoload-config", "no-atexit",
    "no-secure-memory", "--release",
]


def openssl(g, src, inc, build, wasmcc):
    """Runs OpenSSL's Configure, takes the compile commands of libcrypto from
    its makefile (make -n) and puts them into our graph."""
    b = build / "openssl"
    b.mkdir(parents=True, exist_ok=True)
    env = dict(os.environ, CC=str(wasmcc), AR="emar", RANLIB="emranlib")
    run(["perl", str(src / "Configure")] + OPENSSL_OPTIONS + [OPT], cwd=b, env=env)
    run(["make", "build_generated"], cwd=b, env=env)
    dry = run(["make", "-n", "libcrypto.a"], cwd=b, env=env)
    compiles = [shlex.split(line) for line in dry.splitlines()
                if line.startswith(str(wasmcc)) and " -c " in line]
    # A few sources and headers of the library are themselves generated (by
    # perl, from templates): make them first, the rest of GENERATED is for
    # the tools, tests and manuals we do not build.
    makefile = (b / "Makefile").read_text().replace("\\\n", " ")
    listed = re.search(r"^GENERATED=(.*)$", makefile, re.M).group(1).split()
    generated = [f for f in listed if f.endswith((".c", ".h"))
                 and not f.startswith(("apps/", "test/", "fuzz/", "doc/", "util/"))]
    run(["make"] + generated, cwd=b, env=env)
    objs = []
    for args in compiles:
        out = b / args[args.index("-o") + 1]
        objs.append(out)
        out.parent.mkdir(parents=True, exist_ok=True)
        g.command(out, f"cd {shlex.quote(str(b))} && " + shlex.join(args), deps=[b / args[-1]])
    if len(objs) < 100:
        raise SystemExit("build-web: could not read libcrypto's compile commands from its makefile")
    g.raw_lib("crypto", objs)
    shutil.copytree(src / "include" / "openssl", inc / "openssl", dirs_exist_ok=True)
    shutil.copytree(b / "include" / "openssl", inc / "openssl", dirs_exist_ok=True)


def build(cache, jobs):
    key = cache_key()
    prefix = cache / f"deps-{key}"
    if (prefix / "versions.txt").is_file():
        log(f"libraries up to date in {prefix}")
        return prefix
    cache.mkdir(parents=True, exist_ok=True)
    started = time.monotonic()
    cpu_started = os.times()
    work = Path(tempfile.mkdtemp(prefix=f"work-{key}-", dir=cache))
    staging = work / "prefix"
    inc = staging / "include"
    inc.mkdir(parents=True)
    try:
        log(f"downloading the sources of {len(PINS)} Debian packages")
        srcs = fetch_sources(work / "src")
        cflags = run(["emcc", "--cflags"]).strip()
        wasmcc = work / "wasm-cc"
        wasmcc.write_text(f"#!/bin/sh\nexec clang-14 {cflags} \"$@\"\n")
        wasmcc.chmod(0o755)
        g = Graph(work / "build", staging)
        (work / "build").mkdir()

        # Native generation steps (OpenSSL's Configure, SQLite's single file)
        # run side by side before the graph.
        errors = []

        def guarded(fn, *a):
            try:
                fn(*a)
            except SystemExit as e:
                errors.append(str(e))

        sg, og = Graph(g.build, staging), Graph(g.build, staging)
        threads = [threading.Thread(target=guarded, args=(sqlite, sg, srcs["sqlite3"][1], inc,
                                                         work / "build")),
                   threading.Thread(target=guarded, args=(openssl, og, srcs["openssl"][1], inc,
                                                         work / "build", wasmcc))]
        log("configuring OpenSSL and generating SQLite's single source file")
        for t in threads:
            t.start()
        sdl2(g, srcs["libsdl2"][1], inc)
        zlib(g, srcs["zlib"][1], inc)
        libpng(g, srcs["libpng1.6"][1], inc)
        freetype(g, srcs["freetype"][1], inc, work / "build")
        harfbuzz(g, srcs["harfbuzz"][1], inc)
        sdl2_image(g, srcs["libsdl2-image"][1], inc)
        sdl2_ttf(g, srcs["libsdl2-ttf"][1], inc)
        sdl2_mixer(g, srcs["libsdl2-mixer"][1], inc)
        for t in threads:
            t.join()
        if errors:
            raise SystemExit("\n".join(errors))
        for other in (sg, og):
            g.lines += other.lines
            g.libs += other.libs
        (staging / "lib").mkdir()
        g.write(cflags)
        log(f"compiling with {jobs} jobs")
        if subprocess.run(["ninja", "-C", str(g.build), f"-j{jobs}", "--quiet"]).returncode:
            raise SystemExit("build-web: compiling the libraries failed")
        (staging / "versions.txt").write_text(
            "".join(f"{p} {v}\n" for p, (v, _) in sorted(srcs.items())) +
            "".join(f"{t}\n" for t in tool_versions()))
        staging.rename(prefix)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    t = os.times()
    cpu = (t.children_user - cpu_started.children_user) + (t.children_system -
                                                           cpu_started.children_system)
    log(f"libraries built into {prefix} in {time.monotonic() - started:.0f} s "
        f"({cpu:.0f} s of CPU)")
    return prefix


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--cache", required=True, type=Path)
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    ap.add_argument("--key-only", action="store_true",
                    help="print the folder the libraries would be in, and build nothing")
    args = ap.parse_args()
    cache = args.cache.resolve()
    if args.key_only:
        print(cache / f"deps-{cache_key()}")
        return
    print(build(cache, args.jobs))


if __name__ == "__main__":
    main()
