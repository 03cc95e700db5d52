#!/usr/bin/env python3
"""Checks the includes of src/ against the folder graph cmake/layers.txt.

Fails (exit 1) when a file includes a header of a folder its own line does
not name, when a line names a folder that no file of its folder includes
(a folder without source files is not held to that yet), when a folder under
src/ is missing from the table, or when the table has a cycle.
Usage: check-layers.py [SOURCE_ROOT]
"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
src = os.path.join(root, 'src')


def read_table(path):
    uses = {}
    for line in open(path, encoding='utf-8'):
        line = line.split('#', 1)[0].strip()
        if not line:
            continue
        folder, _, below = line.partition(':')
        uses[folder.strip()] = below.split()
    return uses


def find_cycle(uses):
    state = {}

    def visit(node, trail):
        state[node] = 1
        for nxt in uses.get(node, []):
            if state.get(nxt) == 1:
                return trail + [node, nxt]
            if nxt not in state:
                found = visit(nxt, trail + [node])
                if found:
                    return found
        state[node] = 2
        return None

    for node in uses:
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def folder_of(rel, folders):
    best = None
    for f in folders:
        if rel == f or rel.startswith(f + '/'):
            if best is None or len(f) > len(best):
                best = f
    return best


def main():
    uses = read_table(os.path.join(root, 'cmake', 'layers.txt'))
    problems = []
    for folder, below in uses.items():
        for b in below:
            if b not in uses:
                problems.append(f'layers.txt: {folder} is built on {b}, which has no line of its own')
    cycle = find_cycle(uses)
    if cycle:
        problems.append('layers.txt: cycle ' + ' -> '.join(cycle))
    used = {f: set() for f in uses}
    with_sources = set()
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src).replace(os.sep, '/')
            if '/' not in rel:
                problems.append(f'src/{rel}: files belong in a folder of the layer table')
                continue
            own = folder_of(rel, uses)
            if own is None:
                problems.append(f'src/{rel}: its folder is not in cmake/layers.txt')
                continue
            with_sources.add(own)
            for number, line in enumerate(open(path, encoding='utf-8', errors='replace'), 1):
                m = include.match(line)
                if not m:
                    continue
                target = folder_of(m.group(1), uses)
                if target is None or target == own:
                    continue
                if target in uses[own]:
                    used[own].add(target)
                    continue
                problems.append(f'src/{rel}:{number}: {own} may not include {m.group(1)} '
                                f'(its line in cmake/layers.txt does not name {target})')
    for folder in sorted(with_sources):
        for b in uses[folder]:
            if b not in used[folder]:
                problems.append(f'layers.txt: {folder} names {b}, which no file of {folder} includes')
    for p in problems:
        print(p)
    if problems:
        print(f'layer check: {len(problems)} problem(s); see cmake/layers.txt')
        return 1
    print('layer check: the includes are the graph of cmake/layers.txt')
    return 0


if __name__ == '__main__':
    sys.exit(main())
