#!/usr/bin/env python3
"""Writes src/base/unicode_xid_tables.h: the XID_Start and XID_Continue
ranges of a Unicode version, the one rustc's identifiers follow.

rustc takes its identifiers from the Unicode version it reports as
`char::UNICODE_VERSION`, which runs ahead of the database bundled with a
Python (Python 3.11 has 14.0). So the character database comes from the
`unicodedata2` package of that version when it is installed, from Python's
own `unicodedata` otherwise:

    python3 -m venv /tmp/ucd && /tmp/ucd/bin/pip install unicodedata2==17.0.1
    /tmp/ucd/bin/python tools/gen_unicode_xid.py

The tests check the version written in the header against the compiler's
(tests/identifiers.rs).

Neither module has the derived identifier properties, so they are derived
here as Unicode Standard Annex #31 and DerivedCoreProperties.txt define them,
from the general categories, the normalisation (NFKC) and the few code points
the property lists name:

    ID_Start     = L + Nl + Other_ID_Start - Pattern_Syntax - Pattern_White_Space
    ID_Continue  = ID_Start + Mn + Mc + Nd + Pc + Other_ID_Continue
                   - Pattern_Syntax - Pattern_White_Space
    XID_Start    = the ID_Start characters whose NFKC form is an identifier
                   (XID_Start, then XID_Continue characters)
    XID_Continue = the ID_Continue characters whose NFKC form is made of
                   XID_Continue characters

When the database is Python's own, the result is checked against
`str.isidentifier`, which reads the derived properties from Python's build of
DerivedCoreProperties.txt.

Run from anywhere; paths are relative to this script.
"""

import pathlib
import sys
import unicodedata

try:
    import unicodedata2
except ImportError:
    unicodedata2 = None

OUTPUT = pathlib.Path(__file__).resolve().parent.parent / "src" / "base" / "unicode_xid_tables.h"

# PropList.txt. Other_ID_Start has not changed since Unicode 4.1; the
# Other_ID_Continue code points that Unicode 15.1 added (the joiners and the
# katakana middle dots) count only from that version on.
OTHER_ID_START = {0x1885, 0x1886, 0x2118, 0x212E, 0x309B, 0x309C}
OTHER_ID_CONTINUE = {0x00B7, 0x0387, *range(0x1369, 0x1372), 0x19DA}
OTHER_ID_CONTINUE_FROM_15_1 = {0x200C, 0x200D, 0x30FB, 0xFF65}

# PropList.txt; both are immutable by Unicode's stability policy.
PATTERN_WHITE_SPACE = {*range(0x09, 0x0E), 0x20, 0x85, 0x200E, 0x200F, 0x2028, 0x2029}
PATTERN_SYNTAX_RANGES = [
    (0x0021, 0x002F), (0x003A, 0x0040), (0x005B, 0x005E), (0x0060, 0x0060),
    (0x007B, 0x007E), (0x00A1, 0x00A7), (0x00A9, 0x00A9), (0x00AB, 0x00AC),
    (0x00AE, 0x00AE), (0x00B0, 0x00B1), (0x00B6, 0x00B6), (0x00BB, 0x00BB),
    (0x00BF, 0x00BF), (0x00D7, 0x00D7), (0x00F7, 0x00F7), (0x2010, 0x2027),
    (0x2030, 0x203E), (0x2041, 0x2053), (0x2055, 0x205E), (0x2190, 0x245F),
    (0x2500, 0x2775), (0x2794, 0x2BFF), (0x2E00, 0x2E7F), (0x3001, 0x3003),
    (0x3008, 0x3020), (0x3030, 0x3030), (0xFD3E, 0xFD3F), (0xFE45, 0xFE46),
]
PATTERN_SYNTAX = {c for first, last in PATTERN_SYNTAX_RANGES for c in range(first, last + 1)}


