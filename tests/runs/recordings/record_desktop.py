"""Records a real kwplay session for the main board's frame-time rule: the real game in
a private Xvfb with a window manager, its real counter, keys sent as X key events with
random, person-like holds and gaps (seeded). Run it under tests/support/with-xvfb.sh:

  tests/support/with-xvfb.sh python3 tests/runs/recordings/record_desktop.py \
      build/tools/kwplay OUT.replay SECONDS SEED [--vsync] [--load] [--resize] [--minimise]

--vsync: each buffer swap waits for the next 1/60 s of the real clock, as a display's
vertical sync does (Xvfb has none; vsync_swaps.c, preloaded). --load: two busy loops on
the game's core while it runs. --resize, --minimise: the window resized, or minimised
and restored, a third and two thirds of the way through.

With kwshooter.exe in place of kwplay, the game runs under wine (a prefix of its own,
made and removed here), and the recording is made from the world lines the game writes
(KWSHOOTER_WORLD_LINES: each frame's time step), at the counter's 10 MHz: the Windows
build has no --record, so those frames carry no keys.""" 

import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def xdotool(*args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True).stdout.strip()


def main():
    kwplay, out, seconds, seed = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
    flags = set(sys.argv[5:])
    rng = random.Random(seed)
    scratch = tempfile.mkdtemp(prefix="kw-record-")
    started = []
    try:
        started.append(subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(0.5)
        env = dict(os.environ)
        if "--vsync" in flags:
            lib = os.path.join(scratch, "vsync_swaps.so")
            subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", lib, os.path.join(HERE, "vsync_swaps.c"), "-ldl"],
                           check=True)
            env["LD_PRELOAD"] = lib
        core = str(min(3, os.cpu_count() - 1))
        wine = kwplay.endswith(".exe")
        lines = os.path.join(scratch, "world.lines")
        if wine:
            env.update(WINEPREFIX=os.path.join(scratch, "prefix"), TMPDIR=os.path.join(scratch, "tmp"),
                       WINEDEBUG="-all", KWSHOOTER_WORLD_LINES="Z:" + lines)
            os.makedirs(env["TMPDIR"])
            subprocess.run(["wineboot", "-i"], env=dict(env, DISPLAY=""), capture_output=True)
            command = ["wine", kwplay]
        else:
            command = [kwplay, "--record", out]
        game = subprocess.Popen(["taskset", "-c", core] + command, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = ""
        for _ in range(300):
            window = xdotool("search", "--name", "Computer Graphics").split("\n")[0]
            if window:
                break
            time.sleep(0.1)
        if not window:
            raise SystemExit("no game window")
        xdotool("windowactivate", "--sync", window)
        time.sleep(0.5)
        if "--load" in flags:
            for _ in range(2):
                started.append(subprocess.Popen(["taskset", "-c", core, "sh", "-c", "while :; do :; done"]))
        events = []
        if "--resize" in flags:
            events.append((seconds / 3, "resize"))
        if "--minimise" in flags:
            events.append((2 * seconds / 3, "minimise"))
        end = time.monotonic() + seconds
        begin = time.monotonic()
        held = set()

        def key(down, name):
            xdotool("keydown" if down else "keyup", name)
            (held.add if down else held.discard)(name)

        key(True, "Right")
        while time.monotonic() < end:
            if events and time.monotonic() - begin >= events[0][0]:
                what = events.pop(0)[1]
                if what == "resize":
                    xdotool("windowsize", window, "1200", "700")
                else:
                    xdotool("windowminimize", "--sync", window)
                    time.sleep(0.8)
                    subprocess.run(["wmctrl", "-i", "-a", window])
                    xdotool("windowactivate", window)
            choice = rng.random()
            if choice < 0.35:  # a jump: a tap
                key(True, "space"), time.sleep(rng.uniform(0.05, 0.2)), key(False, "space")
            elif choice < 0.6:  # a shot
                key(True, "Control_L"), time.sleep(rng.uniform(0.04, 0.15)), key(False, "Control_L")
            elif choice < 0.75:  # aiming up or down a moment
                k = rng.choice(["Up", "Down"])
                key(True, k), time.sleep(rng.uniform(0.1, 0.6)), key(False, k)
            else:  # walking stops or starts
                key("Right" not in held, "Right")
            time.sleep(rng.expovariate(1 / 0.25))
        for name in list(held):
            key(False, name)
        xdotool("key", "Escape")
        game.wait(timeout=30)
        if wine:
            subprocess.run(["wineserver", "-k"], env=env)
            steps = [line.split()[1] for line in open(lines) if line.split()[0].isdigit()]
            with open(out, "w") as f:
                f.write("frequency 10000000\n" + "".join("frame %d\n" % round(float(dt) * 1e7) for dt in steps))
    finally:
        for p in started:
            p.kill()
            p.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
