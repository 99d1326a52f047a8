// A generated mixed-language corpus for the counting benchmarks: Zipf-weighted
// words of ten languages (German, French, English, Spanish, Italian, Polish,
// Czech, Turkish, Russian, Greek) made of each language's syllables, so that the
// number of distinct words grows with the text as in real prose (some 100,000 at
// 10 MB, well over 500,000 at 100 MB). Sentences start with a capital, and
// commas, full stops, line breaks and now and then a number stand between words.
// Deterministic: the same size gives the same bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace benchcorpus {

struct TLanguage {
  std::vector<std::string> Onsets, Vowels, Codas;
};

inline const std::vector<TLanguage>& Languages() {
  static const std::vector<TLanguage> l = {
      {{"b", "d", "f", "g", "h", "k", "l", "m", "n", "p", "r", "s", "t", "w", "z", "sch", "st", "br", "kr", "tr", "pf", "gl"},
       {"a", "e", "i", "o", "u", "ä", "ö", "ü", "ei", "au", "ie", "eu"},
       {"", "", "n", "r", "s", "t", "ch", "ß", "ng", "nd", "st", "lt", "rz"}},
      {{"b", "c", "d", "f", "g", "j", "l", "m", "n", "p", "r", "s", "t", "v", "ch", "qu", "gr", "pl", "tr"},
       {"a", "e", "é", "è", "ê", "i", "o", "ou", "u", "ai", "eau", "oi", "â", "î", "ô", "û"},
       {"", "", "", "n", "r", "s", "t", "x", "nt", "ç"}},
      {{"b", "c", "d", "f", "g", "h", "l", "m", "n", "p", "r", "s", "t", "w", "th", "sh", "wh", "st", "br", "cl"},
       {"a", "e", "i", "o", "u", "ea", "oo", "ai", "ou", "y"},
       {"", "", "n", "r", "s", "t", "ck", "ng", "ll", "nd", "ght"}},
      {{"b", "c", "d", "f", "g", "j", "l", "m", "n", "ñ", "p", "r", "s", "t", "v", "ll", "ch", "rr"},
       {"a", "e", "i", "o", "u", "á", "é", "í", "ó", "ú", "ue", "ie"},
       {"", "", "", "n", "r", "s", "l", "z"}},
      {{"b", "c", "d", "f", "g", "l", "m", "n", "p", "r", "s", "t", "v", "z", "gl", "gn", "sc", "ch"},
       {"a", "e", "i", "o", "u", "à", "è", "ì", "ò", "ù", "ia", "io"},
       {"", "", "", "", "n", "r", "l", "tt", "ll", "zz"}},
      {{"b", "c", "d", "g", "k", "l", "ł", "m", "n", "p", "r", "s", "ś", "t", "w", "z", "ż", "ź", "cz", "sz", "rz", "dz", "prz"},
       {"a", "e", "i", "o", "u", "y", "ą", "ę", "ó", "ie"},
       {"", "", "ć", "ń", "k", "m", "n", "ł", "sz", "st", "ść"}},
      {{"b", "c", "č", "d", "h", "ch", "j", "k", "l", "m", "n", "p", "r", "ř", "s", "š", "t", "v", "z", "ž", "st", "pr"},
       {"a", "e", "i", "o", "u", "á", "é", "í", "ý", "ů", "ě", "ou"},
       {"", "", "k", "l", "n", "t", "ch", "st", "ř"}},
      {{"b", "c", "ç", "d", "g", "ğ", "h", "k", "l", "m", "n", "p", "r", "s", "ş", "t", "v", "y", "z"},
       {"a", "e", "ı", "i", "o", "ö", "u", "ü"},
       {"", "", "k", "l", "m", "n", "r", "t", "ş", "z", "lar", "ler"}},
      {{"б", "в", "г", "д", "ж", "з", "к", "л", "м", "н", "п", "р", "с", "т", "ф", "х", "ц", "ч", "ш", "щ", "пр", "ст", "кр"},
       {"а", "е", "ё", "и", "о", "у", "ы", "э", "ю", "я"},
       {"", "", "й", "н", "т", "ь", "ск", "л", "в", "м"}},
      {{"β", "γ", "δ", "ζ", "θ", "κ", "λ", "μ", "ν", "ξ", "π", "ρ", "σ", "τ", "φ", "χ", "ψ", "στ", "πρ"},
       {"α", "ε", "η", "ι", "ο", "υ", "ω", "ά", "έ", "ή", "ί", "ό", "ύ", "ώ", "ου", "αι"},
       {"", "", "", "ν", "ρ", "ς"}},
  };
  return l;
}

