// Whole-string conversions against their peers, over the same corpora.
//
// UTF-8 <-> wide: vesk::util against the engine converting into a ready buffer (the ceiling),
// ICU's u_strFromUTF8 / u_strToUTF8 into a string (preflight, then convert), glibc's iconv into
// a string and, where CMake found Qt 5, QString::fromUtf8 / QString::toUtf8 (the peer for short
// texts). Locale <-> wide in C.UTF-8: vesk::util against one mbrtowc / wcrtomb call per
// character. Corpora: ASCII, Latin, Cyrillic, CJK, emoji and mixed text, 40 bytes, 4 KiB, 64 KiB
// and 16 MiB of UTF-8 each. Throughput is counted in UTF-8 bytes, so every row of a corpus
// compares directly.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <limits.h>
#include <locale.h>
#include <string.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>
#include <wchar.h>

#include <random>
#include <string>
#include <vector>

#include <vesk/unicode/convert.h>
#include <vesk/util/string_convert.h>

#if defined(VESK_BENCH_QT)
#include <QByteArray>
#include <QString>
#endif

namespace {

using vesk::NarrowString;
using vesk::WideString;

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Word-like text: letters of the corpus's script separated by spaces and some punctuation.
uint32_t NextCodePoint(const std::string& corpus, std::mt19937& rng) {
  const unsigned r = rng() % 100;
  if (r < 12) return r < 10 ? ' ' : (r == 10 ? ',' : '.');
  if (corpus == "ascii") return 'a' + rng() % 26;
  if (corpus == "latin") {
    static const uint32_t kAccented[] = {0xE9, 0xE8, 0xEA, 0xE0, 0xE7,
                                         0xF4, 0xFB, 0xEE, 0xFC, 0xF6};
    return r < 25 ? kAccented[rng() % 10] : 'a' + rng() % 26;
  }
  if (corpus == "cyrillic") return 0x430 + rng() % 32;
  if (corpus == "cjk") return 0x4E00 + rng() % 0x5000;
  if (corpus == "emoji") return 0x1F300 + rng() % 0x350;
  // mixed: a bit of everything
  switch (rng() % 6) {
    case 0:
    case 1:
      return 'a' + rng() % 26;
    case 2:
      return 0xC0 + rng() % 0x40;
    case 3:
      return 0x430 + rng() % 32;
    case 4:
      return 0x4E00 + rng() % 0x5000;
    default:
      return 0x1F300 + rng() % 0x350;
  }
}

std::string MakeCorpus(const std::string& corpus, size_t bytes) {
  std::mt19937 rng(42);
  std::string out;
  out.reserve(bytes + 4);
  while (out.size() < bytes) {
    std::string piece;
    AppendUtf8(piece, NextCodePoint(corpus, rng));
    if (out.size() + piece.size() > bytes) break;
    out += piece;
  }
  while (out.size() < bytes) out.push_back(' ');
  return out;
}

struct Corpus {
  std::string name;
  std::string utf8;
  WideString wide;
};

std::vector<Corpus>& Corpora() {
  static std::vector<Corpus> corpora;  // built once in main, before any benchmark runs
  return corpora;
}

void SetBytes(benchmark::State& state, const Corpus& c) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(c.utf8.size()));
}

// ---- UTF-8 -> wide ----------------------------------------------------------------------

void BM_Utf8ToWide_Vesk(benchmark::State& state, const Corpus* c) {
  for (auto _ : state) {
    WideString out = vesk::util::Utf8ToWideString(c->utf8);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, *c);
}

void BM_Utf8ToWide_EngineRaw(benchmark::State& state, const Corpus* c) {
  std::vector<VeskUTF16> buffer(c->utf8.size() + 1);
  for (auto _ : state) {
    const VeskUTF8* source = reinterpret_cast<const VeskUTF8*>(c->utf8.data());
    VeskUTF16* target = buffer.data();
    ConvertUTF8toUTF16(&source, source + c->utf8.size(), &target, buffer.data() + buffer.size(),
                       ConvertLenient);
    benchmark::DoNotOptimize(target);
    benchmark::ClobberMemory();
  }
  SetBytes(state, *c);
}

