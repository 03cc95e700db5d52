#!/usr/bin/env python3
"""The layer check fails on an upward include, on an include the folder's line
does not name (also one it reaches only through another folder), on a named
folder that no file of the folder includes, on a folder missing from the table
and on a cycle, and passes on a tree whose includes are its table.

Usage: check_layers_test.py PATH_TO_check-layers.py
"""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

TABLE = """# folder: includes
platform:
base: platform
model: base platform
planned: model
"""


def make_tree(root, table, files):
    os.makedirs(os.path.join(root, 'cmake'))
    with open(os.path.join(root, 'cmake', 'layers.txt'), 'w') as f:
        f.write(table)
    for rel, text in files.items():
        path = os.path.join(root, 'src', rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)


def run(table, files):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, table, files)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


failures = []


def expect(label, table, files, code, needle):
    got, out = run(table, files)
    if got != code or needle not in out:
        failures.append(f'{label}: exit {got}, output:\n{out}')


good = {
    'platform/Paths.h': '#pragma once\n',
    'base/Text.h': '#include "platform/Paths.h"\n',
    'model/State.cpp': '#include "base/Text.h"\n#include "platform/Paths.h"\n#include <vector>\n',
}
expect('sound tree, a planned folder without code', TABLE, good, 0, 'the includes are the graph')
expect('upward include', TABLE, dict(good, **{'base/Up.cpp': '#include "model/State.h"\n'}), 1,
       'src/base/Up.cpp:1: base may not include model/State.h')
expect('folder not in table', TABLE, dict(good, **{'extra/X.cpp': '\n'}), 1,
       'src/extra/X.cpp: its folder is not in cmake/layers.txt')
expect('include reached only through another folder',
       TABLE.replace('model: base platform', 'model: base'), good, 1,
       'src/model/State.cpp:2: model may not include platform/Paths.h')
expect('named folder no file includes', TABLE,
       dict(good, **{'model/State.cpp': '#include "base/Text.h"\n'}), 1,
       'layers.txt: model names platform, which no file of model includes')
expect('cycle', TABLE + 'platform: model\n', good, 1, 'cycle')

for f in failures:
    print(f)
print('layer check self-test:', 'failed' if failures else 'passed')
sys.exit(1 if failures else 0)