// A small fast generator (splitmix64).
struct TSplitMix {
  uint64_t State;
  uint64_t operator()() {
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

// Word of rank R (1-based): its language is R mod 10, its syllables drawn from R.
inline std::string WordOfRank(uint64_t R) {
  const auto& langs = Languages();
  const TLanguage& l = langs[R % langs.size()];
  TSplitMix g{R * 0x9E3779B97F4A7C15ull + 17};
  const int syllables = R < 200 ? 1 + static_cast<int>(g() % 2) : 1 + static_cast<int>(g() % 4);
  std::string w;
  for (int s = 0; s < syllables; ++s) {
    w += l.Onsets[g() % l.Onsets.size()];
    w += l.Vowels[g() % l.Vowels.size()];
    const std::string& coda = l.Codas[g() % l.Codas.size()];
    if (coda != "ς" || s + 1 == syllables) w += coda;  // the final sigma ends a word only
  }
  return w;
}

// First letter upper-cased for the scripts of the corpus (ASCII, Latin-1 and
// Latin Extended-A pairs, Cyrillic and Greek lower-case letters).
inline std::string Capitalised(const std::string& W) {
  std::string s = W;
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c >= 'a' && c <= 'z') {
    s[0] = static_cast<char>(c - 32);
  } else if (c == 0xC3 && s.size() > 1 && static_cast<unsigned char>(s[1]) >= 0xA0 &&
             static_cast<unsigned char>(s[1]) != 0xB7 && static_cast<unsigned char>(s[1]) != 0xBF) {
    s[1] = static_cast<char>(static_cast<unsigned char>(s[1]) - 0x20);  // à -> À
  } else if (c == 0xD0 && s.size() > 1 && static_cast<unsigned char>(s[1]) >= 0xB0 &&
             static_cast<unsigned char>(s[1]) <= 0xBF) {
    s[1] = static_cast<char>(static_cast<unsigned char>(s[1]) - 0x20);  // а..п -> А..П
  } else if (c == 0xCE && s.size() > 1 && static_cast<unsigned char>(s[1]) >= 0xB1 &&
             static_cast<unsigned char>(s[1]) <= 0xBF) {
    s[1] = static_cast<char>(static_cast<unsigned char>(s[1]) - 0x20);  // α..ο -> Α..Ο
  }
  return s;
}

// Corpus of about Bytes bytes.
inline std::string MakeCorpus(size_t Bytes) {
  constexpr size_t Vocabulary = 2'500'000;
  constexpr double Exponent = 1.07;
  std::vector<double> cdf(Vocabulary);
  double sum = 0;
  for (size_t r = 0; r < Vocabulary; ++r) cdf[r] = (sum += std::pow(static_cast<double>(r + 1), -Exponent));
  std::vector<std::string> words(Vocabulary);  // made when first drawn
  TSplitMix rng{20261214};
  auto u = [&] { return static_cast<double>(rng() >> 11) * 0x1.0p-53 * sum; };
  std::string out;
  out.reserve(Bytes + 64);
  bool sentenceStart = true;
  int sinceStop = 0;
  while (out.size() < Bytes) {
    size_t r = static_cast<size_t>(std::lower_bound(cdf.begin(), cdf.end(), u()) - cdf.begin());
    r = std::min(r, Vocabulary - 1);
    if (words[r].empty()) words[r] = WordOfRank(r + 1);
    out += sentenceStart ? Capitalised(words[r]) : words[r];
    sentenceStart = false;
    ++sinceStop;
    const uint64_t k = rng() % 100;
    if (sinceStop > 4 && k < 7) {
      out += k < 5 ? ". " : (k < 6 ? "!\n" : "?\r\n");
      sentenceStart = true;
      sinceStop = 0;
    } else if (k < 14) {
      out += ", ";
    } else if (k < 15) {
      out += " " + std::to_string(rng() % 3000) + " ";
    } else if (k < 16) {
      out += " - ";
    } else {
      out += ' ';
    }
  }
  return out;
}

}  // namespace benchcorpus
