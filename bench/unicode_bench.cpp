// Throughput of the conversion engine, per dispatch level, side by side with ICU, glibc iconv
// and memcpy (the ceiling), in GB/s of input. The corpora are generated here from a fixed seed,
// so every run measures the same text: ASCII, Latin with about 8 % two-byte letters, Cyrillic,
// CJK, emoji-heavy and mixed, each at 64 KiB and 16 MiB of UTF-8.
//
// The engine runs lenient under each level's name and strict under the name with "_strict".
//
// Run: build/bench/bin/unicode_bench --benchmark_filter=16M
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <vesk/unicode/convert.h>

#include "unicode/convert_internal.h"

namespace {

using vesk::unicode::Level;

struct Corpus {
  std::vector<VeskUTF8> u8;
  std::vector<VeskUTF16> u16;
  std::vector<VeskUTF32> u32;
};

void Append(Corpus& c, std::uint32_t cp) {
  c.u32.push_back(cp);
  if (cp < 0x80) {
    c.u8.push_back(static_cast<VeskUTF8>(cp));
  } else if (cp < 0x800) {
    c.u8.push_back(static_cast<VeskUTF8>(0xC0 | (cp >> 6)));
    c.u8.push_back(static_cast<VeskUTF8>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    c.u8.push_back(static_cast<VeskUTF8>(0xE0 | (cp >> 12)));
    c.u8.push_back(static_cast<VeskUTF8>(0x80 | ((cp >> 6) & 0x3F)));
    c.u8.push_back(static_cast<VeskUTF8>(0x80 | (cp & 0x3F)));
  } else {
    c.u8.push_back(static_cast<VeskUTF8>(0xF0 | (cp >> 18)));
    c.u8.push_back(static_cast<VeskUTF8>(0x80 | ((cp >> 12) & 0x3F)));
    c.u8.push_back(static_cast<VeskUTF8>(0x80 | ((cp >> 6) & 0x3F)));
    c.u8.push_back(static_cast<VeskUTF8>(0x80 | (cp & 0x3F)));
  }
  if (cp < 0x10000) {
    c.u16.push_back(static_cast<VeskUTF16>(cp));
  } else {
    c.u16.push_back(static_cast<VeskUTF16>(0xD800 + ((cp - 0x10000) >> 10)));
    c.u16.push_back(static_cast<VeskUTF16>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
  }
}

// Word-shaped text: words of letters from the corpus's script, spaces, some punctuation.
Corpus Generate(const std::string& kind, std::size_t bytes) {
  std::mt19937 rng(20261224);
  Corpus c;
  const char punct[] = ".,;:!?";
  auto letter = [&](unsigned r) -> std::uint32_t {
    if (kind == "ascii") return 'a' + rng() % 26;
    if (kind == "latin") return r < 8 ? 0xE0 + rng() % 0x20 : 'a' + rng() % 26;
    if (kind == "cyrillic") return 0x430 + rng() % 0x20;
    if (kind == "cjk") return 0x4E00 + rng() % 0x5000;
    if (kind == "emoji") return r < 60 ? 0x1F300 + rng() % 0x300 : 'a' + rng() % 26;
    // mixed: a word from any script, including the occasional emoji
    return r < 40   ? 'a' + rng() % 26
           : r < 60 ? 0x430 + rng() % 0x20
           : r < 85 ? 0x4E00 + rng() % 0x5000
           : r < 95 ? 0xE0 + rng() % 0x20
                    : 0x1F600 + rng() % 0x50;
  };
  while (c.u8.size() < bytes) {
    const unsigned len = 1 + rng() % 9;
    const unsigned word_r = rng() % 100;
    for (unsigned i = 0; i < len; ++i) {
      const unsigned r = kind == "mixed" ? word_r : rng() % 100;
      Append(c, letter(r));
    }
    if (kind != "cjk" || rng() % 4 == 0) {
      if (rng() % 8 == 0) Append(c, static_cast<unsigned char>(punct[rng() % 6]));
      Append(c, ' ');
    }
  }
  return c;
}

const Corpus& GetCorpus(const std::string& kind, std::size_t bytes) {
  static std::map<std::pair<std::string, std::size_t>, Corpus> cache;
  auto key = std::make_pair(kind, bytes);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, Generate(kind, bytes)).first;
  return it->second;
}

template <class S, class D>
using AtFn = ConvertResult (*)(Level, const S**, const S*, D**, D*, ConvertFlags);

template <class S, class D>
const std::vector<S>& SourceOf(const Corpus& c);
template <>
const std::vector<VeskUTF8>& SourceOf<VeskUTF8, VeskUTF16>(const Corpus& c) {
  return c.u8;
}
template <>
const std::vector<VeskUTF8>& SourceOf<VeskUTF8, VeskUTF32>(const Corpus& c) {
  return c.u8;
}
template <>
const std::vector<VeskUTF16>& SourceOf<VeskUTF16, VeskUTF8>(const Corpus& c) {
  return c.u16;
}
template <>
const std::vector<VeskUTF32>& SourceOf<VeskUTF32, VeskUTF8>(const Corpus& c) {
  return c.u32;
}
template <>
const std::vector<VeskUTF16>& SourceOf<VeskUTF16, VeskUTF32>(const Corpus& c) {
  return c.u16;
}
template <>
const std::vector<VeskUTF32>& SourceOf<VeskUTF32, VeskUTF16>(const Corpus& c) {
  return c.u32;
}

template <class S>
void SetBytes(benchmark::State& state, const std::vector<S>& src) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(src.size() * sizeof(S)));
}

