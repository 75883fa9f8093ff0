#!/usr/bin/env python3
"""ezdxf's side of dxf_bench: writes N lines (the same as dxf_bench draws)
as a release 2000 DXF file and reads it back.

  ezdxf_bench.py N FILE     prints "build_s" (adding the lines), "write_s"
                            (saving them), "read_s" (reading the file), each
                            also as CPU time ("build_cpu", ...), in seconds
"""
import sys
import time

import ezdxf


def main():
    count, path = int(sys.argv[1]), sys.argv[2]
    start, start_cpu = time.perf_counter(), time.process_time()
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for i in range(count):
        x = (i % 1000) * 1.5
        y = (i // 1000) * 2.25
        msp.add_line((x, y, 0.0), (x + 1.25, y + 0.75, 0.0))
    built, built_cpu = time.perf_counter(), time.process_time()
    doc.saveas(path)
    written, written_cpu = time.perf_counter(), time.process_time()
    doc = ezdxf.readfile(path)
    lines = len(doc.modelspace().query("LINE"))
    done, done_cpu = time.perf_counter(), time.process_time()
    if lines != count:
        print(f"read {lines} lines, wrote {count}", file=sys.stderr)
        return 1
    print(f"build_s {built - start:.3f}")
    print(f"build_cpu {built_cpu - start_cpu:.3f}")
    print(f"write_s {written - built:.3f}")
    print(f"write_cpu {written_cpu - built_cpu:.3f}")
    print(f"read_s {done - written:.3f}")
    print(f"read_cpu {done_cpu - written_cpu:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
