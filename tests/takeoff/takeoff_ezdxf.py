#!/usr/bin/env python3
"""ezdxf as the other program for the material list tests.

  takeoff_ezdxf.py foreign OUT        a drawing with a group and a line carrying
                                      extended data of another application
  takeoff_ezdxf.py check-foreign FILE that data must still be there
  takeoff_ezdxf.py resave IN OUT      read (auditing: nothing to repair) and write a
                                      drawing with ezdxf
  takeoff_ezdxf.py damage IN OUT NAME the first KELDA group's data cut short;
                                      its name goes to the file NAME

Exits 77 (skipped) when ezdxf is not installed.
"""
import sys

try:
    import ezdxf
except ImportError:
    print("ezdxf is not installed: skipped")
    sys.exit(77)

FOREIGN = [(1000, "管道 P-101"), (1040, 2.5), (1070, 7)]


def foreign(out):
    doc = ezdxf.new("R2000")
    doc.appids.new("OTHERAPP")
    msp = doc.modelspace()
    line = msp.add_line((0, 0), (1000, 0))
    line.set_xdata("OTHERAPP", FOREIGN)
    circle = msp.add_circle((500, 500), 100)
    group = doc.groups.new("PUMPS")
    group.extend([line, circle])
    group.set_xdata("OTHERAPP", FOREIGN)
    doc.saveas(out)


def check_foreign(path):
    doc = ezdxf.readfile(path)
    lines = doc.modelspace().query("LINE")
    assert len(lines) == 1, "the line is gone"
    assert list(lines[0].get_xdata("OTHERAPP")) == FOREIGN, lines[0].get_xdata("OTHERAPP")
    group = doc.groups.get("PUMPS")
    assert group is not None, "the group is gone"
    assert len(group) == 2, f"the group has {len(group)} members"
    assert list(group.get_xdata("OTHERAPP")) == FOREIGN, group.get_xdata("OTHERAPP")
    auditor = doc.audit()
    assert not auditor.has_errors, [e.message for e in auditor.errors]


def resave(src, out):
    doc = ezdxf.readfile(src)
    auditor = doc.audit()
    assert not auditor.has_errors, [e.message for e in auditor.errors]
    assert not auditor.has_fixes, [e.message for e in auditor.fixes]
    doc.saveas(out)


def damage(src, out, name_file):
    doc = ezdxf.readfile(src)
    for name, group in doc.groups:
        if group.has_xdata("KELDA"):
            group.set_xdata("KELDA", [(1000, "PIPE")])
            with open(name_file, "w", encoding="utf-8") as f:
                f.write(name)
            break
    doc.saveas(out)


def main():
    cmd = sys.argv[1]
    if cmd == "foreign":
        foreign(sys.argv[2])
    elif cmd == "check-foreign":
        check_foreign(sys.argv[2])
    elif cmd == "resave":
        resave(sys.argv[2], sys.argv[3])
    elif cmd == "damage":
        damage(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit(f"unknown command {cmd}")


if __name__ == "__main__":
    main()