template <class S, class D>
void RunEngine(benchmark::State& state, const Corpus& c, AtFn<S, D> fn, Level level,
               ConvertFlags mode) {
  const std::vector<S>& src = SourceOf<S, D>(c);
  std::vector<D> dst(src.size() * 4 + 16);
  for (auto _ : state) {
    const S* s = src.data();
    D* d = dst.data();
    const ConvertResult r =
        fn(level, &s, src.data() + src.size(), &d, dst.data() + dst.size(), mode);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(d);
    if (r != ConvertOk) state.SkipWithError("conversion failed");
  }
  SetBytes(state, src);
}

template <class S, class D>
void RunMemcpy(benchmark::State& state, const Corpus& c) {
  const std::vector<S>& src = SourceOf<S, D>(c);
  // Large blocks both come from mmap at the same page offset, and string moves between such
  // buffers run many times slower on some processors; the copy goes 1 KiB further in.
  constexpr std::size_t kSkew = 1024 / sizeof(S);
  std::vector<S> dst(src.size() + kSkew);
  for (auto _ : state) {
    std::memcpy(dst.data() + kSkew, src.data(), src.size() * sizeof(S));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, src);
}

void IcuUtf16ToUtf32(benchmark::State& state, const Corpus& c) {
  std::vector<UChar32> dst(c.u16.size() + 16);
  for (auto _ : state) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    u_strToUTF32(dst.data(), static_cast<int32_t>(dst.size()), &len,
                 reinterpret_cast<const UChar*>(c.u16.data()), static_cast<int32_t>(c.u16.size()),
                 &err);
    benchmark::DoNotOptimize(len);
    if (U_FAILURE(err)) state.SkipWithError("ICU failed");
  }
  SetBytes(state, c.u16);
}

void IcuUtf32ToUtf16(benchmark::State& state, const Corpus& c) {
  std::vector<UChar> dst(c.u32.size() * 2 + 16);
  for (auto _ : state) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    u_strFromUTF32(dst.data(), static_cast<int32_t>(dst.size()), &len,
                   reinterpret_cast<const UChar32*>(c.u32.data()),
                   static_cast<int32_t>(c.u32.size()), &err);
    benchmark::DoNotOptimize(len);
    if (U_FAILURE(err)) state.SkipWithError("ICU failed");
  }
  SetBytes(state, c.u32);
}

void IcuFromUtf8(benchmark::State& state, const Corpus& c) {
  std::vector<UChar> dst(c.u8.size() + 16);
  for (auto _ : state) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    u_strFromUTF8(dst.data(), static_cast<int32_t>(dst.size()), &len,
                  reinterpret_cast<const char*>(c.u8.data()), static_cast<int32_t>(c.u8.size()),
                  &err);
    benchmark::DoNotOptimize(len);
    if (U_FAILURE(err)) state.SkipWithError("ICU failed");
  }
  SetBytes(state, c.u8);
}

