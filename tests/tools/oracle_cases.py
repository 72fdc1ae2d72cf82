#!/usr/bin/env python3
"""Writes the cases of vesk_oracle_test.cpp: inputs of every encoding the tool reads, with what
Python's codecs and glibc's iconv make of them. Run at build time, so the test compares the tool
with the two oracles on every leg, the Windows one included.

usage: oracle_cases.py ICONV OUTPUT.inc
"""
import random
import subprocess
import sys

ICONV, OUTPUT = sys.argv[1], sys.argv[2]
rnd = random.Random(20261224)  # fixed: the same cases on every build

FIXED = ["utf-8", "utf-16le", "utf-16be", "utf-32le", "utf-32be"]
ALL = FIXED + ["utf-16", "utf-32"]
PY = {"utf-32le": "utf-32-le", "utf-32be": "utf-32-be", "utf-16le": "utf-16-le",
      "utf-16be": "utf-16-be"}


def py(name):
    return PY.get(name, name)


# Pieces of input, faults dense among them: characters of every length, cut and lone
# sequences, surrogates, values beyond Unicode, stray bytes, marks.
UTF8_PIECES = [b"a", b"\n", b"\xc3\xa9", b"\xe2\x82\xac", b"\xf0\x9f\x98\x80", b"\x80", b"\xbf",
               b"\xc3", b"\xe2\x82", b"\xf0\x9f\x98", b"\xed\xa0\x80", b"\xed\xbf\xbf",
               b"\xc0\xaf", b"\xc1\xbf", b"\xe0\x80\x80", b"\xe0\x9f\xbf", b"\xf0\x8f\xbf\xbf",
               b"\xf4\x90\x80\x80", b"\xf5\x80", b"\xfe", b"\xff", b"\xf8\x88\x80\x80\x80",
               b"\xef\xbb\xbf", b"\xef\xbf\xbe"]
UNITS16 = [0x41, 0x0A, 0xE9, 0x20AC, 0xFEFF, 0xFFFE, 0xFFFD, 0xD83D, 0xDE00, 0xD800, 0xDBFF,
           0xDC00, 0xDFFF]
VALUES32 = [0x41, 0x0A, 0xE9, 0x1F600, 0x10FFFF, 0xFEFF, 0xD800, 0xDFFF, 0x110000, 0xFFFFFFFF]


def pieces(encoding):
    if encoding == "utf-8":
        return UTF8_PIECES
    if encoding.startswith("utf-16"):
        order = "big" if encoding == "utf-16be" else "little"
        return [u.to_bytes(2, order) for u in UNITS16] + [b"\x00"]
    order = "big" if encoding == "utf-32be" else "little"
    return [v.to_bytes(4, order) for v in VALUES32] + [b"\x00", b"\x00\x00", b"\x00\x00\x00"]


def fault_dense(encoding, count, whole_units=False):
    source = {"utf-16": "utf-16le", "utf-32": "utf-32le"}.get(encoding, encoding)
    choices = pieces(source)
    if whole_units:  # no cut units and no values beyond Unicode: only surrogates are faults
        width = 2 if source.startswith("utf-16") else 4
        choices = [p for p in choices if len(p) == width and p not in pieces("utf-32le")[8:10]
                   and p not in pieces("utf-32be")[8:10]]
    inputs = [b""]
    for _ in range(count):
        data = b"".join(rnd.choice(choices) for _ in range(rnd.randint(1, 14)))
        if encoding in ("utf-16", "utf-32") and rnd.random() < 0.5:
            data = "\ufeff".encode(py(source)) + data  # a mark the decoder takes away
        inputs.append(data)
    return inputs


def well_formed_text():
    chars = "aZ\n\t~\u00e9\u00ff\u0100\u07ff\u0800\u20ac\ufeff\ufffd\uffff\U00010000\U0001f600" \
            "\U0010ffff"
    return "".join(rnd.choice(chars) for _ in range(rnd.randint(20, 60)))


