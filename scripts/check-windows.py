#!/usr/bin/env python3
"""Compiles what only a Windows build compiles, so that a typo there fails CI.

  scripts/check-windows.py [BUILD_DIR]     (default: build-windows-check)

1. Configures BUILD_DIR with the vendor capture backend (the vendor library is
   never linked, so a placeholder stands in for it) and compiles, without
   linking, every library of that variant and the entry point.
2. Syntax-checks every Windows-only source with the mingw-w64 cross compiler
   against Qt's headers: files named *_windows.cpp, files that test _WIN32 or
   Q_OS_WIN, and the vendor variant's capture seam (platform/camera,
   platform/qcap). Each takes the defines and include paths of its own target
   in BUILD_DIR; Qt's headers come in as system headers, so their own
   complaints under mingw (dllimport on friend declarations) stay silent while
   any warning in our code fails.
   The command line builds on Windows too, so every source of its targets
   (the vexon_cli library and vexonctl's main.cpp) is syntax-checked the same
   way, each with its own compile command: a POSIX-only call there fails. A
   NAME_posix.cpp is left out, as a Windows build leaves it out for its twin
   NAME_windows.cpp.
3. Compiles the Windows resource script with windres and checks that the
   embedded manifest asks for administrator rights and that the version block
   carries the project's version.
"""
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CROSS_COMPILER = "x86_64-w64-mingw32-g++"
RESOURCE_COMPILER = "x86_64-w64-mingw32-windres"
# Folders that hold no program source: build trees, tests, data.
SKIPPED_DIRS = re.compile(r"^(build.*|out|tests|qml|resources|data|scripts|\..*)$")
CAPTURE_SEAM_DIRS = ("platform/camera", "platform/qcap")
WINDOWS_MARKER = re.compile(r"\b(_WIN32|Q_OS_WIN\w*)\b")
# Targets built for Windows as they are: all their sources are cross-compiled.
CROSS_PLATFORM_TARGETS = ("vexon_cli", "vexonctl")
MANIFEST = os.path.join(TOP, "app", "windows", "vexon-config.manifest")


def run(command, **kwargs):
    return subprocess.run(command, text=True, capture_output=True, **kwargs)


def configure_vendor_variant(build_dir):
    if os.path.exists(os.path.join(build_dir, "build.ninja")):
        return []  # the build reconfigures itself when a CMakeLists.txt changed
    result = run(["cmake", "-S", TOP, "-B", build_dir, "-G", "Ninja",
                  "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DVEXON_CAPTURE_BACKEND=vendor",
                  "-DVEXON_VENDOR_QCAP=vendor-capture-library-not-linked"])
    if result.returncode != 0:
        return ["configuring the vendor variant failed:\n" + result.stdout + result.stderr]
    return []


def compile_vendor_variant(build_dir):
    # Libraries are archives, never linked; the entry point is compiled as an object.
    targets = ["vexon_app", "app/CMakeFiles/vexon-config.dir/main.cpp.o"]
    result = run(["cmake", "--build", build_dir, "--parallel", "2", "--target", *targets])
    if result.returncode != 0:
        return ["compiling the vendor variant failed:\n" + result.stdout + result.stderr]
    return []


def compile_commands(build_dir):
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as file:
        return {os.path.normpath(entry["file"]): entry for entry in json.load(file)}


def windows_only_sources(commands, build_dir):
    sources = set()
    for directory in sorted(os.listdir(TOP)):
        if SKIPPED_DIRS.match(directory) or not os.path.isdir(os.path.join(TOP, directory)):
            continue
        for root, _, files in os.walk(os.path.join(TOP, directory)):
            for name in files:
                if not name.endswith(".cpp"):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8") as file:
                    if name.endswith("_windows.cpp") or WINDOWS_MARKER.search(file.read()):
                        sources.add(path)
    for path in commands:
        if any(path.startswith(os.path.join(TOP, seam) + os.sep) for seam in CAPTURE_SEAM_DIRS):
            sources.add(path)
    return sorted(sources | cross_platform_sources(commands, build_dir))


def target_of(entry):
    """The target whose object the compile command writes (CMakeFiles/TARGET.dir/...)."""
    arguments = shlex.split(entry["command"])
    if "-o" not in arguments[:-1]:
        return None
    match = re.search(r"CMakeFiles/([^/]+)\.dir/", arguments[arguments.index("-o") + 1])
    return match.group(1) if match else None


