#include "help.h"

namespace vesk_tool {

const char kUsage[] =
    "usage: vesk <command> [options]\n"
    "\n"
    "commands:\n"
    "  info      show the module, version, target, units and CPU fast paths\n"
    "  check     check that files are well-formed UTF-8\n"
    "  convert   convert text between UTF-8, UTF-16, UTF-32 and the locale's encoding\n"
    "  help CMD  show a command's options, as 'vesk CMD --help' does\n"
    "\n"
    "Run 'vesk <command> --help' for a command's options. 'vesk --version' shows the version.\n";

const char kHelpHelp[] =
    "usage: vesk help [COMMAND]\n"
    "\n"
    "Shows the commands, or the usage of COMMAND as 'vesk COMMAND --help' does.\n"
    "\n"
    "options:\n"
    "  -h, --help       show this help\n";

const char kInfoHelp[] =
    "usage: vesk info\n"
    "\n"
    "Shows the module's file name, the library version, the target, the units built into the\n"
    "module, the level its vectorised code runs (and what VESK_FORCE_LEVEL asked for) and the\n"
    "fast path each vectorised unit takes on this machine.\n"
    "\n"
    "options:\n"
    "  -h, --help       show this help\n";

#define VESK_NAMES_NOTE                                                                           \
  "File names in reports and messages are shown with control characters, bytes that are\n"        \
  "not UTF-8 and backslashes escaped (\\n, \\t, \\e, \\\\, \\xHH), so that no name can forge a\n" \
  "line or drive the terminal.\n"

const char kCheckHelp[] =
    "usage: vesk check [FILE...]\n"
    "\n"
    "Checks that each FILE (standard input when none is given, or for '-') is well-formed\n"
    "UTF-8. Prints nothing for a well-formed file; otherwise prints the first fault as\n"
    "  FILE:LINE:COLUMN: byte offset N: <truncated|ill-formed> sequence <hex bytes>\n"
    "(lines end at a line feed, columns count characters from 1).\n"
    "\n"
    "options:\n"
    "  -h, --help       show this help\n"
    "  --               end of options: every later argument is a file\n"
    "\n" VESK_NAMES_NOTE
    "\n"
    "Exit status: 0 all files well-formed, 1 a file holds a fault, 2 a usage error, a file\n"
    "that cannot be read or a report that cannot be written.\n";

const char kConvertHelp[] =
    "usage: vesk convert -f ENC -t ENC [options] [INPUT...] [-o OUTPUT]\n"
    "\n"
    "Converts the INPUTs, one after the other (standard input when none is given, or for\n"
    "'-'), into OUTPUT (standard output when none is given, or for '-'). ENC is one of\n"
    "utf-8, utf-16le, utf-16be, utf-16, utf-32le, utf-32be, utf-32, or locale (the multibyte\n"
    "encoding of the locale the environment selects); names are case-insensitive and 'vesk\n"
    "convert --list' shows their aliases. utf-16 and utf-32 read the byte order from a\n"
    "byte-order mark at the start of each input (little-endian without one) and write a mark\n"
    "and little-endian text.\n"
    "\n"
    "options:\n"
    "  -f, --from ENC   encoding of the input\n"
    "  -t, --to ENC     encoding of the output\n"
    "  -o, --output F   write to F. A regular file is written to a temporary file beside it\n"
    "                   and replaces F, keeping its mode and owner, only when the whole\n"
    "                   conversion succeeded; a symbolic link is followed; a file with more\n"
    "                   hard links gets the new text copied into it; a device, FIFO or\n"
    "                   other special file is written directly\n"
    "  -l, --list       list the encodings and their aliases\n"
    "  --lenient        the library's lenient mode: unpaired surrogates are converted as\n"
    "                   characters of their own value (UTF-8 input and UTF-32 values above\n"
    "                   U+10FFFF stay faults)\n"
    "  --replace        replace each ill-formed part of the input (each maximal subpart)\n"
    "                   with U+FFFD and go on; characters the output encoding cannot hold\n"
    "                   become U+FFFD or '?'; the number of replacements goes to stderr\n"
    "  -c               drop ill-formed input and characters the output encoding cannot\n"
    "                   hold, silently\n"
    "  --bom            start the output with a byte-order mark (an input mark is not doubled)\n"
    "  --strip-bom      drop a byte-order mark at the start of each input\n"
    "  -h, --help       show this help\n"
    "  --               end of options: every later argument is an input\n"
    "\n"
    "Strict by default: the first fault stops the conversion, is reported as 'vesk check'\n"
    "reports it, and an output file keeps its old content.\n"
    "\n" VESK_NAMES_NOTE
    "\n"
    "Exit status: 0 success, 1 a fault in the input, 2 a usage error or a file that cannot be\n"
    "read or written (the message names it), 128 + N after signal N (SIGINT, SIGTERM, SIGHUP),\n"
    "which removes the temporary file.\n";

}  // namespace vesk_tool
