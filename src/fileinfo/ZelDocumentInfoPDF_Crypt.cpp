// Dictionary values and the standard security handler of the PDF reader. The
// ciphers and digests are OpenSSL's (libcrypto); RC4 lives in OpenSSL 3's
// legacy provider, which is loaded into a library context of our own, so the
// process's default context is left as it was. Where RC4 cannot be had, files
// that use it read as not decryptable (their strings stay empty).
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ZelDocumentInfoPDF.h"

namespace {

constexpr std::string_view kDelimiters = "()<>[]{}/%";

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }
bool IsRegular(char c) { return !IsWhite(c) && kDelimiters.find(c) == std::string_view::npos; }

size_t SkipWhite(std::string_view s, size_t i) {
  while (i < s.size()) {
    if (IsWhite(s[i])) {
      ++i;
    } else if (s[i] == '%') {
      while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
    } else {
      break;
    }
  }
  return i;
}

size_t SkipRegular(std::string_view s, size_t i) {
  while (i < s.size() && IsRegular(s[i])) ++i;
  return i;
}

bool IsUnsigned(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The end of the object that starts at i (after white space); nesting deeper
// than 32 levels ends the walk at the end of the text.
size_t SkipObject(std::string_view s, size_t i, int depth = 0) {
  if (i >= s.size()) return s.size();
  if (depth > 32) return s.size();
  const char c = s[i];
  if (c == '<' && i + 1 < s.size() && s[i + 1] == '<') {
    size_t j = i + 2;
    for (;;) {
      j = SkipWhite(s, j);
      if (j >= s.size()) return s.size();
      if (s[j] == '>' && j + 1 < s.size() && s[j + 1] == '>') return j + 2;
      const size_t k = SkipObject(s, j, depth + 1);
      j = k > j ? k : j + 1;
    }
  }
  if (c == '[') {
    size_t j = i + 1;
    for (;;) {
      j = SkipWhite(s, j);
      if (j >= s.size()) return s.size();
      if (s[j] == ']') return j + 1;
      const size_t k = SkipObject(s, j, depth + 1);
      j = k > j ? k : j + 1;
    }
  }
  if (c == '(') {
    int nest = 0;
    for (size_t j = i + 1; j < s.size(); ++j) {
      if (s[j] == '\\') {
        ++j;
      } else if (s[j] == '(') {
        ++nest;
      } else if (s[j] == ')') {
        if (nest == 0) return j + 1;
        --nest;
      }
    }
    return s.size();
  }
  if (c == '<') {
    const size_t e = s.find('>', i + 1);
    return e == std::string_view::npos ? s.size() : e + 1;
  }
  if (c == '/') return SkipRegular(s, i + 1);
  if (!IsRegular(c)) return i + 1;
  const size_t e = SkipRegular(s, i);
  // "n g R": a reference is one object.
  if (IsUnsigned(s.substr(i, e - i))) {
    const size_t g = SkipWhite(s, e);
    const size_t ge = SkipRegular(s, g);
    if (ge > g && IsUnsigned(s.substr(g, ge - g))) {
      const size_t r = SkipWhite(s, ge);
      if (r < s.size() && s[r] == 'R' && (r + 1 >= s.size() || !IsRegular(s[r + 1]))) return r + 1;
    }
  }
  return e;
}

}  // namespace

size_t PDFSkipObject(std::string_view Text, size_t Pos) { return SkipObject(Text, SkipWhite(Text, Pos)); }
size_t PDFSkipWhite(std::string_view Text, size_t Pos) { return SkipWhite(Text, Pos); }

