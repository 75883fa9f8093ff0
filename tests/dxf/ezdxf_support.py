"""What the ezdxf checks share: ezdxf itself, loaded or the check skipped
(exit 77), and the failures a check collects and reports at its end."""
import sys

try:
    import ezdxf
    from ezdxf import recover
    from ezdxf.enums import TextEntityAlignment
except ImportError:
    print("ezdxf is not installed: skipped")
    sys.exit(77)

__all__ = ["ezdxf", "recover", "TextEntityAlignment", "failures", "check", "report"]

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def report(name):
    """Prints the failures and the verdict; returns the exit status."""
    for f in failures:
        print("FAIL:", f)
    print(f"{name}:", "failed" if failures else "passed")
    return 1 if failures else 0