void BM_Utf8ToWide_IcuString(benchmark::State& state, const Corpus* c) {
  const int32_t length = static_cast<int32_t>(c->utf8.size());
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8(nullptr, 0, &units, c->utf8.data(), length, &status);
    std::u16string out(static_cast<size_t>(units), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(&out[0], units, &units, c->utf8.data(), length, &status);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, *c);
}

void BM_Utf8ToWide_IconvString(benchmark::State& state, const Corpus* c) {
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  for (auto _ : state) {
    std::u16string out(c->utf8.size(), u'\0');
    char* in = const_cast<char*>(c->utf8.data());
    size_t in_left = c->utf8.size();
    char* dst = reinterpret_cast<char*>(&out[0]);
    size_t out_left = out.size() * 2;
    iconv(cd, &in, &in_left, &dst, &out_left);
    out.resize(out.size() - out_left / 2);
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  SetBytes(state, *c);
}

#if defined(VESK_BENCH_QT)
void BM_Utf8ToWide_QtString(benchmark::State& state, const Corpus* c) {
  const int length = static_cast<int>(c->utf8.size());
  for (auto _ : state) {
    QString out = QString::fromUtf8(c->utf8.data(), length);
    benchmark::DoNotOptimize(out.constData());
  }
  SetBytes(state, *c);
}
#endif

// ---- wide -> UTF-8 ----------------------------------------------------------------------

void BM_WideToUtf8_Vesk(benchmark::State& state, const Corpus* c) {
  for (auto _ : state) {
    NarrowString out = vesk::util::WideStringToUtf8(c->wide);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, *c);
}

void BM_WideToUtf8_EngineRaw(benchmark::State& state, const Corpus* c) {
  std::vector<VeskUTF8> buffer(c->utf8.size() + 4);
  for (auto _ : state) {
    const VeskUTF16* source = c->wide.data();
    VeskUTF8* target = buffer.data();
    ConvertUTF16toUTF8(&source, source + c->wide.size(), &target, buffer.data() + buffer.size(),
                       ConvertLenient);
    benchmark::DoNotOptimize(target);
    benchmark::ClobberMemory();
  }
  SetBytes(state, *c);
}

void BM_WideToUtf8_IcuString(benchmark::State& state, const Corpus* c) {
  const int32_t length = static_cast<int32_t>(c->wide.size());
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t bytes = 0;
    u_strToUTF8(nullptr, 0, &bytes, c->wide.data(), length, &status);
    std::string out(static_cast<size_t>(bytes), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(&out[0], bytes, &bytes, c->wide.data(), length, &status);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, *c);
}

void BM_WideToUtf8_IconvString(benchmark::State& state, const Corpus* c) {
  iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
  for (auto _ : state) {
    std::string out(c->wide.size() * 3, '\0');
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(c->wide.data()));
    size_t in_left = c->wide.size() * 2;
    char* dst = &out[0];
    size_t out_left = out.size();
    iconv(cd, &in, &in_left, &dst, &out_left);
    out.resize(out.size() - out_left);
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  SetBytes(state, *c);
}

#if defined(VESK_BENCH_QT)
void BM_WideToUtf8_QtString(benchmark::State& state, const Corpus* c) {
  const QString text = QString::fromUtf16(c->wide.data(), static_cast<int>(c->wide.size()));
  for (auto _ : state) {
    QByteArray out = text.toUtf8();
    benchmark::DoNotOptimize(out.constData());
  }
  SetBytes(state, *c);
}
#endif

// ---- locale (C.UTF-8) <-> wide ----------------------------------------------------------

void BM_LocaleToWide_Vesk(benchmark::State& state, const Corpus* c) {
  for (auto _ : state) {
    WideString out = vesk::util::StringToWideString(c->utf8);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, *c);
}

// One mbrtowc per character, as a plain loop would do it.
void BM_LocaleToWide_PerCharacter(benchmark::State& state, const Corpus* c) {
  for (auto _ : state) {
    WideString out;
    out.reserve(c->utf8.size());
    mbstate_t mb;
    memset(&mb, 0, sizeof mb);
    const char* cursor = c->utf8.data();
    size_t remaining = c->utf8.size();
    while (remaining > 0) {
      wchar_t wide = 0;
      size_t r = mbrtowc(&wide, cursor, remaining, &mb);
      if (r > remaining) break;
      if (r == 0) r = 1;
      const uint32_t v = static_cast<uint32_t>(wide);
      if (v > 0xFFFF) {
        out.push_back(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
      } else {
        out.push_back(static_cast<char16_t>(v));
      }
      cursor += r;
      remaining -= r;
    }
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, *c);
}

void BM_WideToLocale_Vesk(benchmark::State& state, const Corpus* c) {
  for (auto _ : state) {
    NarrowString out = vesk::util::WideStringToString(c->wide);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, *c);
}

void BM_WideToLocale_PerCharacter(benchmark::State& state, const Corpus* c) {
  for (auto _ : state) {
    NarrowString out;
    out.reserve(c->wide.size() * 3);
    mbstate_t mb;
    memset(&mb, 0, sizeof mb);
    char buffer[MB_LEN_MAX];
    const size_t size = c->wide.size();
    for (size_t i = 0; i < size; ++i) {
      uint32_t v = c->wide[i];
      if (v >= 0xD800 && v <= 0xDBFF && i + 1 < size && c->wide[i + 1] >= 0xDC00 &&
          c->wide[i + 1] <= 0xDFFF) {
        v = ((v - 0xD800) << 10) + (c->wide[i + 1] - 0xDC00u) + 0x10000;
        ++i;
      }
      const size_t r = wcrtomb(buffer, static_cast<wchar_t>(v), &mb);
      if (r > sizeof buffer) break;
      out.append(buffer, r);
    }
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, *c);
}

}  // namespace

int main(int argc, char** argv) {
  if (setlocale(LC_ALL, "C.UTF-8") == nullptr) return 1;
  for (const char* name : {"ascii", "latin", "cyrillic", "cjk", "emoji", "mixed"}) {
    for (size_t bytes : {size_t{40}, size_t{4} << 10, size_t{64} << 10, size_t{16} << 20}) {
      Corpus c;
      c.name =
          std::string(name) + (bytes < 1024         ? "/" + std::to_string(bytes) + "B"
                               : bytes < (1u << 20) ? "/" + std::to_string(bytes >> 10) + "KiB"
                                                    : "/" + std::to_string(bytes >> 20) + "MiB");
      c.utf8 = MakeCorpus(name, bytes);
      c.wide = vesk::util::Utf8ToWideString(c.utf8);
      Corpora().push_back(std::move(c));
    }
  }
  struct Row {
    const char* name;
    void (*fn)(benchmark::State&, const Corpus*);
  };
  const Row rows[] = {
    {"BM_Utf8ToWide_Vesk", BM_Utf8ToWide_Vesk},
    {"BM_Utf8ToWide_EngineRaw", BM_Utf8ToWide_EngineRaw},
    {"BM_Utf8ToWide_IcuString", BM_Utf8ToWide_IcuString},
    {"BM_Utf8ToWide_IconvString", BM_Utf8ToWide_IconvString},
#if defined(VESK_BENCH_QT)
    {"BM_Utf8ToWide_QtString", BM_Utf8ToWide_QtString},
#endif
    {"BM_WideToUtf8_Vesk", BM_WideToUtf8_Vesk},
    {"BM_WideToUtf8_EngineRaw", BM_WideToUtf8_EngineRaw},
    {"BM_WideToUtf8_IcuString", BM_WideToUtf8_IcuString},
    {"BM_WideToUtf8_IconvString", BM_WideToUtf8_IconvString},
#if defined(VESK_BENCH_QT)
    {"BM_WideToUtf8_QtString", BM_WideToUtf8_QtString},
#endif
    {"BM_LocaleToWide_Vesk", BM_LocaleToWide_Vesk},
    {"BM_LocaleToWide_PerCharacter", BM_LocaleToWide_PerCharacter},
    {"BM_WideToLocale_Vesk", BM_WideToLocale_Vesk},
    {"BM_WideToLocale_PerCharacter", BM_WideToLocale_PerCharacter},
  };
  for (const Row& row : rows) {
    for (const Corpus& c : Corpora()) {
      benchmark::RegisterBenchmark((std::string(row.name) + "/" + c.name).c_str(), row.fn, &c);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