bool PDFDictValue(std::string_view Dict, std::string_view Key, std::string& Value) {
  Value.clear();
  // A key is a name, "/" and the key: a text that holds none is not walked
  // object by object (a trailer names no /Encrypt as a rule).
  for (size_t k = Dict.find(Key);; k = Dict.find(Key, k + 1)) {
    if (k == std::string_view::npos) return false;
    if (k > 0 && Dict[k - 1] == '/') break;
  }
  size_t i = SkipWhite(Dict, 0);
  if (Dict.substr(i, 2) == "<<") i += 2;
  for (;;) {
    i = SkipWhite(Dict, i);
    if (i >= Dict.size() || Dict.substr(i, 2) == ">>") return false;
    if (Dict[i] != '/') {
      // Not a key where one belongs: step over the stray object.
      const size_t k = SkipObject(Dict, i);
      i = k > i ? k : i + 1;
      continue;
    }
    const size_t nameEnd = SkipRegular(Dict, i + 1);
    const std::string_view name = Dict.substr(i + 1, nameEnd - i - 1);
    const size_t v = SkipWhite(Dict, nameEnd);
    const size_t ve = SkipObject(Dict, v);
    if (name == Key) {
      Value.assign(Dict.substr(v, ve - v));
      return true;
    }
    i = ve > i ? ve : i + 1;
  }
}

bool PDFDictInteger(std::string_view Dict, std::string_view Key, int64_t& Value, bool* IsRef) {
  std::string v;
  if (!PDFDictValue(Dict, Key, v)) return false;
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  if (i >= v.size() || v[i] < '0' || v[i] > '9') return false;
  int64_t n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    if (n > (INT64_MAX - 9) / 10) return false;
    n = n * 10 + (v[i] - '0');
  }
  if (i < v.size() && v[i] == '.') {
    ++i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
  }
  Value = negative ? -n : n;
  if (IsRef) *IsRef = v.size() > i && v.back() == 'R';
  return true;
}

// ---------------------------------------------------------------------------
// Primitives of libcrypto
// ---------------------------------------------------------------------------

namespace {

std::string Digest(const EVP_MD* md, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (md == nullptr || EVP_Digest(data.data(), data.size(), out, &n, md, nullptr) != 1) return std::string();
  return std::string(reinterpret_cast<const char*>(out), n);
}

std::string MD5(std::string_view data) { return Digest(EVP_md5(), data); }

// RC4 from the legacy provider of a library context of our own; null when the
// provider cannot be loaded.
const EVP_CIPHER* RC4Cipher() {
  static const EVP_CIPHER* const cipher = [] {
    OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
    if (ctx == nullptr) return static_cast<EVP_CIPHER*>(nullptr);
    if (OSSL_PROVIDER_load(ctx, "legacy") == nullptr || OSSL_PROVIDER_load(ctx, "default") == nullptr)
      return static_cast<EVP_CIPHER*>(nullptr);
    return EVP_CIPHER_fetch(ctx, "RC4", nullptr);
  }();
  return cipher;
}

// Sets the context up for the cipher with the key (of any length the cipher takes) and the
// initialisation vector (none when empty), without padding. False on any failure.
bool InitCipher(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* cipher, bool encrypt, std::string_view key,
                std::string_view iv) {
  return EVP_CipherInit_ex2(ctx, cipher, nullptr, nullptr, encrypt ? 1 : 0, nullptr) == 1 &&
         EVP_CIPHER_CTX_set_key_length(ctx, static_cast<int>(key.size())) == 1 &&
         EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
         EVP_CipherInit_ex2(ctx, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                            iv.empty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.data()),
                            encrypt ? 1 : 0, nullptr) == 1;
}

// Takes the padding off decrypted AES data: a last byte of 1 to 16 tells how many bytes of
// padding there are. Data without it stay whole, or with Strict are an error (emptied).
bool StripPadding(std::string& Out, bool Strict) {
  if (Out.empty()) return true;
  const uint8_t pad = static_cast<uint8_t>(Out.back());
  if (pad >= 1 && pad <= 16 && pad <= Out.size()) {
    Out.resize(Out.size() - pad);
    return true;
  }
  if (Strict) Out.clear();
  return !Strict;
}

// One pass of a cipher over the data; no padding. False on any failure.
bool RunCipher(const EVP_CIPHER* cipher, bool encrypt, std::string_view key, std::string_view iv,
               std::string_view in, std::string& out) {
  out.clear();
  if (cipher == nullptr || in.size() > size_t(INT32_MAX) - 64) return false;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (ctx == nullptr) return false;
  bool ok = InitCipher(ctx, cipher, encrypt, key, iv);
  if (ok) {
    out.resize(in.size() + 32);
    int n1 = 0, n2 = 0;
    ok = EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n1,
                          reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) == 1 &&
         EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n1, &n2) == 1;
    out.resize(ok ? size_t(n1 + n2) : 0);
  }
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