def database():
    """The newer of unicodedata2 and Python's own unicodedata."""
    if unicodedata2 is not None and version(unicodedata2) > version(unicodedata):
        return unicodedata2
    return unicodedata


def version(module):
    return tuple(int(part) for part in module.unidata_version.split("."))


def derive(ucd):
    """The XID_Start and XID_Continue sets of the database `ucd`."""
    other_continue = set(OTHER_ID_CONTINUE)
    if version(ucd) >= (15, 1):
        other_continue |= OTHER_ID_CONTINUE_FROM_15_1
    excluded = PATTERN_SYNTAX | PATTERN_WHITE_SPACE
    id_start = set()
    id_continue = set()
    for code in range(0x110000):
        category = ucd.category(chr(code))
        if code in excluded:
            continue
        if category[0] == "L" or category == "Nl" or code in OTHER_ID_START:
            id_start.add(code)
            id_continue.add(code)
        elif category in ("Mn", "Mc", "Nd", "Pc") or code in other_continue:
            id_continue.add(code)

    # Closure under NFKC: drop the characters whose normal form is not an
    # identifier of the sets as they stand, until nothing changes.
    xid_start = set(id_start)
    xid_continue = set(id_continue)
    changed = True
    while changed:
        changed = False
        for code in sorted(xid_continue):
            normal = [ord(c) for c in ucd.normalize("NFKC", chr(code))]
            keeps_continue = all(c in xid_continue for c in normal)
            if not keeps_continue:
                xid_continue.discard(code)
                xid_start.discard(code)
                changed = True
            elif code in xid_start and normal[0] not in xid_start:
                xid_start.discard(code)
                changed = True
    return xid_start, xid_continue


def check_against_python(xid_start, xid_continue):
    """Python's identifiers are XID_Start (and `_`) then XID_Continue."""
    for code in range(0x110000):
        c = chr(code)
        if (code in xid_start) != (c != "_" and c.isidentifier()):
            sys.exit(f"XID_Start differs from Python's at U+{code:04X}")
        if (code in xid_continue) != ("a" + c).isidentifier():
            sys.exit(f"XID_Continue differs from Python's at U+{code:04X}")


def ranges(codes):
    out = []
    for code in sorted(codes):
        if out and out[-1][1] == code - 1:
            out[-1][1] = code
        else:
            out.append([code, code])
    return out


# Ranges per line of the header.
PER_LINE = 6


def emit(name, table):
    """A table as one string literal: a compiler reads a literal of a few
    thousand characters for almost nothing, where the same ranges as an
    array of pairs cost it as much as a thousand lines of code."""
    lines = [f"inline constexpr char {name}[] ="]
    for i in range(0, len(table), PER_LINE):
        line = "".join(f"{first:06X}{last:06X} " for first, last in table[i:i + PER_LINE])
        lines.append(f'    "{line}"')
    lines[-1] += ";"
    return "\n".join(lines)


def main():
    ucd = database()
    xid_start, xid_continue = derive(ucd)
    if ucd is unicodedata:
        check_against_python(xid_start, xid_continue)
    start = ranges(xid_start)
    cont = ranges(xid_continue)
    text = f"""// Generated by tools/gen_unicode_xid.py from Unicode {ucd.unidata_version}; do not edit.
#pragma once

namespace vantrelo::base::xid {{

// Each range is kRangeLength characters: its first and its last code point
// as six hexadecimal digits each, then a space. The ranges are sorted and
// disjoint.
inline constexpr unsigned kRangeLength = 13;

// clang-format off
{emit("kStart", start)}

{emit("kContinue", cont)}
// clang-format on

}}  // namespace vantrelo::base::xid
"""
    OUTPUT.write_text(text)
    print(f"wrote {OUTPUT} from Unicode {ucd.unidata_version} ({ucd.__name__}): "
          f"{len(start)} start, {len(cont)} continue ranges", file=sys.stderr)


if __name__ == "__main__":
    main()
