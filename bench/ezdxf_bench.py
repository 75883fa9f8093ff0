#!/usr/bin/env python3
"""ezdxf's side of dxf_bench: writes N lines (the same as dxf_bench draws)
as a release 2000 DXF file and reads it back.

  ezdxf_bench.py N FILE     prints "write_s SECONDS" and "read_s SECONDS"
"""
import sys
import time

import ezdxf


def main():
    count, path = int(sys.argv[1]), sys.argv[2]
    start = time.perf_counter()
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for i in range(count):
        x = (i % 1000) * 1.5
        y = (i // 1000) * 2.25
        msp.add_line((x, y, 0.0), (x + 1.25, y + 0.75, 0.0))
    doc.saveas(path)
    written = time.perf_counter()
    doc = ezdxf.readfile(path)
    lines = len(doc.modelspace().query("LINE"))
    done = time.perf_counter()
    if lines != count:
        print(f"read {lines} lines, wrote {count}", file=sys.stderr)
        return 1
    print(f"write_s {written - start:.3f}")
    print(f"read_s {done - written:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