bool RC4(std::string_view key, std::string_view in, std::string& out) {
  return RunCipher(RC4Cipher(), true, key, {}, in, out);
}

// The padding string of the standard security handler.
const std::string kPad(
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
    32);

// The hash of revision 6 for a password, a salt and (for the owner) the user
// key; revision 5 takes SHA-256 of password and salt alone.
std::string HashR6(std::string_view password, std::string_view salt, std::string_view udata, bool r6) {
  std::string k = Digest(EVP_sha256(), std::string(password) + std::string(salt) + std::string(udata));
  if (!r6 || k.size() != 32) return k;
  std::string e;
  for (int round = 0; round < 64 || static_cast<uint8_t>(e.back()) > round - 32; ++round) {
    std::string k1;
    const std::string block = std::string(password) + k + std::string(udata);
    k1.reserve(block.size() * 64);
    for (int i = 0; i < 64; ++i) k1 += block;
    if (!RunCipher(EVP_aes_128_cbc(), true, std::string_view(k).substr(0, 16), std::string_view(k).substr(16, 16),
                   k1, e) ||
        e.size() < 16)
      return std::string();
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) sum += static_cast<uint8_t>(e[i]);
    const EVP_MD* md = sum % 3 == 0 ? EVP_sha256() : sum % 3 == 1 ? EVP_sha384() : EVP_sha512();
    k = Digest(md, e);
    if (k.size() < 32) return std::string();
  }
  return k.substr(0, 32);
}

}  // namespace

