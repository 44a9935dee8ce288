#!/usr/bin/env python3
"""The include graph between the program's source folders, and the rule it keeps.

    tools/include_graph.py          prints each folder's includes of other folders, with counts
    tools/include_graph.py --check  also exits 1 when an include runs from a lower layer to a
                                    higher one, or the folders include each other in a circle

The layers, lowest first: src/core (the logic and its ports), src/system (the ports on the
system's own calls), src/desktop (the ports on Qt, the widgets, the windows, the assembly), and the
program's main. Within the logic, the ports include nothing but other ports.
"""

import collections
import os
import re
import sys

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
LAYERS = ["core", "system", "desktop", "."]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """A source file's folder below src/, "." for src/ itself."""
    return os.path.relpath(os.path.dirname(path), SOURCE)


def layer(folder):
    return LAYERS.index(folder.split(os.sep)[0])


def graph(source=SOURCE):
    """{(from folder, to folder): number of includes} for includes of the program's own headers."""
    edges = collections.Counter()
    for top, _, names in os.walk(source):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(top, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                for candidate in (os.path.join(top, included), os.path.join(source, included)):
                    if os.path.isfile(candidate):
                        target = folder_of(os.path.normpath(candidate))
                        if target != folder_of(path):
                            edges[(folder_of(path), target)] += 1
                        break
    return edges


def faults(edges):
    """What breaks the layering: arrows up, arrows out of the ports, and circles."""
    found = []
    for (source, target), count in sorted(edges.items()):
        if layer(target) > layer(source):
            found.append(f"{source} includes {target} ({count}), a higher layer")
        if source == os.path.join("core", "ports") and target != source:
            found.append(f"core/ports includes {target} ({count}): the ports include only ports")
    following = collections.defaultdict(set)
    for source, target in edges:
        following[source].add(target)

    def reaches(start, goal, seen):
        for step in following[start]:
            if step == goal or (step not in seen and (seen.add(step) or reaches(step, goal, seen))):
                return True
        return False

    for source, target in sorted(edges):
        if reaches(target, source, set()):
            found.append(f"{source} and {target} include each other, through a circle")
    return found


def main():
    edges = graph()
    for (source, target), count in sorted(edges.items()):
        print(f"{source} -> {target}  {count}")
    found = faults(edges)
    for fault in found:
        print("FAULT:", fault)
    if "--check" in sys.argv[1:]:
        if found:
            return 1
        print(f"{len(edges)} arrows between folders, none up, none out of the ports, no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
