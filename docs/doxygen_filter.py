#!/usr/bin/env python3
"""Reads a public header and writes it for Doxygen.

The headers document their contracts in plain comments: a block before a class, function or
family of functions, a leading block per header that states the contract of its main class, and
short trailing comments after enumerators. This filter turns them into Doxygen comments, so the
headers stay free of markup:

- a comment block directly above declarations documents all of them (a member group whose
  documentation Doxygen distributes to each member);
- the header's leading block documents the file and, when it has no comment of its own, the first
  class declared in it;
- a trailing comment after a declaration documents that declaration;
- deleted copy operations are documented as such.
"""
import re
import sys

LINE_COMMENT = re.compile(r"^(\s*)//(?!/)\s?(.*)$")
C_COMMENT_START = re.compile(r"^(\s*)/\*(?![*!])(.*)$")
TRAILING = re.compile(r"^(.*\S)\s+(?://|/\*)\s*(.*?)\s*(?:\*/)?$")
CLASS_DECL = re.compile(r"^\s*(class|struct)\s+(VESK_API\s+)?\w+[^;]*$")
DELETED = re.compile(r"=\s*delete\s*;")


def read_comment(lines, i):
    """Returns (text lines, next index) for a comment block starting at lines[i], or None."""
    m = LINE_COMMENT.match(lines[i])
    if m:
        text = []
        while i < len(lines):
            m = LINE_COMMENT.match(lines[i])
            if not m:
                break
            text.append(m.group(2))
            i += 1
        return text, i
    m = C_COMMENT_START.match(lines[i])
    if m:
        text = []
        rest = m.group(2)
        while True:
            end = rest.find("*/")
            if end >= 0:
                text.append(rest[:end].strip().lstrip("*").strip())
                return text, i + 1
            text.append(rest.strip().lstrip("*").strip())
            i += 1
            if i >= len(lines):
                return text, i
            rest = lines[i]
    return None


def ends_group(line):
    """A line that a group of declarations must not reach across."""
    stripped = line.lstrip()
    if stripped.startswith(("}", "public:", "private:", "protected:")):
        return True
    # Conditional directives: a group must open and close in the same branch.
    return stripped.startswith("#") and not stripped.startswith("#define")


def doc(indent, text):
    return [indent + "/// " + t if t else indent + "///" for t in text]


def main():
    source = open(sys.argv[1], encoding="utf-8").read().split("\n")
    out = []
    i = 0
    file_doc = None
    # The leading block documents the file.
    if source and read_comment(source, 0):
        file_doc, i = read_comment(source, 0)
        out.append("/// @file")
        out.extend(doc("", file_doc))
    first_class_pending = file_doc is not None
    while i < len(source):
        line = source[i]
        block = read_comment(source, i)
        if block and not line.strip().startswith("#"):
            text, j = block
            indent = re.match(r"^(\s*)", line).group(1)
            # Collect the declarations that follow without a blank line.
            k = j
            while (k < len(source) and source[k].strip() and not read_comment(source, k)
                   and not ends_group(source[k])):
                k += 1
            decls = source[j:k]
            if not decls and j < len(source) and source[j].lstrip().startswith("#if"):
                # A block above a conditional documents each macro or type that its branches define.
                depth = 0
                k = j
                while k < len(source):
                    stripped = source[k].lstrip()
                    if stripped.startswith("#if"):
                        depth += 1
                    elif stripped.startswith("#endif"):
                        depth -= 1
                    if stripped.startswith(("#define", "typedef", "using ")):
                        out.extend(doc(indent, text))
                    out.append(source[k])
                    k += 1
                    if depth == 0:
                        break
                i = k
                continue
            if not decls or decls[0].lstrip().startswith(("#endif", "}", "public:", "private:",
                                                           "protected:", "#else", "#elif")):
                out.extend(doc(indent, text) if not decls else [indent + "// " + t for t in text])
                i = j
                continue
            if CLASS_DECL.match(decls[0]):
                first_class_pending = False
                out.extend(doc(indent, text))
                i = j
                continue
            # A type definition with a body documents itself; plain declarations form a group.
            grouped = len(decls) > 1 and not any("{" in d for d in decls)
            if grouped:
                out.append(indent + "///@{")
            out.extend(doc(indent, text))
            for d in decls:
                out.append(convert_trailing(d))
            if grouped:
                out.append(indent + "///@}")
            i = k
            continue
        if first_class_pending and CLASS_DECL.match(line):
            first_class_pending = False
            out.extend(doc(re.match(r"^(\s*)", line).group(1), file_doc))
        out.append(convert_trailing(line))
        i += 1
    sys.stdout.write("\n".join(out))


def convert_trailing(line):
    if DELETED.search(line) and "//" not in line:
        return line + "  ///< Not copyable."
    m = TRAILING.match(line)
    if m and not line.strip().startswith(("//", "/*", "#")) and "\"" not in line:
        return m.group(1) + "  ///< " + m.group(2)
    return line


if __name__ == "__main__":
    main()