TPDFSecurityHandler::TPDFSecurityHandler(std::string_view EncryptDict, const std::string& FileID) {
  std::string v;
  if (!PDFDictValue(EncryptDict, "Filter", v) || v != "/Standard") return;
  int64_t V = 0, R = 0, bits = 40, P = 0;
  PDFDictInteger(EncryptDict, "V", V);
  if (!PDFDictInteger(EncryptDict, "R", R)) return;
  PDFDictInteger(EncryptDict, "Length", bits);
  PDFDictInteger(EncryptDict, "P", P);
  std::string O, U;
  if (!PDFDictValue(EncryptDict, "O", v) || !TDocumentInfoPDF::PDFStringBytes(v, O)) return;
  if (!PDFDictValue(EncryptDict, "U", v) || !TDocumentInfoPDF::PDFStringBytes(v, U)) return;
  if (PDFDictValue(EncryptDict, "EncryptMetadata", v) && v == "false") FEncryptMetadata = false;

  // The method of each crypt filter named by /StmF and /StrF (/Identity when absent).
  const auto filterMethod = [&](std::string_view key) {
    std::string name, cf, sub, cfm;
    if (!PDFDictValue(EncryptDict, key, name) || name == "/Identity") return cmIdentity;
    if (name.size() < 2 || !PDFDictValue(EncryptDict, "CF", cf) || !PDFDictValue(cf, name.substr(1), sub) ||
        !PDFDictValue(sub, "CFM", cfm))
      return cmNone;
    if (cfm == "/V2") return cmRC4;
    if (cfm == "/AESV2") return cmAES128;
    if (cfm == "/AESV3") return cmAES256;
    return cmNone;
  };
  // Each method has its revisions: RC4 (V 1 and 2) revisions 2 and 3, crypt
  // filters with AES-128 (V 4) revision 4, AES-256 (V 5) revisions 5 and 6.
  // Any other pairing contradicts itself, and a file that says so is not
  // decrypted: a guess gives cipher bytes as text.
  const bool revisionFits = ((V == 1 || V == 2) && (R == 2 || R == 3)) || (V == 4 && R == 4) ||
                            (V == 5 && (R == 5 || R == 6));
  if (!revisionFits) return;
  size_t keyLength = 0;
  if (V == 1 || V == 2) {
    FStringMethod = FStreamMethod = cmRC4;
    // Revision 2 keys are always 40 bits, whatever /Length says.
    keyLength = (V == 1 || R == 2) ? 5 : size_t(std::clamp<int64_t>(bits, 40, 128) / 8);
  } else if (V == 4) {
    FStringMethod = filterMethod("StrF");
    FStreamMethod = filterMethod("StmF");
    keyLength = 16;
  } else if (V == 5) {
    FStringMethod = filterMethod("StrF");
    FStreamMethod = filterMethod("StmF");
    keyLength = 32;
  } else {
    return;
  }
  for (TMethod m : {FStringMethod, FStreamMethod}) {
    if (m == cmNone) return;
    if (m == cmRC4 && RC4Cipher() == nullptr) return;
    if (m != cmIdentity && (m == cmAES256) != (V == 5)) return;
  }

  if (R == 5 || R == 6) {
    // The user password is empty: its hash with the validation salt must be the
    // first 32 bytes of /U; the file key is /UE decrypted with its key-salt hash.
    std::string UE;
    if (U.size() < 48 || !PDFDictValue(EncryptDict, "UE", v) || !TDocumentInfoPDF::PDFStringBytes(v, UE) ||
        UE.size() < 32)
      return;
    const bool r6 = R == 6;
    if (HashR6("", std::string_view(U).substr(32, 8), "", r6) != U.substr(0, 32)) return;
    const std::string k = HashR6("", std::string_view(U).substr(40, 8), "", r6);
    if (k.size() != 32 ||
        !RunCipher(EVP_aes_256_cbc(), false, k, std::string(16, '\0'), std::string_view(UE).substr(0, 32), FKey) ||
        FKey.size() != 32)
      return;
    FUsable = true;
    return;
  }
  if (R < 2 || R > 4 || O.size() < 32 || U.size() < 32) return;
  // The file key from the padded empty password, /O, /P and the identifier.
  std::string in = kPad + O.substr(0, 32);
  const uint32_t p = static_cast<uint32_t>(P);
  for (int i = 0; i < 4; ++i) in += static_cast<char>((p >> (8 * i)) & 0xFF);
  in += FileID;
  if (R >= 4 && !FEncryptMetadata) in += std::string(4, '\xFF');
  std::string key = MD5(in);
  if (key.size() != 16) return;
  if (R >= 3)
    for (int i = 0; i < 50; ++i) key = MD5(std::string_view(key).substr(0, keyLength));
  key.resize(std::min(keyLength, key.size()));
  // The empty user password opens the file when it gives /U back.
  std::string check;
  if (R == 2) {
    if (!RC4(key, kPad, check) || check != U.substr(0, 32)) return;
  } else {
    if (!RC4(key, MD5(kPad + FileID), check)) return;
    for (int i = 1; i <= 19; ++i) {
      std::string k2 = key;
      for (char& c : k2) c = static_cast<char>(c ^ i);
      std::string next;
      if (!RC4(k2, check, next)) return;
      check.swap(next);
    }
    if (check.size() != 16 || check != U.substr(0, 16)) return;
  }
  FKey = key;
  FUsable = true;
}

std::string TPDFSecurityHandler::ObjectKey(TMethod Method, int32_t Number, int32_t Generation) const {
  if (Method != cmRC4 && Method != cmAES128) return FKey;
  // The object's own key: the file key, the object number and generation,
  // and "sAlT" for AES.
  std::string in = FKey;
  for (int i = 0; i < 3; ++i) in += static_cast<char>((uint32_t(Number) >> (8 * i)) & 0xFF);
  for (int i = 0; i < 2; ++i) in += static_cast<char>((uint32_t(Generation) >> (8 * i)) & 0xFF);
  if (Method == cmAES128) in += "sAlT";
  return MD5(in).substr(0, std::min<size_t>(FKey.size() + 5, 16));
}

bool TPDFSecurityHandler::Decrypt(TMethod Method, int32_t Number, int32_t Generation, std::string_view In,
                                  bool Padded, std::string& Out) const {
  Out.clear();
  if (!FUsable) return false;
  if (Method == cmIdentity) {
    Out.assign(In);
    return true;
  }
  const std::string key = ObjectKey(Method, Number, Generation);
  if (Method == cmRC4) return RC4(key, In, Out);
  if (In.size() < 16) return false;
  // AES: the first block is the initialisation vector, then whole blocks.
  const std::string_view body = In.substr(16, (In.size() - 16) / 16 * 16);
  if (Padded && body.size() != In.size() - 16) return false;
  if (!RunCipher(Method == cmAES128 ? EVP_aes_128_cbc() : EVP_aes_256_cbc(), false, key, In.substr(0, 16),
                 body, Out))
    return false;
  return StripPadding(Out, Padded);
}