void IcuToUtf8(benchmark::State& state, const Corpus& c) {
  std::vector<char> dst(c.u16.size() * 3 + 16);
  for (auto _ : state) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    u_strToUTF8(dst.data(), static_cast<int32_t>(dst.size()), &len,
                reinterpret_cast<const UChar*>(c.u16.data()), static_cast<int32_t>(c.u16.size()),
                &err);
    benchmark::DoNotOptimize(len);
    if (U_FAILURE(err)) state.SkipWithError("ICU failed");
  }
  SetBytes(state, c.u16);
}

// ICU has no direct UTF-8 <-> UTF-32 buffer call; its own UTF-8 macros are the peer.
void IcuUtf8ToUtf32(benchmark::State& state, const Corpus& c) {
  std::vector<UChar32> dst(c.u8.size() + 16);
  const uint8_t* src = c.u8.data();
  const int32_t n = static_cast<int32_t>(c.u8.size());
  for (auto _ : state) {
    int32_t i = 0, k = 0;
    while (i < n) {
      UChar32 cp;
      U8_NEXT(src, i, n, cp);
      dst[static_cast<std::size_t>(k++)] = cp;
    }
    benchmark::DoNotOptimize(k);
    benchmark::ClobberMemory();
  }
  SetBytes(state, c.u8);
}

void IcuUtf32ToUtf8(benchmark::State& state, const Corpus& c) {
  std::vector<uint8_t> dst(c.u32.size() * 4 + 16);
  const int32_t cap = static_cast<int32_t>(dst.size());
  for (auto _ : state) {
    int32_t k = 0;
    UBool error = false;
    for (VeskUTF32 cp : c.u32) U8_APPEND(dst.data(), k, cap, static_cast<UChar32>(cp), error);
    benchmark::DoNotOptimize(error);
    benchmark::DoNotOptimize(k);
    benchmark::ClobberMemory();
  }
  SetBytes(state, c.u32);
}

template <class S, class D>
void Iconv(benchmark::State& state, const Corpus& c, const char* to, const char* from) {
  const std::vector<S>& src = SourceOf<S, D>(c);
  std::vector<D> dst(src.size() * 4 + 16);
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv_open failed");
    return;
  }
  for (auto _ : state) {
    char* in = const_cast<char*>(reinterpret_cast<const char*>(src.data()));
    std::size_t in_left = src.size() * sizeof(S);
    char* out = reinterpret_cast<char*>(dst.data());
    std::size_t out_left = dst.size() * sizeof(D);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t r = iconv(cd, &in, &in_left, &out, &out_left);
    benchmark::DoNotOptimize(r);
    if (in_left != 0) state.SkipWithError("iconv stopped");
  }
  iconv_close(cd);
  SetBytes(state, src);
}

struct Direction {
  const char* name;
  void (*engine)(benchmark::State&, const Corpus&, Level, ConvertFlags);
  void (*icu)(benchmark::State&, const Corpus&);
  void (*iconv)(benchmark::State&, const Corpus&);
  void (*memcpy)(benchmark::State&, const Corpus&);
};

