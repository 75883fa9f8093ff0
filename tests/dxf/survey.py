#!/usr/bin/env python3
"""Opens and saves every drawing other programs install, and compares.

  survey.py TOOL WORKDIR [FOLDER...]

For each .dxf file under the folders (by default where Debian's librecad-data,
freecad-common and openscad-testing-data put theirs), has our host open it
and save it (TOOL resave IN OUT, TOOL being build/bin/dxf_fixture_tool), then
compares both files with ezdxf entity by entity and runs ezdxf's recover on
the saved one, as ezdxf_fidelity.py does for one file. Files ezdxf cannot
read, even in recover mode, are counted apart: those we need not read. Files
ezdxf reads only in its recover mode are damaged: where we open them and name
what we skipped, they are counted apart too (recover reads "2,5" as 2.0, for
one; we skip what holds it and say so).

Prints one line for each file that failed and what failed in it, then the
counts, and the failures grouped by what failed. Exits 1 when a file ezdxf
reads failed, 0 otherwise.
"""
import collections
import os
import re
import subprocess
import sys

import ezdxf_fidelity
from ezdxf_support import ezdxf, failures, recover

FOLDERS = ["/usr/share/librecad", "/usr/share/freecad", "/usr/share/openscad"]


def ezdxf_reads(path):
    """"yes", "recover" (only in ezdxf's recover mode: the file is damaged)
    or "no"."""
    try:
        ezdxf.readfile(path)
        return "yes"
    except Exception:
        try:
            recover.readfile(path)
            return "recover"
        except Exception:
            return "no"


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    tool, workdir = sys.argv[1], sys.argv[2]
    folders = sys.argv[3:] or FOLDERS
    os.makedirs(workdir, exist_ok=True)
    files = sorted(os.path.join(root, name) for folder in folders
                   for root, _, names in os.walk(folder) for name in names
                   if name.lower().endswith(".dxf"))
    counts = collections.Counter()
    grouped = collections.Counter()
    examples = {}
    for path in files:
        reads = ezdxf_reads(path)
        if reads == "no":
            counts["ezdxf cannot read"] += 1
            continue
        saved = os.path.join(workdir, "resaved.dxf")
        if os.path.exists(saved):
            os.remove(saved)
        run = subprocess.run([tool, "resave", path, saved], capture_output=True, text=True)
        failures.clear()
        if run.returncode != 0:
            failures.append("not opened: " + run.stderr.strip())
        else:
            try:
                ezdxf_fidelity.compare(path, saved)
            except Exception as e:  # ezdxf cannot read what we saved
                failures.append(f"saved file not read by ezdxf: {type(e).__name__}: {e}")
        if failures and reads == "recover" and run.returncode == 0:
            # Damaged: ezdxf's recover guesses at what we skip and name.
            counts["damaged, opened with a note"] += 1
            note = " ".join(run.stdout.split())
            print(f"{path}: damaged (ezdxf reads it only in recover mode); we say: {note}")
        elif failures:
            counts["failed"] += 1
            print(f"{path}: {len(failures)} failures; first: {failures[0]}", flush=True)
            for f in failures:
                # Group by the shape of the message, not its numbers and names.
                key = re.sub(r"#\d+", "#", re.sub(r"'[^']*'|[-+0-9.e]+", "_", f))
                grouped[key] += 1
                examples.setdefault(key, f"{path}: {f}")
        else:
            counts["passed"] += 1
    print()
    print(f"{len(files)} files: " + ", ".join(f"{n} {k}" for k, n in sorted(counts.items())))
    for key, n in grouped.most_common():
        print(f"{n:6d}  {examples[key]}")
    return 1 if counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