bool TPDFSecurityHandler::DecryptString(int32_t Number, int32_t Generation, std::string_view In,
                                        std::string& Out) const {
  return Decrypt(FStringMethod, Number, Generation, In, true, Out);
}

bool TPDFSecurityHandler::DecryptStream(int32_t Number, int32_t Generation, std::string_view In,
                                        std::string& Out) const {
  return Decrypt(FStreamMethod, Number, Generation, In, false, Out);
}

std::unique_ptr<TPDFSecurityHandler::TStreamDecrypter> TPDFSecurityHandler::StreamDecrypter(
    int32_t Number, int32_t Generation) const {
  if (!FUsable || FStreamMethod == cmNone) return nullptr;
  std::unique_ptr<TStreamDecrypter> d(new TStreamDecrypter());
  d->FIdentity = FStreamMethod == cmIdentity;
  if (d->FIdentity) return d;
  if (FStreamMethod == cmRC4 && RC4Cipher() == nullptr) return nullptr;
  d->FAES = FStreamMethod != cmRC4;
  d->FKey = ObjectKey(FStreamMethod, Number, Generation);
  d->FContext = EVP_CIPHER_CTX_new();
  if (d->FContext == nullptr) return nullptr;
  if (!d->FAES) {
    // RC4 needs no vector: it starts at once.
    d->FStarted = InitCipher(d->FContext, RC4Cipher(), false, d->FKey, {});
    if (!d->FStarted) return nullptr;
  }
  return d;
}

TPDFSecurityHandler::TStreamDecrypter::~TStreamDecrypter() {
  if (FContext) EVP_CIPHER_CTX_free(FContext);
}

bool TPDFSecurityHandler::TStreamDecrypter::Update(std::string_view In, std::string& Out) {
  Out.clear();
  if (FFailed) return false;
  if (FIdentity) {
    Out.assign(In);
    return true;
  }
  if (FAES && !FStarted) {
    // The first block is the initialisation vector.
    const size_t n = std::min(In.size(), 16 - FPending.size());
    FPending.append(In.substr(0, n));
    In.remove_prefix(n);
    if (FPending.size() < 16) return true;
    const EVP_CIPHER* cipher = FKey.size() == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc();
    FStarted = InitCipher(FContext, cipher, false, FKey, FPending);
    FPending.clear();
    if (!FStarted) {
      FFailed = true;
      return false;
    }
  }
  if (In.empty()) return true;
  // Decrypted into Out behind what was held back, in pieces of at most a mebibyte, so that
  // the cipher's int counts hold them.
  Out.assign(FPending);
  FPending.clear();
  for (size_t at = 0; at < In.size();) {
    const size_t n = std::min<size_t>(In.size() - at, 1u << 20);
    const size_t had = Out.size();
    Out.resize(had + n + 32);
    int got = 0;
    if (EVP_CipherUpdate(FContext, reinterpret_cast<unsigned char*>(Out.data() + had), &got,
                         reinterpret_cast<const unsigned char*>(In.data() + at), static_cast<int>(n)) != 1) {
      FFailed = true;
      Out.clear();
      return false;
    }
    Out.resize(had + size_t(got));
    at += n;
  }
  if (FAES) {
    // The last whole block may be the one with the padding: it waits for the next
    // piece or for Finish.
    const size_t keep = std::min<size_t>(Out.size(), 16);
    FPending.assign(Out, Out.size() - keep, keep);
    Out.resize(Out.size() - keep);
  }
  return true;
}

bool TPDFSecurityHandler::TStreamDecrypter::Finish(std::string& Out) {
  Out.clear();
  if (FFailed) return false;
  if (!FAES || !FStarted) return true;
  // A byte of 1 to 16 at the end tells how many bytes of padding there are;
  // data without it are given whole, as DecryptStream gives them.
  Out.swap(FPending);
  return StripPadding(Out, false);
}