const Direction kDirections[] = {
    {"Utf8ToUtf16",
     [](benchmark::State& s, const Corpus& c, Level l, ConvertFlags m) {
       RunEngine<VeskUTF8, VeskUTF16>(s, c, vesk::unicode::UTF8toUTF16At, l, m);
     },
     IcuFromUtf8,
     [](benchmark::State& s, const Corpus& c) {
       Iconv<VeskUTF8, VeskUTF16>(s, c, "UTF-16LE", "UTF-8");
     },
     RunMemcpy<VeskUTF8, VeskUTF16>},
    {"Utf16ToUtf8",
     [](benchmark::State& s, const Corpus& c, Level l, ConvertFlags m) {
       RunEngine<VeskUTF16, VeskUTF8>(s, c, vesk::unicode::UTF16toUTF8At, l, m);
     },
     IcuToUtf8,
     [](benchmark::State& s, const Corpus& c) {
       Iconv<VeskUTF16, VeskUTF8>(s, c, "UTF-8", "UTF-16LE");
     },
     RunMemcpy<VeskUTF16, VeskUTF8>},
    {"Utf8ToUtf32",
     [](benchmark::State& s, const Corpus& c, Level l, ConvertFlags m) {
       RunEngine<VeskUTF8, VeskUTF32>(s, c, vesk::unicode::UTF8toUTF32At, l, m);
     },
     IcuUtf8ToUtf32,
     [](benchmark::State& s, const Corpus& c) {
       Iconv<VeskUTF8, VeskUTF32>(s, c, "UTF-32LE", "UTF-8");
     },
     RunMemcpy<VeskUTF8, VeskUTF32>},
    {"Utf32ToUtf8",
     [](benchmark::State& s, const Corpus& c, Level l, ConvertFlags m) {
       RunEngine<VeskUTF32, VeskUTF8>(s, c, vesk::unicode::UTF32toUTF8At, l, m);
     },
     IcuUtf32ToUtf8,
     [](benchmark::State& s, const Corpus& c) {
       Iconv<VeskUTF32, VeskUTF8>(s, c, "UTF-8", "UTF-32LE");
     },
     RunMemcpy<VeskUTF32, VeskUTF8>},
    {"Utf16ToUtf32",
     [](benchmark::State& s, const Corpus& c, Level l, ConvertFlags m) {
       RunEngine<VeskUTF16, VeskUTF32>(s, c, vesk::unicode::UTF16toUTF32At, l, m);
     },
     IcuUtf16ToUtf32,
     [](benchmark::State& s, const Corpus& c) {
       Iconv<VeskUTF16, VeskUTF32>(s, c, "UTF-32LE", "UTF-16LE");
     },
     RunMemcpy<VeskUTF16, VeskUTF32>},
    {"Utf32ToUtf16",
     [](benchmark::State& s, const Corpus& c, Level l, ConvertFlags m) {
       RunEngine<VeskUTF32, VeskUTF16>(s, c, vesk::unicode::UTF32toUTF16At, l, m);
     },
     IcuUtf32ToUtf16,
     [](benchmark::State& s, const Corpus& c) {
       Iconv<VeskUTF32, VeskUTF16>(s, c, "UTF-16LE", "UTF-32LE");
     },
     RunMemcpy<VeskUTF32, VeskUTF16>},
};

void RegisterAll() {
  const char* kinds[] = {"ascii", "latin", "cyrillic", "cjk", "emoji", "mixed"};
  const std::pair<const char*, std::size_t> sizes[] = {{"64K", 64 << 10}, {"16M", 16 << 20}};
  for (const Direction& dir : kDirections) {
    for (const auto& size : sizes) {
      for (const char* kind : kinds) {
        const std::string base =
            std::string("BM_") + dir.name + "/" + kind + "/" + size.first + "/";
        const std::string k = kind;
        const std::size_t bytes = size.second;
        for (int l = 0; l < vesk::unicode::kLevelCount; ++l) {
          const Level level = static_cast<Level>(l);
          if (!vesk::unicode::LevelAvailable(level)) continue;
          auto engine = dir.engine;
          // Lenient under the level's name, strict with a "_strict" suffix.
          for (ConvertFlags mode : {ConvertLenient, ConvertStrict}) {
            const std::string name = base + "vesk_" + vesk::unicode::LevelName(level) +
                                     (mode == ConvertStrict ? "_strict" : "");
            benchmark::RegisterBenchmark(name.c_str(),
                                         [engine, k, bytes, level, mode](benchmark::State& s) {
                                           engine(s, GetCorpus(k, bytes), level, mode);
                                         });
          }
        }
        auto icu = dir.icu;
        benchmark::RegisterBenchmark((base + "icu").c_str(), [icu, k, bytes](benchmark::State& s) {
          icu(s, GetCorpus(k, bytes));
        });
        auto ic = dir.iconv;
        benchmark::RegisterBenchmark((base + "iconv").c_str(), [ic, k, bytes](benchmark::State& s) {
          ic(s, GetCorpus(k, bytes));
        });
        auto mc = dir.memcpy;
        benchmark::RegisterBenchmark(
            (base + "memcpy").c_str(),
            [mc, k, bytes](benchmark::State& s) { mc(s, GetCorpus(k, bytes)); });
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