def is_project_source(path, build_dir):
    """A file of the project's own sources: under TOP, and neither generated in
    the build tree (which may lie inside TOP) nor in a skipped folder."""
    relative = os.path.relpath(path, TOP)
    return (not relative.startswith(os.pardir + os.sep)
            and not path.startswith(build_dir + os.sep)
            and not SKIPPED_DIRS.match(relative.split(os.sep)[0]))


def cross_platform_sources(commands, build_dir):
    """The sources in the project of CROSS_PLATFORM_TARGETS (generated code left
    out) but their POSIX halves."""
    return {path for path, entry in commands.items()
            if is_project_source(path, build_dir) and not path.endswith("_posix.cpp")
            and target_of(entry) in CROSS_PLATFORM_TARGETS}


def flags_for(source, commands):
    """The defines, include paths and language flags of source's target: its own
    compile command, or that of a file beside it (a Windows-only file is in no
    Linux target, but its neighbours are)."""
    entry = commands.get(source)
    if entry is None:
        directory = os.path.dirname(source)
        neighbours = [path for path in commands if os.path.dirname(path) == directory]
        if not neighbours:
            return None
        entry = commands[sorted(neighbours)[0]]
    arguments = shlex.split(entry["command"])
    flags = []
    index = 1
    while index < len(arguments):
        argument = arguments[index]
        if argument in ("-I", "-isystem") and index + 1 < len(arguments):
            flags += [argument, arguments[index + 1].replace("/linux-g++", "/win32-g++")]
            index += 2
            continue
        if argument.startswith(("-D", "-I", "-std=")):
            flags.append(argument)
        index += 1
    return flags


def syntax_check(source, flags):
    command = [CROSS_COMPILER, "-fsyntax-only", "-Wall", "-Wextra", "-Werror", "-DUNICODE",
               "-D_UNICODE", *flags, source]
    result = run(command)
    if result.returncode != 0:
        return f"{os.path.relpath(source, TOP)}: the Windows compile failed:\n{result.stderr}"
    return None


def check_manifest():
    namespace = {"v3": "urn:schemas-microsoft-com:asm.v3"}
    level = ElementTree.parse(MANIFEST).find(".//v3:requestedExecutionLevel", namespace)
    if level is None or level.get("level") != "requireAdministrator":
        return [f"{os.path.relpath(MANIFEST, TOP)}: does not ask for administrator rights"]
    return []


def check_resources(build_dir):
    script = os.path.join(build_dir, "app", "vexon-config.rc")
    with tempfile.TemporaryDirectory() as work:
        compiled = os.path.join(work, "vexon-config.res.o")
        result = run([RESOURCE_COMPILER, "-i", script, "-o", compiled])
        if result.returncode != 0:
            return [f"{script}: windres failed:\n{result.stderr}"]
        listing = run([RESOURCE_COMPILER, "-i", compiled, "-O", "rc"]).stdout
    problems = []
    if "requireAdministrator" not in listing:
        problems.append(f"{script}: the compiled resources carry no administrator manifest")
    project_version = project_version_of(build_dir)
    if f'VALUE "FileVersion", "{project_version}"' not in listing:
        problems.append(f"{script}: the version block does not carry {project_version}")
    return problems


def project_version_of(build_dir):
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as file:
        match = re.search(r"^CMAKE_PROJECT_VERSION:\w+=(\S+)$", file.read(), re.MULTILINE)
    return match.group(1) if match else "?"


def main():
    build_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-windows-check")
    for tool in (CROSS_COMPILER, RESOURCE_COMPILER):
        if shutil.which(tool) is None:
            print(f"{tool} is missing (scripts/install-deps.sh installs it)", file=sys.stderr)
            return 1

    problems = configure_vendor_variant(build_dir)
    if not problems:
        problems += compile_vendor_variant(build_dir)
        commands = compile_commands(build_dir)
        sources = windows_only_sources(commands, build_dir)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            jobs = []
            for source in sources:
                flags = flags_for(source, commands)
                if flags is None:
                    problems.append(f"{os.path.relpath(source, TOP)}: no target builds its folder")
                    continue
                jobs.append(pool.submit(syntax_check, source, flags))
            problems += [job.result() for job in jobs if job.result()]
        print("Windows sources checked: " + ", ".join(os.path.relpath(s, TOP) for s in sources))
        problems += check_manifest()
        problems += check_resources(build_dir)

    for problem in problems:
        print(problem, file=sys.stderr)
    print("Windows check: " + ("FAILED" if problems else "passed"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
