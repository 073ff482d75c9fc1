#!/usr/bin/env python3
"""Start-up cost of the tool against a bare Qt Quick window.

Starts the tool and the bare window N times each, alternating which goes first,
on a virtual X server of its own (Xvfb, OpenGL through Mesa). A run lasts from
launch until the window is mapped (the tool: and both simulated devices are
listed and have locked their input), then the window is asked to close as a window manager would, and the
process's own CPU time (user + system) and peak resident memory are taken from
its rusage. Prints every run, the medians and the ratios tool / bare window.

Timing figures are for reading, not for passing: the script fails only when a
program does not start, does not reach its window or does not end with 0.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

TOOL_TITLE = "Tarvell Vexon+ configuration tool"
BARE_TITLE = "Bare Qt Quick window"
# A simulated device locks its input about 50 ms after it was opened and
# listed; the tool then reads the input format once and starts its audio. Waiting
# for that read makes every run end at the same point.
DEVICE_LOCKED_CALL = "QCAP_GET_VIDEO_CURRENT_INPUT_FORMAT"
WAIT_SECONDS = 60
# The tool's exit code when it finds a running copy. Each run keeps its instance
# marker beside a device lock of its own (VEXON_DEVICE_LOCK); a run that is
# turned away all the same is started again.
SECOND_INSTANCE_EXIT = 255
ATTEMPTS = 3


class Failure(Exception):
    pass


class RefusedAsSecondInstance(Failure):
    """The tool took another process's marker for a running copy of itself."""


def start_virtual_display(work):
    """Starts Xvfb on a free display; returns (process, display name)."""
    display_file = os.path.join(work, "display")
    with open(display_file, "w") as out, open(os.path.join(work, "xvfb.log"), "w") as log:
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", "1024x768x24",
             "-dpi", "96", "-nolisten", "tcp", "-noreset"],
            pass_fds=(out.fileno(),), stdout=log, stderr=log)
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        with open(display_file) as f:
            written = f.read()
        # Xvfb ends the number with a newline once it accepts connections.
        if written.endswith("\n"):
            number = written.strip()
            break
        if xvfb.poll() is not None:
            raise Failure("Xvfb ended at start")
        time.sleep(0.05)
    else:
        xvfb.kill()
        raise Failure("Xvfb did not start")
    return xvfb, ":" + number


def count_in_file(path, text):
    try:
        with open(path, errors="replace") as f:
            return f.read().count(text)
    except FileNotFoundError:
        return 0


def wait_until(condition, process, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while not condition():
        if process.poll() is not None:
            if process.returncode == SECOND_INSTANCE_EXIT:
                raise RefusedAsSecondInstance(what + ": refused as a second instance")
            raise Failure("%s: the program ended early with %d" % (what, process.returncode))
        if time.monotonic() > deadline:
            raise Failure(what + ": timed out")
        time.sleep(0.01)


def run_measured(program, title, closer, display, devices, work):
    """One measured run, started again when refused as a second instance."""
    for attempt in range(ATTEMPTS):
        try:
            return run_once(program, title, closer, display, devices, work)
        except RefusedAsSecondInstance:
            if attempt == ATTEMPTS - 1:
                raise


def run_once(program, title, closer, display, devices, work):
    """One run; returns (CPU seconds, peak resident MiB)."""
    run_dir = tempfile.mkdtemp(dir=work)
    journal = os.path.join(run_dir, "journal")
    env = dict(os.environ, DISPLAY=display, TMPDIR=run_dir, VEXON_SIM_JOURNAL=journal,
               VEXON_DEVICE_LOCK=os.path.join(run_dir, "devices.lock"))
    for name in ("QT_QPA_PLATFORM", "QT_QUICK_BACKEND"):
        env.pop(name, None)
    process = subprocess.Popen([program], env=env, cwd=os.path.dirname(program),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_until(lambda: count_in_file(journal, DEVICE_LOCKED_CALL) >= devices, process,
                   os.path.basename(program) + " opening its devices")
        # The closer waits for the mapped window itself.
        closed = subprocess.run([closer, title], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, timeout=WAIT_SECONDS)
        if closed.returncode != 0:
            raise Failure("%s: could not close its window: %s" % (
                os.path.basename(program), closed.stderr.decode(errors="replace").strip()))
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    finally:
        if process.returncode is None:
            process.kill()
            process.wait()
    if process.returncode != 0:
        raise Failure("%s ended with %d" % (os.path.basename(program), process.returncode))
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--runs", type=int, default=41, help="runs of each program (default: 41)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    tool = os.path.join(build, "vexon-config")
    bare = os.path.join(build, "bare-quick-window")
    closer = os.path.join(build, "x11-close-window")
    for path in (tool, bare, closer):
        if not os.access(path, os.X_OK):
            raise Failure("missing " + path + " (build the targets vexon-config, "
                          "bare-quick-window and x11-close-window)")

    with tempfile.TemporaryDirectory() as work:
        xvfb, display = start_virtual_display(work)
        try:
            results = {"tool": [], "bare": []}
            subjects = {"tool": (tool, TOOL_TITLE, 2), "bare": (bare, BARE_TITLE, 0)}
            for run in range(args.runs):
                order = ("tool", "bare") if run % 2 == 0 else ("bare", "tool")
                for name in order:
                    program, title, devices = subjects[name]
                    results[name].append(
                        run_measured(program, title, closer, display, devices, work))
        finally:
            xvfb.terminate()
            xvfb.wait()

    print("run  tool CPU s  tool peak MiB  bare CPU s  bare peak MiB")
    for run, (tool_run, bare_run) in enumerate(zip(results["tool"], results["bare"]), 1):
        print("%3d  %10.3f  %13.1f  %10.3f  %13.1f" % (run, *tool_run, *bare_run))
    median = {name: [statistics.median(column) for column in zip(*runs)]
              for name, runs in results.items()}
    print("median  tool: %.3f s CPU, %.1f MiB peak;  bare window: %.3f s CPU, %.1f MiB peak"
          % (*median["tool"], *median["bare"]))
    print("ratio tool / bare window:  CPU time %.2f x,  peak memory %.2f x"
          % (median["tool"][0] / median["bare"][0], median["tool"][1] / median["bare"][1]))


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("startup_compare: " + str(failure), file=sys.stderr)
        sys.exit(1)