def iconv(data, source, target):
    r = subprocess.run([ICONV, "-f", source.upper(), "-t", target.upper()], input=data,
                       capture_output=True, check=True)
    return r.stdout


def literal(data):
    # Octal escapes are three digits at the most, so no following byte can join one.
    return '"' + "".join("\\%03o" % b for b in data) + '"'


def bytes_expr(data):
    return "std::string(%s, %d)" % (literal(data), len(data))


groups = []  # (arguments, [(input, output, replacements)])
strict = []  # (arguments, input, exit code, output or None, byte offset of the fault)

# --replace equals Python's errors='replace', -c equals errors='ignore' (iconv -c drops the
# same, but fails on a cut character at the end), --lenient on UTF-16 and UTF-32 equals
# errors='surrogatepass' (also where a UTF-32 high surrogate precedes a low one: two characters,
# not a pair), for every input encoding.
for source in ALL:
    inputs = fault_dense(source, 10)
    for target in rnd.sample(FIXED, 2):
        cases = []
        for data in inputs:
            text = data.decode(py(source), "replace")
            count = text.count("\ufffd") - data.decode(py(source), "ignore").count("\ufffd")
            cases.append((data, text.encode(py(target)), count))
        groups.append((["--replace", "-f", source, "-t", target], cases))
    target = rnd.choice(FIXED)
    groups.append((["-c", "-f", source, "-t", target],
                   [(d, d.decode(py(source), "ignore").encode(py(target)), 0) for d in inputs]))
    if source in FIXED and source != "utf-8":
        cases = []
        for data in fault_dense(source, 10, whole_units=True):
            try:
                text = data.decode(py(source), "surrogatepass")
                cases.append((data, text.encode(py(target), "surrogatepass"), 0))
            except UnicodeDecodeError:
                pass
        groups.append((["--lenient", "-f", source, "-t", target], cases))
        # Cut units and values beyond Unicode are faults in lenient mode too.
        faults = []
        for data in inputs:
            try:
                data.decode(py(source), "surrogatepass")
            except UnicodeDecodeError as error:
                faults.append((["--lenient", "-f", source, "-t", target], data, 1, None,
                               error.start))
        strict.extend(faults[:3])

# Strict mode stops at the first fault at the offset Python's decoder names, and writes
# nothing.
for source in ALL:
    found = 0
    for data in fault_dense(source, 40):
        try:
            data.decode(py(source))
        except UnicodeDecodeError as error:
            strict.append((["-f", source, "-t", "utf-8"], data, 1, None, error.start))
            found += 1
        if found == 4:
            break

# Well-formed text between every pair of encodings, as glibc's iconv converts it, the
# byte-order-mark forms included: read with a mark of either order or none, written with one.
for source in ALL:
    text = well_formed_text()
    encoded = iconv(text.encode("utf-8"), "utf-8", source)
    variants = [encoded]
    if source in ("utf-16", "utf-32"):
        width = 2 if source == "utf-16" else 4
        big = ("\ufeff" + text).encode(source + "-be")
        variants += [big, encoded[width:], encoded + encoded[:width] + encoded[width:]]
    for data in variants:
        for target in ALL:
            strict.append((["-f", source, "-t", target], data, 0, iconv(data, source, target), 0))

with open(OUTPUT, "w") as out:
    out.write("// Generated by tests/tools/oracle_cases.py from Python's codecs and glibc's iconv.\n")
    out.write("const OracleGroup kOracleGroups[] = {\n")
    for args, cases in groups:
        out.write("    {{%s},\n     {\n" % ", ".join('"%s"' % a for a in args))
        for data, output, count in cases:
            out.write("         {%s, %s, %d},\n" % (bytes_expr(data), bytes_expr(output), count))
        out.write("     }},\n")
    out.write("};\n")
    out.write("const OracleStrict kOracleStrict[] = {\n")
    for args, data, code, output, offset in strict:
        out.write("    {{%s}, %s, %d, %s, %d},\n" % (", ".join('"%s"' % a for a in args),
                                                   bytes_expr(data), code,
                                                   bytes_expr(output or b""), offset))
    out.write("};\n")
