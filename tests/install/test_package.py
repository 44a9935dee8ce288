"""The Debian package that CPack builds from this build: named velloran_<version>_<arch>.deb, the
program's files and nothing else, run-time dependencies that are exactly the packages of the
shared libraries the program links and Qt's translations, no lintian error, and installable with apt on a fresh Debian
(simulated), which pulls in libraries only, nothing for building or testing."""

import os
import re
import shutil
import subprocess
import tempfile

import installed  # first: it puts the end-to-end harness on the path
import harness

# Packages the program needs that no linked library names: Qt's own words in the user's language.
NOT_LINKED = {"qt6-translations-l10n"}

# Packages for building or testing only; none may be needed to run the program.
NOT_AT_RUN_TIME = re.compile(r"-dev$|^(xvfb|xdotool|openbox|python3.*|cmake|g\+\+.*|clang.*|lintian|weston|"
                             r"xauth|cups|imagemagick|desktop-file-utils|appstream)$")


def build_package(build, folder):
    code, output = installed.run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", folder])
    assert code == 0, f"cpack failed:\n{output}"
    debs = [name for name in os.listdir(folder) if name.endswith(".deb")]
    assert len(debs) == 1, f"cpack made {debs}"
    return os.path.join(folder, debs[0])


def field(deb, name):
    return subprocess.run(["dpkg-deb", "--field", deb, name], capture_output=True, text=True,
                          check=True).stdout.strip()


def check_name_and_fields(deb, version):
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
    expected = f"velloran_{version}_{arch}.deb"
    assert os.path.basename(deb) == expected, f"the package is {os.path.basename(deb)}, not {expected}"
    for name, value in {"Package": "velloran", "Version": version, "Section": "editors",
                        "Architecture": arch}.items():
        assert field(deb, name) == value, f"{name}: {field(deb, name)!r}"
    maintainer = field(deb, "Maintainer")
    assert re.fullmatch(r".+ <[^@ ]+@[^@ ]+>", maintainer), f"Maintainer: {maintainer!r}"
    description = field(deb, "Description").splitlines()
    assert len(description) > 2 and "HTML" in description[0], f"Description: {description}"


def check_contents(deb):
    listing = subprocess.run(["dpkg-deb", "--contents", deb], capture_output=True, text=True,
                             check=True).stdout.splitlines()
    files = {line.split()[-1].lstrip(".") for line in listing if not line.startswith("d")}
    expected = set(installed.files_for(installed.PREFIX).values())
    assert files == expected, (f"the package's files differ: missing {sorted(expected - files)}, "
                               f"extra {sorted(files - expected)}")
    owners = {line.split()[1] for line in listing}
    assert owners == {"root/root"}, f"owners in the package: {owners}"


def library_packages(program):
    """The packages that hold the shared libraries the program links."""
    needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]",
                            subprocess.run(["readelf", "-d", program], capture_output=True, text=True).stdout))
    paths = {}
    for line in subprocess.run(["ldd", program], capture_output=True, text=True).stdout.splitlines():
        match = re.match(r"\s*(\S+) => (\S+)", line)
        if match and match.group(1) in needed:
            paths[match.group(1)] = match.group(2)
    assert set(paths) == needed, f"ldd does not resolve {needed - set(paths)}"
    owners = set()
    for library, path in paths.items():
        # dpkg knows each file under one name: /lib or /usr/lib, the link or its target.
        real = os.path.realpath(path)
        names = {path, real} | {"/usr" + p for p in (path, real) if p.startswith("/lib")} \
            | {p[len("/usr"):] for p in (path, real) if p.startswith("/usr/lib")}
        found = subprocess.run(["dpkg", "-S", *sorted(names)], capture_output=True, text=True).stdout
        packages = {line.split(": ")[0] for line in found.splitlines() if ": " in line}
        assert packages, f"no package holds {library} ({path})"
        owners |= {owner.split(":")[0] for entry in packages for owner in entry.split(", ")}
    return owners


def check_dependencies(deb, folder):
    depends = [re.match(r"\s*([^\s(]+)", item).group(1) for item in field(deb, "Depends").split(",")]
    unpacked = os.path.join(folder, "unpacked")
    subprocess.run(["dpkg-deb", "--extract", deb, unpacked], check=True)
    wanted = library_packages(os.path.join(unpacked, "usr", "bin", "velloran")) | NOT_LINKED
    assert set(depends) == wanted, (f"Depends {sorted(depends)} is not the packages of the linked libraries "
                                    f"and {sorted(NOT_LINKED)}: {sorted(wanted)}")
    unneeded = [name for name in depends if NOT_AT_RUN_TIME.search(name)]
    assert not unneeded, f"the package depends on packages for building or testing: {unneeded}"


def check_lintian(deb):
    code, output = installed.run(["lintian", "--pedantic", "--display-info", deb])
    tags = [line for line in output.splitlines() if re.match(r"[EWIPX]: ", line)]
    errors = [line for line in tags if line.startswith("E: ")]
    assert not errors and code in (0, 1), f"lintian reports errors (exit {code}):\n{output}"
    # The remaining tags are listed in the test's output for the record.
    print("lintian:", *(tags or ["(nothing)"]), sep="\n  ")


def fresh_system_status(folder):
    """A dpkg status file of a fresh Debian: this machine's required and essential packages and what
    they depend on, and nothing installed for building or testing."""
    base = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\t${Priority}\t${Essential}\n"],
                          capture_output=True, text=True, check=True).stdout.splitlines()
    required = [line.split("\t")[0] for line in base if line.split("\t")[1] == "required" or line.endswith("\tyes")]
    closure = subprocess.run(["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests",
                              "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances", *required],
                             capture_output=True, text=True).stdout
    wanted = {line for line in closure.splitlines() if line and not line.startswith(" ")}
    with open("/var/lib/dpkg/status", encoding="utf-8") as f:
        entries = f.read().split("\n\n")
    kept = [entry for entry in entries if re.search(r"^Package: (\S+)$", entry, re.MULTILINE)
            and re.search(r"^Package: (\S+)$", entry, re.MULTILINE).group(1) in wanted]
    path = os.path.join(folder, "fresh-status")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n\n".join(kept) + "\n")
    return path


def check_fresh_install(deb, folder):
    # Simulated: a real install would change the machine the tests run on.
    code, output = installed.run(["apt-get", "-o", f"Dir::State::status={fresh_system_status(folder)}",
                                  "install", "--simulate", deb])
    assert code == 0 and re.search(r"^Inst velloran ", output, re.MULTILINE), \
        f"apt-get cannot install it on a fresh system:\n{output}"
    pulled = re.findall(r"^Inst (\S+)", output, re.MULTILINE)
    unneeded = [name for name in pulled if NOT_AT_RUN_TIME.search(name)]
    assert not unneeded, f"installing it on a fresh system pulls in packages for building or testing: {unneeded}"
    for library in ("libqt6widgets6", "libqscintilla2-qt6-15", *NOT_LINKED):
        assert library in pulled, f"installing it on a fresh system does not pull in {library}"


def main():
    build, _ = installed.command_line()
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        version = re.search(r"^CMAKE_PROJECT_VERSION:\w+=(.+)$", f.read(), re.MULTILINE).group(1)
    folder = tempfile.mkdtemp(prefix="velloran-package-")
    try:
        deb = build_package(build, folder)
        check_name_and_fields(deb, version)
        check_contents(deb)
        check_dependencies(deb, folder)
        check_lintian(deb)
        check_fresh_install(deb, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("package checked")


if __name__ == "__main__":
    harness.run_test(main)
